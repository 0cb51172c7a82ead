/*
 * Shows the activity log as a searchable, date-limited list and exports it to CSV or Excel. The
 * search field and the date buttons lead to setSearch() and setRange(), which store the filter and
 * call reload(); load() turns the stored filter into a query, hands the rows to the model and
 * words the summary line. The model formats entries only when the view asks for them. Exports run
 * beside this through m_job: startExport() disables the buttons, and the job's finished, failed
 * and cancelled signals enable them again.
 */
#include "settings/activity_log_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "export/export_job.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/date_range_picker.h"
#include "kit/message_bar.h"
#include "kit/search_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "platform/platform_services.h"
#include "platform/share_facility.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnWidth = 760;
constexpr int kListHeight = 460;
constexpr int kTileHeight = 68;
const QDate kFirstDay(2000, 1, 1);

// Maps an action to an icon name. Known actions are compared exactly, while expense and package
// actions match by prefix, so a new action with such a prefix needs no entry here. Whatever
// matches nothing gets the person icon.
QString iconOf(const QString &action)
{
    using namespace ActivityLog::Action;
    if (action == QLatin1String(Payment) || action == QLatin1String(Registration))
        return QStringLiteral("payments");
    if (action == QLatin1String(Void))
        return QStringLiteral("block");
    if (action == QLatin1String(CheckIn) || action == QLatin1String(CheckOut) ||
        action == QLatin1String(MarkAllPresent) || action == QLatin1String(VisitRemoved))
        return QStringLiteral("how_to_reg");
    if (action == QLatin1String(Backup) || action == QLatin1String(Restore))
        return QStringLiteral("backup");
    if (action == QLatin1String(Settings))
        return QStringLiteral("settings");
    if (action == QLatin1String(Import))
        return QStringLiteral("upload");
    if (action.startsWith(QLatin1String("expense")))
        return QStringLiteral("wallet");
    if (action.startsWith(QLatin1String("package")))
        return QStringLiteral("inventory_2");
    return QStringLiteral("person");
}

QColor colorOf(const QString &action)
{
    if (action == QLatin1String(ActivityLog::Action::Void) || action == QLatin1String(ActivityLog::Action::Deactivate))
        return AppColors::error();
    if (action == QLatin1String(ActivityLog::Action::Payment) ||
        action == QLatin1String(ActivityLog::Action::Registration))
        return AppColors::accent();
    return AppColors::secondary();
}

// Cuts the stored text by position, so it relies on the form yyyy-MM-ddThh:mm:ss: the first 10
// characters are the date, the one at position 10 is skipped, and the next 5 are hours and
// minutes. T14:07:22 ends up as 14:07. A text without a time part yields an empty time.
QString shownTime(const QString &at)
{
    return DateHelper::toDisplay(at.left(10)) + QLatin1Char(' ') + at.mid(11, 5);
}

} // namespace

ActivityLogModel::ActivityLogModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int ActivityLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ActivityLogModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index, one from another model or one past the last row, since
    // m_entries.at() below requires a row within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActivityLog::Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
        return entry.detail;
    case TileRoles::Subtitle:
        return ActivityLog::actionLabel(entry.action) + QStringLiteral(" • ") + shownTime(entry.at);
    case TileRoles::LeadingIcon:
        return iconOf(entry.action);
    case TileRoles::LeadingColor:
        return colorOf(entry.action);
    // Screen readers get the action first and the detail last, separated by commas in place of the
    // bullet.
    case Qt::AccessibleTextRole:
        return ActivityLog::actionLabel(entry.action) + QStringLiteral(", ") + shownTime(entry.at) +
               QStringLiteral(", ") + entry.detail;
    default:
        return {};
    }
}

// Replaces all rows as a model reset, so views drop their selection and current row. The
// assignment has to stay between the begin and end calls, or views could read rows that no longer
// match what they know.
void ActivityLogModel::setEntries(const QList<ActivityLog::Entry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

ActivityLogPage::ActivityLogPage(bool embedded, QWidget *parent)
    : SettingsPage(tr("Activity Log"), embedded, kColumnWidth, parent)
    , m_model(new ActivityLogModel(this))
    , m_job(new ExportJob(this))
{
    setObjectName(QStringLiteral("activityLogPage"));
    // The widget that carries the column layout; the page's controls are created with it as
    // parent.
    QWidget *host = column()->parentWidget();

    auto *intro = new QLabel(tr("Every change made here, newest first: who was registered, paid, voided, checked in, "
                                "and every settings save, backup, restore and import. The log is never edited."),
                             host);
    intro->setWordWrap(true);
    AppTheme::applyTextStyle(intro, TextStyle::BodyMedium);
    column()->addWidget(intro);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(AppMetrics::kSpaceS);
    m_search = new SearchField(host);
    m_search->setObjectName(QStringLiteral("activitySearch"));
    m_search->setPlaceholderText(tr("Search the log (name, receipt, action)"));
    // textEdited fires for typing but not for setText(), so setSearch() can write to the field
    // without being called again. Clearing has its own signal and is connected separately.
    connect(m_search, &QLineEdit::textEdited, this, &ActivityLogPage::setSearch);
    connect(m_search, &SearchField::cleared, this, [this] { setSearch(QString()); });
    filters->addWidget(m_search, 1);
    m_range = new QPushButton(AppIcons::icon(QStringLiteral("date_range"), AppColors::accent()), tr("All dates"), host);
    m_range->setObjectName(QStringLiteral("activityRange"));
    AppTheme::setStyleProperty(m_range, "variant", QStringLiteral("outlined"));
    connect(m_range, &QPushButton::clicked, this, [this] {
        // The picker opens on the current range and ends at today. An empty result leaves the
        // present filter alone and causes no reload.
        const std::optional<DateRange> picked =
            pickDateRange(this, m_dates, kFirstDay, Clock::today(), tr("Show the log of"));
        if (picked)
            setRange(*picked);
    });
    filters->addWidget(m_range);
    m_clearRange = new QPushButton(tr("All dates"), host);
    m_clearRange->setObjectName(QStringLiteral("activityAllDates"));
    AppTheme::setStyleProperty(m_clearRange, "variant", QStringLiteral("text"));
    // Has a purpose only while a range is set; setRange() shows and hides it.
    m_clearRange->hide();
    connect(m_clearRange, &QPushButton::clicked, this, [this] { setRange(std::nullopt); });
    filters->addWidget(m_clearRange);
    column()->addLayout(filters);

    m_summary = new QLabel(host);
    m_summary->setObjectName(QStringLiteral("activitySummary"));
    AppTheme::applyTextStyle(m_summary, TextStyle::BodySmall);
    column()->addWidget(m_summary);

    m_list = new TileListView(host);
    m_list->setObjectName(QStringLiteral("activityList"));
    m_list->setAccessibleName(tr("Activity log"));
    m_list->tileDelegate()->setTileHeight(kTileHeight);
    m_list->setModel(m_model);
    m_list->setMinimumHeight(kListHeight);
    column()->addWidget(m_list, 1);

    auto *exports = new QHBoxLayout;
    exports->setSpacing(AppMetrics::kSpaceS);
    exports->addStretch(1);
    m_csv = new QPushButton(AppIcons::icon(QStringLiteral("download"), AppColors::accent()), tr("Export CSV"), host);
    m_csv->setObjectName(QStringLiteral("exportLogCsv"));
    AppTheme::setStyleProperty(m_csv, "variant", QStringLiteral("outlined"));
    connect(m_csv, &QPushButton::clicked, this, [this] { startExport(false); });
    m_excel =
        new QPushButton(AppIcons::icon(QStringLiteral("download"), AppColors::accent()), tr("Export Excel"), host);
    m_excel->setObjectName(QStringLiteral("exportLogExcel"));
    AppTheme::setStyleProperty(m_excel, "variant", QStringLiteral("outlined"));
    connect(m_excel, &QPushButton::clicked, this, [this] { startExport(true); });
    exports->addWidget(m_csv);
    exports->addWidget(m_excel);
    column()->addLayout(exports);

    // The buttons are enabled first, so they are usable again even if sharing the file then fails.
    // Sharing has its own guard, because an error there concerns a file that has already been
    // written.
    connect(m_job, &ExportJob::finished, this, [this](const QString &path, qint64 shortenedTexts) {
        setExporting(false);
        if (shortenedTexts > 0)
            MessageBar::showInfo(
                this, tr("%1 shortened to fit Excel")
                          .arg(TextFormat::plural(shortenedTexts, QStringLiteral("entry"), QStringLiteral("entries"))));
        Guard::guarded(
            QStringLiteral("Could not share the export: "),
            [&] {
                PlatformServices::shareFacility().shareFiles({path}, ExportJob::shareText(QFileInfo(path).fileName()));
            },
            [this](const QString &error) { MessageBar::showError(this, error); });
    });
    connect(m_job, &ExportJob::failed, this, [this](const QString &message) {
        setExporting(false);
        MessageBar::showError(this, tr("Export failed: %1").arg(message));
    });
    // Cancelling needs no message, but without this the buttons would stay disabled.
    connect(m_job, &ExportJob::cancelled, this, [this] { setExporting(false); });

    reload();
}

void ActivityLogPage::setSearch(const QString &text)
{
    // When the call comes from typing, the field already holds the text, and setting it again
    // would throw the cursor to the end. Only a call from code with another text writes to the
    // field.
    if (m_search->text() != text)
        m_search->setText(text);
    m_query = text;
    reload();
}

void ActivityLogPage::setRange(const std::optional<std::pair<QDate, QDate>> &range)
{
    m_dates = range;
    if (range) {
        const QString from = DateHelper::toDisplay(DateHelper::toIso(range->first));
        const QString to = DateHelper::toDisplay(DateHelper::toIso(range->second));
        // A range that starts and ends on the same day is shown as one date rather than as "from –
        // to".
        m_range->setText(from == to ? from : from + QStringLiteral(" – ") + to);
    } else {
        m_range->setText(tr("All dates"));
    }
    m_clearRange->setVisible(range.has_value());
    reload();
}

void ActivityLogPage::load()
{
    ActivityLog::Query query;
    query.search = m_query;
    if (m_dates) {
        query.from = DateHelper::toIso(m_dates->first);
        query.to = DateHelper::toIso(m_dates->second);
    }
    // Asks for one entry more than is shown, to learn whether there are others without a second
    // query. If kShown were 3, four would be requested: four returned means there is more and the
    // last is dropped, three or fewer means the list is complete.
    query.limit = kShown + 1;
    Guard::guarded(
        QStringLiteral("Error loading the activity log: "),
        [&] {
            // If the query throws, the lines below are skipped, so the list and its summary keep
            // their previous content together.
            QList<ActivityLog::Entry> entries = ActivityLog::entries(query);
            const bool more = entries.size() > kShown;
            if (more)
                entries.removeLast();
            m_model->setEntries(entries);
            // An empty list has two meanings: with no dates and a search of nothing but spaces the
            // log itself counts as empty, otherwise the filter matched nothing.
            if (entries.isEmpty())
                m_summary->setText(m_query.trimmed().isEmpty() && !m_dates ? tr("Nothing has been recorded yet.")
                                                                           : tr("No entries match."));
            else if (more)
                m_summary->setText(
                    tr("The newest %1 entries; search or choose dates to reach older ones.").arg(kShown));
            else
                m_summary->setText(
                    TextFormat::plural(entries.size(), QStringLiteral("entry"), QStringLiteral("entries")));
        },
        [this](const QString &error) { showLoadError(tr("Could not load the activity log: %1").arg(error)); });
}

// Passes only the kind and the format to the job; the search and dates of the list are not handed
// over. The buttons are disabled only if the job reports that it started, because otherwise no
// closing signal might come to enable them again.
void ActivityLogPage::startExport(bool excel)
{
    Guard::guarded(
        QStringLiteral("Could not start the export: "),
        [&] {
            if (m_job->start(ExportKind::ActivityLog, excel ? ExportFormat::Xlsx : ExportFormat::Csv))
                setExporting(true);
        },
        [this](const QString &error) {
            setExporting(false);
            MessageBar::showError(this, tr("Export failed: %1").arg(error));
        });
}

// Both buttons are locked together, as both formats share the one job. The CSV button carries the
// progress text for either format.
void ActivityLogPage::setExporting(bool exporting)
{
    m_csv->setEnabled(!exporting);
    m_excel->setEnabled(!exporting);
    m_csv->setText(exporting ? tr("Exporting…") : tr("Export CSV"));
}
