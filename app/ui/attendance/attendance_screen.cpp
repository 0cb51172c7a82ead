#include "attendance/attendance_screen.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "attendance/attendance_date_bar.h"
#include "attendance/attendance_log_model.h"
#include "attendance/attendance_repository.h"
#include "attendance/member_attendance_model.h"
#include "attendance/roll_number_field.h"
#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/centred_column.h"
#include "kit/date_picker.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/search_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "members/member_repository.h"
#include "shell/screen_tabs.h"
#include "shell/screen_title_bar.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

const QString kLoadError = QStringLiteral("Error loading attendance: ");
const QString kTapError = QStringLiteral("Could not record attendance: ");
const QString kMarkAllError = QStringLiteral("Could not mark all present: ");
constexpr int kRollFieldWidth = 220;
// Three lines on the left, two time pills and a length on the right.
constexpr int kLogTileHeight = 84;

QString tapMessage(ToggleAnswer answer, const QString &name)
{
    switch (answer) {
    case ToggleAnswer::In:
        return QStringLiteral("✅ ") + name + QStringLiteral(" checked in");
    case ToggleAnswer::Out:
        return QStringLiteral("🚪 ") + name + QStringLiteral(" checked out");
    case ToggleAnswer::None:
        break;
    }
    return QStringLiteral("↩️ ") + name + QStringLiteral(" record removed");
}

} // namespace

AttendanceScreen::AttendanceScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Attendance"), Options{}, parent)
    , m_selectedDay(Clock::today())
    , m_memberModel(new MemberAttendanceModel(this))
    , m_logModel(new AttendanceLogModel(this))
{
    setObjectName(QStringLiteral("attendanceScreen"));

    m_markAll = ScreenTitleBar::iconButton(QStringLiteral("select_all"), QStringLiteral("Mark All Present"), this);
    m_markAll->setObjectName(QStringLiteral("markAllPresentButton"));
    connect(m_markAll, &QToolButton::clicked, this, &AttendanceScreen::markAllPresent);
    titleBar()->addAction(m_markAll);

    auto *tabs = new ScreenTabs({QStringLiteral("Members"), QStringLiteral("Log")});
    m_tabs = tabs->tabBar();
    m_tabs->setObjectName(QStringLiteral("attendanceTabs"));
    titleBar()->setBottom(tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });

    buildContent();

    // At midnight the shown day stops being today: the bar says so at once.
    m_midnight = new QTimer(this);
    m_midnight->setObjectName(QStringLiteral("midnightTimer"));
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        if (!followToday())
            refresh();
    });

    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *result = new QShortcut(keys, this);
        connect(result, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { moveDay(-1); });
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { moveDay(1); });

    reload();
}

AttendanceScreen::~AttendanceScreen()
{
    // A wait for the lock ends at once; rows being written are finished.
    m_markAllStop = true;
    if (m_markAllThread)
        m_markAllThread->wait();
}

void AttendanceScreen::buildContent()
{
    auto *content = new QWidget(body());
    QVBoxLayout *column =
        addCentredColumn(content, QMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, 0));
    column->setSpacing(AppMetrics::kSpaceM);
    QWidget *columnBox = column->parentWidget();
    bodyLayout()->addWidget(content, 1);

    m_dateBar = new AttendanceDateBar(columnBox);
    connect(m_dateBar, &AttendanceDateBar::clicked, this, &AttendanceScreen::pickDate);
    column->addWidget(m_dateBar);

    m_counts = new AttendanceCounts(columnBox);
    column->addWidget(m_counts);
    column->addWidget(buildMarkAllProgress(columnBox));

    auto *fields = new QHBoxLayout;
    fields->setSpacing(AppMetrics::kSpaceM);
    m_rollField = new RollNumberField(columnBox);
    m_rollField->setFixedWidth(kRollFieldWidth);
    connect(m_rollField, &RollNumberField::submitted, this, &AttendanceScreen::checkInByRoll);
    fields->addWidget(m_rollField);

    m_search = new SearchField(columnBox);
    m_search->setObjectName(QStringLiteral("attendanceSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search member by name, roll no, or phone..."));
    m_search->setAccessibleName(QStringLiteral("Search members"));
    m_search->setToolTip(QStringLiteral("Search member by name, roll no, or phone (Ctrl+F)"));
    connect(m_search, &QLineEdit::textChanged, this, &AttendanceScreen::filterMembers);
    fields->addWidget(m_search, 1);
    column->addLayout(fields);

    column->addWidget(buildLists(columnBox), 1);

    // Top to bottom, as the screen reads; the screen still opens on the roll field.
    setTabOrder(m_dateBar, m_rollField);
    setTabOrder(m_rollField, m_search);
    setTabOrder(m_search, m_memberList);
    setTabOrder(m_memberList, m_logList);
}

QWidget *AttendanceScreen::buildLists(QWidget *parent)
{
    m_pages = new LoadPages(QStringLiteral("Attendance could not be loaded"), parent);
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);

    // A click checks in without taking the keyboard from the roll field;
    // Tab reaches the list, where Enter on a tile is the same click.
    m_memberList = new TileListView(m_pages);
    m_memberList->setObjectName(QStringLiteral("attendanceMemberList"));
    m_memberList->setAccessibleName(QStringLiteral("Members"));
    m_memberList->setFocusPolicy(Qt::TabFocus);
    m_memberList->setModel(m_memberModel);
    connect(m_memberList, &TileListView::tileClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_memberModel->rowCount())
            handleTap(m_memberModel->memberAt(index.row()));
    });
    m_pages->addWidget(m_memberList);

    m_memberEmpty = new EmptyState(m_pages);
    m_memberEmpty->setIconName(QStringLiteral("people"));
    m_pages->addWidget(m_memberEmpty);

    m_logList = new TileListView(m_pages);
    m_logList->setObjectName(QStringLiteral("attendanceLogList"));
    m_logList->setAccessibleName(QStringLiteral("Log"));
    m_logList->setFocusPolicy(Qt::TabFocus);
    m_logList->tileDelegate()->setTileHeight(kLogTileHeight);
    m_logList->setModel(m_logModel);
    m_pages->addWidget(m_logList);

    m_logEmpty = new EmptyState(m_pages);
    m_logEmpty->setEmoji(QStringLiteral("📋"));
    m_logEmpty->setTitle(QStringLiteral("No sessions recorded today"));
    m_pages->addWidget(m_logEmpty);

    return m_pages;
}

QWidget *AttendanceScreen::shownPage() const
{
    return m_pages->currentWidget();
}

bool AttendanceScreen::isLoading() const
{
    return m_pages->isLoading();
}

AttendanceCounts::Counts AttendanceScreen::counts() const
{
    AttendanceCounts::Counts counts;
    const QHash<qint64, Attendance> &records = m_memberModel->records();
    for (const Attendance &record : records) {
        if (record.checkedOutAt)
            ++counts.out;
        else
            ++counts.in;
    }
    counts.total = m_memberModel->totalCount();
    // Records of members no longer active count too, so never below nobody.
    counts.absent = std::max(0, counts.total - static_cast<int>(records.size()));
    return counts;
}

void AttendanceScreen::setSelectedDay(const QDate &day)
{
    if (!day.isValid())
        return;
    m_selectedDay = std::clamp(day, firstDay(), std::max(firstDay(), Clock::today()));
    reload();
}

void AttendanceScreen::moveDay(int days)
{
    const QDate next = std::clamp(m_selectedDay.addDays(days), firstDay(), std::max(firstDay(), Clock::today()));
    if (next != m_selectedDay)
        setSelectedDay(next);
}

void AttendanceScreen::load()
{
    m_pages->startLoading();
    QString failure;
    const bool loaded = Guard::guarded(
        kLoadError,
        [this] {
            const QString day = DateHelper::toIso(m_selectedDay);
            const QList<Member> members = MemberRepository().getAllMembers(memberStatusText(MemberStatus::Active));
            const QList<AttendanceWithMember> logs = AttendanceRepository().getAttendanceForDate(day);
            QHash<qint64, Attendance> records;
            records.reserve(logs.size());
            for (const AttendanceWithMember &log : logs)
                records.insert(log.attendance.memberId, log.attendance);
            m_memberList->keepPlace([&] { m_memberModel->setDay(members, records); },
                                    MemberAttendanceModel::MemberIdRole);
            m_logList->keepPlace([&] { m_logModel->setLogs(logs); }, MemberAttendanceModel::MemberIdRole);
        },
        [&failure](const QString &error) { failure = error; });
    // Whatever was shown stays on a later failure; the bar tells why it did not change.
    if (loaded)
        m_pages->showLoaded(tabPage());
    else
        m_pages->showFailed(failure, kLoadError + failure);
    refresh();
}

bool AttendanceScreen::followToday()
{
    const QDate today = Clock::today();
    if (!m_shownToday.isValid() || m_selectedDay != m_shownToday || today == m_shownToday)
        return false;
    // Left on today overnight: the morning's check-ins belong to the new day.
    setSelectedDay(today);
    return true;
}

void AttendanceScreen::refresh()
{
    const QDateTime now = Clock::now();
    m_shownToday = now.date();
    const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    m_midnight->start(static_cast<int>(std::clamp<qint64>(untilMidnight + 1000, 1000, 24 * 60 * 60 * 1000)));

    const bool today = m_selectedDay == Clock::today();
    m_dateBar->setDay(DateHelper::toIso(m_selectedDay), today);
    m_markAll->setVisible(today);
    m_counts->setCounts(counts());

    // Before a load has succeeded the spinner or the failed view stays.
    if (m_pages->hasLoaded())
        m_pages->setCurrentWidget(tabPage());
}

QWidget *AttendanceScreen::tabPage()
{
    if (m_tabs->currentIndex() == LogTab)
        return m_logModel->rowCount() > 0 ? static_cast<QWidget *>(m_logList) : m_logEmpty;
    if (m_memberModel->rowCount() > 0)
        return m_memberList;
    m_memberEmpty->setTitle(m_search->text().isEmpty() ? QStringLiteral("No active members")
                                                       : QStringLiteral("No members match your search"));
    return m_memberEmpty;
}

void AttendanceScreen::filterMembers()
{
    m_memberModel->setSearchText(m_search->text());
    m_memberList->scrollToTop();
    refresh();
}

void AttendanceScreen::handleTap(const Member &member)
{
    if (!member.id)
        return;
    const qint64 id = *member.id;
    followToday();
    const QString day = DateHelper::toIso(m_selectedDay);
    const bool toggled = Guard::guarded(
        kTapError,
        [&] {
            const ToggleAnswer answer = AttendanceRepository().toggle(id, day);
            showTapMessage(tapMessage(answer, TextFormat::isolate(member.fullName)), false);
        },
        [this](const QString &error) { showTapMessage(kTapError + error, true); });
    if (toggled)
        reload();
}

void AttendanceScreen::checkInByRoll(const QString &typed)
{
    const std::optional<int> roll = RollNumberField::parse(typed);
    const QList<Member> found = roll ? m_memberModel->membersWithRoll(*roll) : QList<Member>();
    if (found.size() == 1) {
        handleTap(found.first());
        return;
    }
    if (found.size() > 1) {
        // Which of them came in is not for the field to guess.
        showTapMessage(QStringLiteral("Roll no. %1 belongs to %2 active members: click the right one in the list")
                           .arg(*roll)
                           .arg(found.size()),
                       true);
        return;
    }
    showTapMessage(QStringLiteral("No active member with roll no. ") + TextFormat::isolate(typed.trimmed()), true);
}

void AttendanceScreen::showTapMessage(const QString &text, bool error)
{
    // At a busy desk the bar tells about the last tap or scan, not one
    // several people back.
    if (MessageBar *bar = MessageBar::forWindow(this))
        bar->clear();
    if (error)
        MessageBar::showError(this, text);
    else
        MessageBar::showSuccess(this, text, kTapMessageMs);
}

void AttendanceScreen::markAllPresent()
{
    // The day may have turned since the button was shown.
    if (m_selectedDay != Clock::today()) {
        refresh();
        return;
    }
    if (m_markAllThread)
        return;
    const QList<qint64> ids = m_memberModel->memberIds();
    // The clock and the path are read here, on the GUI thread.
    const QString path = DatabaseHelper::getDbPath();
    const QString date = DateHelper::nowIso();
    AttendanceRepository::MarkAllRun run;
    run.time = DateHelper::currentTime();
    run.stop = &m_markAllStop;
    run.progress = [this](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { showMarkAllProgress(done, total); }, Qt::QueuedConnection);
    };

    m_markAllStop = false;
    m_markAll->setEnabled(false);
    m_markAllBar->setValue(std::nullopt);
    m_markAllLabel->setText(QStringLiteral("Marking everyone present…"));
    m_markAllBox->show();
    m_markAllThread.reset(QThread::create([this, path, ids, date, run] {
        QString error;
        const bool marked = Guard::guarded(
            kMarkAllError, [&] { AttendanceRepository::markAllPresentInFile(path, ids, date, run); },
            [&error](const QString &message) { error = message; });
        QMetaObject::invokeMethod(
            this, [this, marked, error] { markAllEnded(marked, error); }, Qt::QueuedConnection);
    }));
    m_markAllThread->setObjectName(QStringLiteral("travik_mark_all"));
    m_markAllThread->start();
}

QWidget *AttendanceScreen::buildMarkAllProgress(QWidget *parent)
{
    m_markAllBox = new QWidget(parent);
    m_markAllBox->setObjectName(QStringLiteral("markAllProgress"));
    auto *layout = new QHBoxLayout(m_markAllBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceM);
    m_markAllBar = new LinearProgress(m_markAllBox);
    m_markAllBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_markAllBar, 1);
    m_markAllLabel = new QLabel(m_markAllBox);
    m_markAllLabel->setObjectName(QStringLiteral("markAllProgressText"));
    AppTheme::applyTextStyle(m_markAllLabel, TextStyle::BodySmall);
    layout->addWidget(m_markAllLabel);
    m_markAllBox->hide();
    return m_markAllBox;
}

void AttendanceScreen::showMarkAllProgress(qint64 done, qint64 total)
{
    m_markAllBox->show();
    if (done == 0 && total == 0) {
        m_markAllBar->setValue(std::nullopt);
        m_markAllLabel->setText(QStringLiteral("Waiting for another window to finish with the database…"));
        return;
    }
    m_markAllBar->setValue(double(done) / double(std::max<qint64>(total, 1)));
    m_markAllLabel->setText(QStringLiteral("Marking present… %1 of %2").arg(done).arg(total));
}

void AttendanceScreen::markAllEnded(bool marked, const QString &error)
{
    if (m_markAllThread) {
        m_markAllThread->wait();
        m_markAllThread.reset();
    }
    m_markAllBox->hide();
    m_markAll->setEnabled(true);
    if (marked)
        reload();
    else
        MessageBar::showError(this, kMarkAllError + error);
}

void AttendanceScreen::pickDate()
{
    auto *picker = new DatePickerDialog(this, m_selectedDay, firstDay(), std::max(firstDay(), Clock::today()));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::finished, this, [this, picker](int result) {
        if (result == QDialog::Accepted && picker->selectedDate().isValid())
            setSelectedDay(picker->selectedDate());
        focusRollField();
    });
    picker->open();
}

void AttendanceScreen::focusRollField()
{
    m_rollField->setFocus(Qt::OtherFocusReason);
}

void AttendanceScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    // Midnight may have passed while another screen was shown.
    if (!followToday())
        refresh();
    focusRollField();
}
