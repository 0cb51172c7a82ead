/*
 * Runs the desk's attendance for one selected day: taps and scanned roll numbers go to the
 * repository, and each change leads to a reload that fills the member and log models. load()
 * brings data in, while refresh() only recomputes the day bar, counts, visible page and midnight
 * timer from what is already there. Clicks and roll numbers meet in tapMember(), or end in a
 * refusal box when the membership does not allow entry. Checking everyone in runs on its own
 * thread, which reports back through queued calls because widgets belong to the GUI thread.
 */
#include "attendance/attendance_screen.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "kit/confirm_dialog.h"
#include "kit/date_picker.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/search_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "members/member_repository.h"
#include "members/membership_freeze.h"
#include "members/quick_collect_sheet.h"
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

// "07:10 → 08:35"
QString visitTimes(const Attendance &visit)
{
    return visit.checkedInAt.value_or(QString()) + QStringLiteral(" → ") + visit.checkedOutAt.value_or(QString());
}

// Why a member found by roll number may not check in, and what is owed.
QString refusalText(const Member &member)
{
    // A frozen membership names no amount due. A member who is frozen and inactive falls through
    // to the texts with the fee, which matches when refuse() shows the Collect Fee button.
    if (member.isFrozen() && !member.isInactive())
        return MembershipFreeze::checkInRefusal(member);
    const QString due = QStringLiteral(" (") + CurrencyFormatter::format(member.monthlyFee) + QStringLiteral(" due)");
    // Tested before isInactive(), so a member to whom both apply is told the expiry date, the more
    // precise reason.
    if (member.isDue())
        return member.fullName + QStringLiteral(" — membership expired on ") + DateHelper::toDisplay(member.expiresOn) +
               due;
    if (member.isInactive())
        return member.fullName + QStringLiteral(" — membership is inactive") + due;
    return member.fullName + QStringLiteral(" — membership is not active") + due;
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
    connect(m_markAll, &QToolButton::clicked, this, &AttendanceScreen::askMarkAllPresent);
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
    // The timer fires once. If followToday() moves the day, its reload leads to a refresh; if the
    // user had chosen another day, refresh() is called here, which also starts the timer for the
    // next midnight.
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

    // Has to stay last: loading ends in refresh(), which uses the timer, the bar, the counts and
    // the pages created above.
    reload();
}

AttendanceScreen::~AttendanceScreen()
{
    // A wait for the lock ends at once; rows being written are finished.
    m_markAllStop = true;
    // The worker holds this and a pointer to m_markAllStop, so it must be over before the members
    // go. Queued calls it has already posted are dropped by Qt together with this object.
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
    // Esc empties the search and hands the keyboard back for the next scan.
    m_search->installEventFilter(this);
    fields->addWidget(m_search, 1);
    column->addLayout(fields);
    column->addWidget(buildRefusal(columnBox));

    column->addWidget(buildLists(columnBox), 1);

    // Top to bottom, as the screen reads; the screen still opens on the roll field.
    setTabOrder(m_dateBar, m_rollField);
    // Each call links one pair, and the pairs form the chain only in this order. Both widgets must
    // already exist, which is why this follows buildLists().
    setTabOrder(m_rollField, m_search);
    setTabOrder(m_search, m_memberList);
    setTabOrder(m_memberList, m_logList);
}

// Puts both lists and their empty states into one stack of pages. This only builds them; tabPage()
// chooses which one shows, and LoadPages covers them while loading or after a failure.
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
        // The row is checked against the model as it is now, since memberAt() needs an existing
        // row. The focus goes back to the roll field in either case, ready for the next scan.
        if (index.isValid() && index.row() < m_memberModel->rowCount())
            handleTap(m_memberModel->memberAt(index.row()));
        focusRollField();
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

// Counts one record per member, with a check-out time deciding between out and in. With 40 members
// and 12 records, 5 of them checked out, this gives 7 in, 5 out, 28 absent and 40 total. With 3
// members and 4 records the difference is -1, and absent stays at 0.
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
    // std::clamp needs a lower bound that is not above the upper one. The inner max keeps that
    // true even if the computer's clock stands before firstDay().
    m_selectedDay = std::clamp(day, firstDay(), std::max(firstDay(), Clock::today()));
    reload();
}

void AttendanceScreen::moveDay(int days)
{
    // Clamped before comparing, so Page Down on today or Page Up on the first day gives the same
    // date and causes no reload.
    const QDate next = std::clamp(m_selectedDay.addDays(days), firstDay(), std::max(firstDay(), Clock::today()));
    if (next != m_selectedDay)
        setSelectedDay(next);
}

void AttendanceScreen::load()
{
    m_pages->startLoading();
    struct Loaded
    {
        QList<Member> members;
        QList<AttendanceWithMember> logs;
        QString mark;
    };
    // The mark belongs to this thread's connection: taken before the reading,
    // a change made meanwhile shows as one more reload, never as none.
    QString mark;
    // If this read fails, the mark stays empty, which changedSinceLoad() takes as "cannot tell"
    // and not as a change.
    Guard::guarded(kLoadError, [&mark] { mark = AttendanceRepository().changeMark(); });
    m_reader.start<Loaded>(
        kLoadError,
        [day = DateHelper::toIso(m_selectedDay), mark] {
            Loaded loaded;
            loaded.members = MemberRepository().getAllMembers(memberStatusText(MemberStatus::Active));
            loaded.logs = AttendanceRepository().getAttendanceForDate(day);
            loaded.mark = mark;
            return loaded;
        },
        [this](Loaded &&loaded) {
            // Keyed by member id so that a member's tile can find its visit. Should the list hold
            // two visits of one member, the later entry replaces the earlier one.
            QHash<qint64, Attendance> records;
            records.reserve(loaded.logs.size());
            for (const AttendanceWithMember &log : std::as_const(loaded.logs))
                records.insert(log.attendance.memberId, log.attendance);
            m_memberList->keepPlace([&] { m_memberModel->setDay(loaded.members, records); },
                                    MemberAttendanceModel::MemberIdRole);
            m_logList->keepPlace([&] { m_logModel->setLogs(loaded.logs); }, MemberAttendanceModel::MemberIdRole);
            // Set only on success, together with the rows it describes; after a failed load the
            // old mark still matches the old rows.
            m_loadedMark = loaded.mark;
            m_pages->showLoaded(tabPage());
            refresh();
        },
        [this](const QString &failure) {
            // Whatever was shown stays; the bar tells why it did not change.
            m_pages->showFailed(failure, kLoadError + failure);
            refresh();
        });
    // Shows the new day in the bar at once, without waiting for the read to come back.
    refresh();
}

// Moves on only if the selected day was today when last refreshed and the date has changed since.
// Shown as today on 4 March and checked on 5 March, the screen goes to the 5th; a screen set to 1
// March stays there. A true result means a reload has been started, so callers need no refresh of
// their own.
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
    // Remembers which date counted as today for this display; followToday() compares against it
    // later.
    m_shownToday = now.date();
    const qint64 untilMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    // The extra second makes the timer fire after the date has turned: at 23:59:30 it waits 30000
    // + 1000 = 31000 ms. The upper limit of 86400000 ms fits an int, and firing too early does no
    // harm, as refresh() starts the timer again.
    m_midnight->start(static_cast<int>(std::clamp<qint64>(untilMidnight + 1000, 1000, 24 * 60 * 60 * 1000)));

    const bool today = m_selectedDay == Clock::today();
    m_dateBar->setDay(DateHelper::toIso(m_selectedDay), today);
    // Checking everyone in writes to today's date, so the button is offered only while today is
    // shown.
    m_markAll->setVisible(today);
    m_counts->setCounts(counts());

    // Before a load has succeeded the spinner or the failed view stays.
    if (m_pages->hasLoaded())
        m_pages->setCurrentWidget(tabPage());
}

// Picks the page for the current tab, a list if it has rows and otherwise its empty state. It also
// sets the member page's title, so that an empty search result is not mistaken for a gym without
// active members.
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
    // The filter goes first: refresh() chooses between list and empty state by the number of rows
    // left after it.
    m_memberModel->setSearchText(m_search->text());
    m_memberList->scrollToTop();
    refresh();
}

void AttendanceScreen::handleTap(const Member &member)
{
    if (!member.id)
        return;
    if (member.isFrozen()) {
        // A frozen member may still be inside from before the freeze, so this looks for an open
        // visit before it refuses.
        refuseUnlessInside(member);
        return;
    }
    // member lives in the model's list, which a reload for a new day frees.
    const qint64 id = *member.id;
    const QString name = member.fullName;
    // Passing false for scanned marks a deliberate click, which may offer to remove a finished
    // visit; a scan only gets a message.
    tapMember(id, name, false);
}

// Lets the repository decide whether this is a check-in or a check-out, then reports it. Returns
// true only when one of the two was recorded, and a reload has then been started. A false result
// covers an error as well as a visit that was already finished. clearBar set to false keeps an
// earlier message in the bar.
bool AttendanceScreen::tapMember(qint64 id, const QString &fullName, bool scanned, bool clearBar)
{
    // The name keeps its own direction inside the message.
    const QString name = TextFormat::isolate(fullName);
    // Must come before the day is read: on a screen left open past midnight, the tap would
    // otherwise be recorded for yesterday.
    followToday();
    const QString day = DateHelper::toIso(m_selectedDay);
    std::optional<AttendanceRepository::DeskTap> tap;
    const bool tapped = Guard::guarded(
        kTapError, [&] { tap = AttendanceRepository().checkInOrOut(id, day); },
        [this](const QString &error) { showTapMessage(kTapError + error, MessageBar::Kind::Error); });
    if (!tapped || !tap)
        return false;
    const Attendance &visit = tap->visit.attendance;
    switch (tap->answer) {
    case AttendanceRepository::DeskAnswer::CheckedIn:
        showTapMessage(QStringLiteral("✅ ") + name + QStringLiteral(" checked in"), MessageBar::Kind::Success,
                       clearBar);
        break;
    case AttendanceRepository::DeskAnswer::CheckedOut:
        // The visit closed may have begun on an earlier date than the selected day, for someone
        // who came in before midnight. The message then gives the check-in time and length, so the
        // desk sees which visit ended.
        if (tap->visit.date == day)
            showTapMessage(QStringLiteral("🚪 ") + name + QStringLiteral(" checked out"), MessageBar::Kind::Success,
                           clearBar);
        else
            showTapMessage(QStringLiteral("🚪 %1 checked out — in since %2 yesterday (%3)")
                               .arg(name, visit.checkedInAt.value_or(QString()), visit.durationLabel()),
                           MessageBar::Kind::Success, clearBar);
        break;
    case AttendanceRepository::DeskAnswer::AlreadyOut:
        // A second scan at the door must not undo the visit.
        if (scanned)
            showTapMessage(name + QStringLiteral(" already checked out at ") + visit.checkedOutAt.value_or(QString()),
                           MessageBar::Kind::Info, clearBar);
        else
            askRemoveVisit(id, name, tap->visit);
        // Nothing was written, so there is nothing to reload. Removing the visit, if confirmed,
        // reloads by itself.
        return false;
    }
    reload();
    return true;
}

// The name arrives already isolated by tapMember(), so it goes into the texts as it is. The dialog
// opens without blocking, which is why the answer comes through signals and the id, name and date
// are captured by value.
void AttendanceScreen::askRemoveVisit(qint64 id, const QString &name, const AttendanceRepository::DeskVisit &visit)
{
    if (m_dialog)
        return;
    const QString whose = visit.date == DateHelper::nowIso()
                              ? QStringLiteral("today's visit of ") + name
                              : QStringLiteral("the visit of %1 on %2").arg(name, DateHelper::toDisplay(visit.date));
    auto *confirm = new ConfirmDialog(this, QStringLiteral("Remove Visit?"),
                                      QStringLiteral("Remove %1 (%2)?").arg(whose, visitTimes(visit.attendance)),
                                      QStringLiteral("Remove"), QStringLiteral("danger"));
    m_dialog = confirm;
    // The visit's own date is passed on, not the selected day: the two may differ, and the
    // selection can change while the dialog is open.
    connect(confirm, &QDialog::accepted, this, [this, id, name, date = visit.date] { removeVisit(id, name, date); });
    connect(confirm, &QDialog::finished, this, &AttendanceScreen::dialogClosed);
    confirm->open();
}

void AttendanceScreen::removeVisit(qint64 id, const QString &name, const QString &date)
{
    // The repository call may fail; the message then tells why, and the visit stays on screen
    // because no reload follows.
    const bool removed = Guard::guarded(
        kTapError, [&] { AttendanceRepository().removeVisit(id, date); },
        [this](const QString &error) { showTapMessage(kTapError + error, MessageBar::Kind::Error); });
    if (!removed)
        return;
    showTapMessage(QStringLiteral("↩️ ") + name + QStringLiteral(" record removed"), MessageBar::Kind::Success);
    reload();
}

// Resolves a typed or scanned number in steps: exactly one active member is tapped, several active
// ones are left to a click, and a single member who is not active goes on to the refusal check.
// Several members without an active one, or no member, give only a message.
void AttendanceScreen::checkInByRoll(const QString &typed)
{
    const std::optional<int> roll = RollNumberField::parse(typed);
    const QString unknown = QStringLiteral("No active member with roll no. ") + TextFormat::isolate(typed.trimmed());
    if (!roll) {
        showTapMessage(unknown, MessageBar::Kind::Error);
        return;
    }
    // The database, not the last load: a member renewed on another screen
    // since then is active now.
    QList<Member> found;
    if (!Guard::guarded(
            kTapError, [&] { found = AttendanceRepository().membersWithRoll(*roll); },
            [this](const QString &error) { showTapMessage(kTapError + error, MessageBar::Kind::Error); }))
        return;
    QList<Member> active;
    // Frozen members are left out here, so a number shared by one frozen and one active member
    // goes straight to the active one. A member without an id is dropped too, which makes the
    // dereference below valid.
    std::copy_if(found.cbegin(), found.cend(), std::back_inserter(active),
                 [](const Member &member) { return member.isActive() && !member.isFrozen() && member.id; });
    if (active.size() == 1) {
        tapMember(*active.first().id, active.first().fullName, true);
        return;
    }
    if (active.size() > 1) {
        // Which of them came in is not for the field to guess.
        showTapMessage(QStringLiteral("Roll no. %1 belongs to %2 active members: click the right one in the list")
                           .arg(*roll)
                           .arg(active.size()),
                       MessageBar::Kind::Error);
        return;
    }
    // Reached only when nobody with this number may check in; the one member found may still have
    // to be let out.
    if (found.size() == 1 && found.first().id) {
        refuseUnlessInside(found.first());
        return;
    }
    if (found.size() > 1) {
        showTapMessage(QStringLiteral("Roll no. %1 belongs to %2 members, none of them active: find the right one "
                                      "in Members")
                           .arg(*roll)
                           .arg(found.size()),
                       MessageBar::Kind::Error);
        return;
    }
    showTapMessage(unknown, MessageBar::Kind::Error);
}

// Takes the member by value, because followToday() can start a reload that replaces the model's
// list the caller's member came from. The caller must have checked that member.id is set.
void AttendanceScreen::refuseUnlessInside(Member member)
{
    // In before the membership lapsed or froze: leaving is never refused.
    followToday();
    std::optional<AttendanceRepository::DeskVisit> visit;
    // A failed lookup leaves visit empty, and the member is then refused as if there were no open
    // visit.
    Guard::guarded(kTapError,
                   [&] { visit = AttendanceRepository().currentVisit(*member.id, DateHelper::toIso(m_selectedDay)); });
    if (visit && !visit->attendance.checkedOutAt)
        tapMember(*member.id, member.fullName, true);
    else
        refuse(member);
}

void AttendanceScreen::refuse(const Member &member)
{
    // An older message, perhaps another member's success, must not stand next to this refusal.
    if (MessageBar *bar = MessageBar::forWindow(this))
        bar->clear();
    // Kept as a copy for the Collect Fee button, which may be pressed after the lists have been
    // loaded again.
    m_refused = member;
    m_refusalLabel->setText(refusalText(member));
    // A frozen membership owes nothing until it runs again.
    m_collectFee->setVisible(!member.isFrozen() || member.isInactive());
    m_refusalBox->show();
}

void AttendanceScreen::hideRefusal()
{
    // The stored member and the box go together, so no fee can be collected for a refusal that is
    // no longer shown.
    m_refused.reset();
    m_refusalBox->hide();
}

void AttendanceScreen::collectFeeOfRefused()
{
    if (!m_refused || !m_refused->id || m_dialog)
        return;
    // Copied first, since hideRefusal() resets m_refused and a reference into it would no longer
    // be valid.
    const Member member = *m_refused;
    const qint64 id = *member.id;
    const QString name = member.fullName;
    hideRefusal();
    auto *sheet = new QuickCollectSheet(member, this);
    m_dialog = sheet;
    connect(sheet, &QDialog::finished, this, &AttendanceScreen::dialogClosed);
    connect(sheet, &QuickCollectSheet::collected, this, [this, id, name] {
        // Paid and renewed: in they come. The payment's own message stays.
        if (!tapMember(id, name, true, false))
            reload();
    });
    sheet->open();
}

void AttendanceScreen::showTapMessage(const QString &text, MessageBar::Kind kind, bool clearBar)
{
    // Each tap message replaces a refusal, so the box does not go on showing a member who was
    // dealt with before.
    hideRefusal();
    // At a busy desk the bar tells about the last tap or scan, not one
    // several people back.
    if (MessageBar *bar = MessageBar::forWindow(this); bar != nullptr && clearBar)
        bar->clear();
    if (kind == MessageBar::Kind::Success)
        MessageBar::showSuccess(this, text, kTapMessageMs);
    else
        MessageBar::show(this, text, kind);
}

QWidget *AttendanceScreen::buildRefusal(QWidget *parent)
{
    auto *box = new QFrame(parent);
    m_refusalBox = box;
    box->setObjectName(QStringLiteral("scanRefusal"));
    // The selector names the box itself, so the border and background do not spread to the label
    // and buttons inside it.
    box->setStyleSheet(QStringLiteral("#scanRefusal { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(AppColors::css(AppColors::tint(AppColors::error(), 0.12)),
                                AppColors::css(AppColors::tint(AppColors::error(), 0.6)))
                           .arg(AppMetrics::kRadiusCard));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceS, AppMetrics::kSpaceS, AppMetrics::kSpaceS);
    layout->setSpacing(AppMetrics::kSpaceM);
    m_refusalLabel = new QLabel(box);
    m_refusalLabel->setObjectName(QStringLiteral("scanRefusalText"));
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_refusalLabel, TextStyle::BodyMedium);
    layout->addWidget(m_refusalLabel, 1);
    m_collectFee = new QPushButton(QStringLiteral("Collect Fee"), box);
    m_collectFee->setObjectName(QStringLiteral("scanRefusalCollectFee"));
    // Reachable by Tab, but a mouse click does not pull the keyboard away from the roll field.
    m_collectFee->setFocusPolicy(Qt::TabFocus);
    connect(m_collectFee, &QPushButton::clicked, this, &AttendanceScreen::collectFeeOfRefused);
    layout->addWidget(m_collectFee);
    QToolButton *close = ScreenTitleBar::iconButton(QStringLiteral("close"), QStringLiteral("Dismiss"), box);
    close->setObjectName(QStringLiteral("scanRefusalDismiss"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [this] {
        hideRefusal();
        focusRollField();
    });
    layout->addWidget(close);
    box->hide();
    return box;
}

void AttendanceScreen::askMarkAllPresent()
{
    // The day may have turned since the button was shown.
    if (m_selectedDay != Clock::today()) {
        refresh();
        return;
    }
    // One run and one dialog at a time: m_dialog also covers the remove question and the fee
    // sheet, which use the same pointer.
    if (m_markAllThread || m_dialog)
        return;
    const auto count = m_memberModel->memberIds().size();
    if (count == 0) {
        showTapMessage(QStringLiteral("No active members to check in"), MessageBar::Kind::Info);
        return;
    }
    const QString who =
        count == 1 ? QStringLiteral("the 1 active member") : QStringLiteral("all %1 active members").arg(count);
    auto *confirm = new ConfirmDialog(
        this, QStringLiteral("Mark All Present?"),
        QStringLiteral("Check in %1 for %2?").arg(who, DateHelper::toDisplay(DateHelper::toIso(m_selectedDay))),
        QStringLiteral("Check In All"), QStringLiteral("filled"));
    m_dialog = confirm;
    connect(confirm, &QDialog::accepted, this, &AttendanceScreen::markAllPresent);
    connect(confirm, &QDialog::finished, this, &AttendanceScreen::dialogClosed);
    confirm->open();
}

void AttendanceScreen::markAllPresent()
{
    // The day may have turned since the button was shown.
    if (m_selectedDay != Clock::today()) {
        refresh();
        return;
    }
    // Checked again because the question was answered later than askMarkAllPresent() tested it;
    // replacing a running thread here would destroy it.
    if (m_markAllThread)
        return;
    // The ids are read after the confirmation, so a reload while the question was open is taken
    // into account. The worker gets its own copy and does not touch the model.
    const QList<qint64> ids = m_memberModel->memberIds();
    // The clock and the path are read here, on the GUI thread.
    const QString path = DatabaseHelper::getDbPath();
    const QString date = DateHelper::nowIso();
    AttendanceRepository::MarkAllRun run;
    run.time = DateHelper::currentTime();
    // The run only points at the flag, so it must outlive the worker; the destructor ensures this
    // by waiting.
    run.stop = &m_markAllStop;
    // Called from the worker, so it only posts the numbers; showMarkAllProgress() runs later on
    // the GUI thread.
    run.progress = [this](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { showMarkAllProgress(done, total); }, Qt::QueuedConnection);
    };

    // Cleared before the thread starts, so that the new run does not see an earlier request to
    // stop.
    m_markAllStop = false;
    m_markAll->setEnabled(false);
    m_markAllBar->setValue(std::nullopt);
    m_markAllLabel->setText(QStringLiteral("Marking everyone present…"));
    m_markAllBox->show();
    // The worker owns copies of its input and collects result and error in locals. It hands them
    // over in one queued call at the end, whether it succeeded or not, so the button is enabled
    // again either way.
    m_markAllThread.reset(QThread::create([this, path, ids, date, run] {
        QString error;
        qint64 written = 0;
        const bool marked = Guard::guarded(
            kMarkAllError, [&] { written = AttendanceRepository::markAllPresentInFile(path, ids, date, run); },
            [&error](const QString &message) { error = message; });
        QMetaObject::invokeMethod(
            this, [this, marked, written, error] { markAllEnded(marked, written, error); }, Qt::QueuedConnection);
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
    // Zero of zero stands for a run that has not got hold of the database yet, so the bar shows no
    // fraction.
    if (done == 0 && total == 0) {
        m_markAllBar->setValue(std::nullopt);
        m_markAllLabel->setText(QStringLiteral("Waiting for another window to finish with the database…"));
        return;
    }
    // 30 of 120 gives 0.25. The lower limit of 1 avoids a division by zero.
    m_markAllBar->setValue(double(done) / double(std::max<qint64>(total, 1)));
    m_markAllLabel->setText(QStringLiteral("Marking present… %1 of %2").arg(done).arg(total));
}

void AttendanceScreen::markAllEnded(bool marked, qint64 written, const QString &error)
{
    if (m_markAllThread) {
        // The queued call can arrive while the thread is still winding down, and a QThread must
        // not be destroyed while running. The reset then allows the next run.
        m_markAllThread->wait();
        m_markAllThread.reset();
    }
    m_markAllBox->hide();
    m_markAll->setEnabled(true);
    if (!marked) {
        MessageBar::showError(this, kMarkAllError + error);
        return;
    }
    // Reloads even when nothing was written: that everyone was already checked in may be news to
    // the rows on screen.
    reload();
    if (written == 0)
        MessageBar::showInfo(this, QStringLiteral("Everyone active was already checked in"));
    else
        MessageBar::showSuccess(this, written == 1 ? QStringLiteral("1 member checked in")
                                                   : QStringLiteral("%1 members checked in").arg(written));
}

void AttendanceScreen::pickDate()
{
    // The limits are the ones setSelectedDay() clamps to, so a picked date is shown unchanged.
    auto *picker = new DatePickerDialog(this, m_selectedDay, firstDay(), std::max(firstDay(), Clock::today()));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::finished, this, [this, picker](int result) {
        // The picker deletes itself on closing, but only once control is back in the event loop,
        // so it can still be read here.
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

void AttendanceScreen::dialogClosed()
{
    // Answered: the next question may open (this one is deleted later).
    m_dialog = nullptr;
    focusRollField();
}

// Compares the stored mark with a fresh one. Before the first successful load, or when the fresh
// mark cannot be read, the answer is false, so a database error does not set off a reload each
// time the screen is shown.
bool AttendanceScreen::changedSinceLoad() const
{
    if (m_loadedMark.isEmpty())
        return false;
    QString mark;
    Guard::guarded(kLoadError, [&mark] { mark = AttendanceRepository().changeMark(); });
    return !mark.isEmpty() && mark != m_loadedMark;
}

void AttendanceScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    // Midnight may have passed while another screen was shown, or that
    // screen renewed, added or deactivated members.
    if (!followToday()) {
        if (changedSinceLoad())
            reload();
        else
            refresh();
    }
    focusRollField();
}

bool AttendanceScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before the key press; accepting it makes the Esc arrive here as an
    // ordinary key. Esc with a modifier is passed on.
    if (watched == m_search && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // Taken here so that no window shortcut sees this Esc.
        event->accept();
        // Both events come through here for one key, but only the press acts, so the search is
        // cleared once.
        if (event->type() == QEvent::KeyPress) {
            m_search->clear();
            focusRollField();
        }
        return true;
    }
    return ScreenScaffold::eventFilter(watched, event);
}
