/*
 * Builds the export card and steers one export at a time through a single ExportJob. A click on a
 * row starts the job in the chosen format; the job's signals then make the card busy, move the
 * progress panel under the running row and update it. Success, failure and cancelling each bring
 * the card back to idle before a message is shown or the file is shared. While a cancel is
 * pending, the disabled cancel button doubles as the flag that holds back late progress.
 */
#include "reports/export_card.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/chip.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "platform/platform_services.h"
#include "platform/share_facility.h"
#include "utils/guard.h"

namespace {

// Fixes the locale so that counts read alike on any system: 12345 becomes "12,345". The locale is
// built once and reused.
QString count(qint64 rows)
{
    static const QLocale locale(QLocale::English, QLocale::Pakistan);
    return locale.toString(rows);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    return line;
}

QLabel *iconLabel(const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(
        AppIcons::pixmap(name, color, AppMetrics::kIconSize, AppIcons::Style::Outlined, parent->devicePixelRatioF()));
    label->setFixedSize(AppMetrics::kIconSize, AppMetrics::kIconSize);
    // The label lies on top of a button, so clicks must pass through it to reach the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ExportCard::ExportCard(QWidget *parent)
    : QFrame(parent)
    , m_job(new ExportJob(this))
{
    setObjectName(QStringLiteral("exportCard"));
    setProperty("card", true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(AppMetrics::kSpaceS, AppMetrics::kSpaceS, AppMetrics::kSpaceS, AppMetrics::kSpaceS);
    m_layout->setSpacing(0);

    auto *formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(AppMetrics::kSpaceM, AppMetrics::kSpaceXs, AppMetrics::kSpaceXs, AppMetrics::kSpaceS);
    formatRow->setSpacing(AppMetrics::kSpaceS);
    auto *formatLabel = new QLabel(tr("Format"), this);
    AppTheme::applyTextStyle(formatLabel, TextStyle::TitleSmall);
    formatRow->addWidget(formatLabel, 1);
    m_csv = new Chip(tr("CSV"), this);
    m_csv->setObjectName(QStringLiteral("formatCsv"));
    m_csv->setToolTip(tr("Plain text that opens in any spreadsheet"));
    m_excel = new Chip(tr("Excel"), this);
    m_excel->setObjectName(QStringLiteral("formatExcel"));
    m_excel->setToolTip(tr("An Excel workbook: phone numbers stay as typed, amounts and dates stay numbers"));
    auto *formats = new QButtonGroup(this);
    // Checking one chip unchecks the other, which is why format() looks at the Excel chip alone.
    formats->setExclusive(true);
    for (Chip *chip : {m_csv, m_excel}) {
        chip->setCheckable(true);
        chip->setAccessibleName(tr("Export format: %1").arg(chip->text()));
        formats->addButton(chip);
        formatRow->addWidget(chip);
    }
    // An exclusive group starts with nothing checked, so the default has to be set.
    m_csv->setChecked(true);
    m_layout->addLayout(formatRow);

    // onStarted finds a row by the numeric value of its ExportKind, so these slots must follow the
    // enum's order.
    m_buttons[0] = addRow(ExportKind::Members, tr("Export Members List"));
    m_buttons[1] = addRow(ExportKind::Fees, tr("Export Fees Record"));
    m_buttons[2] = addRow(ExportKind::Attendance, tr("Export Attendance"));

    // Shown under the row whose export runs.
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    auto *progressColumn = new QVBoxLayout(m_progress);
    // Sets the panel in by an icon's width with a gap on either side, so that it reads as part of
    // the row above it.
    const int textIndent = AppMetrics::kSpaceM + AppMetrics::kIconSize + AppMetrics::kSpaceM;
    progressColumn->setContentsMargins(textIndent, 0, AppMetrics::kSpaceXs, AppMetrics::kSpaceS);
    progressColumn->setSpacing(AppMetrics::kSpaceXs);
    auto *barRow = new QHBoxLayout;
    barRow->setSpacing(AppMetrics::kSpaceS);
    m_bar = new LinearProgress(m_progress);
    m_bar->setObjectName(QStringLiteral("exportProgressBar"));
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barRow->addWidget(m_bar, 1);
    m_cancel = new QToolButton(m_progress);
    m_cancel->setObjectName(QStringLiteral("cancelExport"));
    m_cancel->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::textMuted()));
    m_cancel->setIconSize(QSize(AppMetrics::kIconSize, AppMetrics::kIconSize));
    m_cancel->setToolTip(tr("Cancel export"));
    m_cancel->setAccessibleName(tr("Cancel export"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setAutoRaise(true);
    connect(m_cancel, &QToolButton::clicked, this, &ExportCard::cancelExport);
    barRow->addWidget(m_cancel);
    progressColumn->addLayout(barRow);
    m_caption = new QLabel(m_progress);
    m_caption->setObjectName(QStringLiteral("exportProgressText"));
    AppTheme::applyTextStyle(m_caption, TextStyle::BodySmall);
    progressColumn->addWidget(m_caption);
    auto *oneAtATime = new QLabel(tr("One export at a time: the others wait until this one is done."), m_progress);
    oneAtATime->setObjectName(QStringLiteral("exportOneAtATime"));
    oneAtATime->setWordWrap(true);
    AppTheme::applyTextStyle(oneAtATime, TextStyle::LabelSmall);
    progressColumn->addWidget(oneAtATime);
    // The panel has no place in the card's layout yet; onStarted puts it there once a row is
    // known.
    m_progress->hide();

    // Connected once for the card's life, as the same job object serves one export after another.
    connect(m_job, &ExportJob::started, this, &ExportCard::onStarted);
    connect(m_job, &ExportJob::progress, this, &ExportCard::onProgress);
    connect(m_job, &ExportJob::finishing, this, &ExportCard::onFinishing);
    connect(m_job, &ExportJob::finished, this, &ExportCard::onFinished);
    connect(m_job, &ExportJob::failed, this, &ExportCard::onFailed);
    connect(m_job, &ExportJob::cancelled, this, &ExportCard::onCancelled);
}

// Adds a divider and a button for one export at the end of the card, so the order of the calls is
// the order on screen. The caller keeps the returned button; the card owns it as its parent.
QPushButton *ExportCard::addRow(ExportKind kind, const QString &text)
{
    m_layout->addWidget(divider(this));
    auto *button = new QPushButton(text, this);
    button->setObjectName(kind == ExportKind::Members ? QStringLiteral("exportMembers")
                          : kind == ExportKind::Fees  ? QStringLiteral("exportFees")
                                                      : QStringLiteral("exportAttendance"));
    AppTheme::setStyleProperty(button, "variant", QStringLiteral("row"));
    button->setIcon(AppIcons::icon(QStringLiteral("download"), AppColors::accent()));
    button->setCursor(Qt::PointingHandCursor);
    // The button draws its own icon and text; this layout only pushes the chevron to the right
    // edge.
    auto *trailing = new QHBoxLayout(button);
    trailing->setContentsMargins(0, 0, AppMetrics::kSpaceS, 0);
    trailing->addStretch(1);
    trailing->addWidget(iconLabel(QStringLiteral("chevron_right"), AppColors::textHint(), button));
    // The kind is captured by value because the parameter is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, kind] { startExport(kind); });
    m_layout->addWidget(button);
    return button;
}

ExportFormat ExportCard::format() const
{
    return m_excel->isChecked() ? ExportFormat::Xlsx : ExportFormat::Csv;
}

// Checking one chip is enough, as the group clears the other. This also works while the chips are
// disabled, and a running export keeps the format it started with.
void ExportCard::setFormat(ExportFormat format)
{
    (format == ExportFormat::Xlsx ? m_excel : m_csv)->setChecked(true);
}

bool ExportCard::isExporting() const
{
    return m_job->isRunning();
}

// Only asks the job to start. The card turns busy in onStarted, when the job reports that it has
// begun, so a start that fails early leaves the rows as they were.
void ExportCard::startExport(ExportKind kind)
{
    Guard::guarded(
        QStringLiteral("Could not start the export: "), [&] { m_job->start(kind, format()); },
        [this](const QString &error) {
            // Needed in case onStarted had already made the card busy before the error came.
            showIdle();
            MessageBar::showError(this, tr("Export failed: %1").arg(error));
        });
}

// Only requests the cancel: the card stays busy, with its rows disabled, until the job reports how
// it ended.
void ExportCard::cancelExport()
{
    if (!m_job->isRunning())
        return;
    m_job->cancel();
    // Stops a second click and marks the cancel as pending for onProgress and onFinishing, which
    // would otherwise overwrite the caption set below. onStarted enables it again.
    m_cancel->setEnabled(false);
    m_caption->setText(tr("Cancelling…"));
}

void ExportCard::onStarted(ExportKind kind, ExportFormat format)
{
    // Kept for the caption in onFinishing, since setFormat can change the chips during the export.
    m_runningFormat = format;
    setBusy(true);
    // The progress goes right under the row that started it.
    m_layout->removeWidget(m_progress);
    // The panel is taken out first so that it does not shift the index. The format row is item 0
    // and each export adds a divider and a button, so Fees is item 4 and the panel goes in at 5,
    // ahead of the Attendance divider.
    m_layout->insertWidget(m_layout->indexOf(m_buttons[size_t(kind)]) + 1, m_progress);
    // No rows have been reported yet, so the bar gets no fraction to show.
    m_bar->setValue(std::nullopt);
    m_caption->setText(tr("Preparing…"));
    m_cancel->setEnabled(true);
    m_progress->show();
}

void ExportCard::onProgress(qint64 written, qint64 total)
{
    if (!m_cancel->isEnabled())
        return; // cancelling
    if (total > 0) {
        // Capped so that the bar never passes full if more rows are written than were counted:
        // 1,050 of 1,000 gives 1.0, while the caption still shows the real numbers.
        m_bar->setValue(double(std::min(written, total)) / double(total));
        m_caption->setText(tr("%1 of %2 rows").arg(count(written), count(total)));
    } else {
        // Without a total there is nothing to divide by, so only the running count is shown.
        m_bar->setValue(std::nullopt);
        m_caption->setText(tr("%1 rows").arg(count(written)));
    }
}

void ExportCard::onFinishing()
{
    // As in onProgress, a pending cancel keeps its own caption.
    if (!m_cancel->isEnabled())
        return;
    // The row count says nothing about how long saving takes, so the bar drops its fraction.
    m_bar->setValue(std::nullopt);
    m_caption->setText(m_runningFormat == ExportFormat::Xlsx ? tr("Saving the workbook…") : tr("Saving the file…"));
}

void ExportCard::onFinished(const QString &path, qint64 shortenedTexts)
{
    // Idle comes first, so the card is ready for another export even if sharing the file fails.
    showIdle();
    // Excel holds no more than 32,767 characters in a cell: the user hears
    // of what was cut rather than finding it out later.
    if (shortenedTexts == 1)
        MessageBar::showInfo(this, tr("1 note was shortened to fit Excel"));
    else if (shortenedTexts > 1)
        MessageBar::showInfo(this, tr("%1 notes were shortened to fit Excel").arg(shortenedTexts));
    // An error here concerns the sharing alone: the export itself is done, so the message goes
    // without the "Export failed" wording.
    Guard::guarded(
        QStringLiteral("Could not share the export: "),
        [&] { PlatformServices::shareFacility().shareFiles({path}, ExportJob::shareText(QFileInfo(path).fileName())); },
        [this](const QString &error) { MessageBar::showError(this, error); });
}

void ExportCard::onFailed(const QString &message)
{
    showIdle();
    MessageBar::showError(this, tr("Export failed: %1").arg(message));
}

void ExportCard::onCancelled()
{
    showIdle();
    MessageBar::showInfo(this, tr("Export cancelled"));
}

// The common end of an export, whichever way it went. Calling it on an idle card changes nothing,
// so error paths can use it freely.
void ExportCard::showIdle()
{
    m_progress->hide();
    setBusy(false);
}

// Locks or frees the rows and the format chips together, so that no second export can be clicked
// while one runs.
void ExportCard::setBusy(bool busy)
{
    // Qt shows tool tips on disabled widgets too, so a waiting row can still say why it is
    // disabled; going idle clears the text.
    const QString waiting = busy ? tr("Another export is running") : QString();
    for (QPushButton *button : m_buttons) {
        button->setEnabled(!busy);
        button->setToolTip(waiting);
    }
    // Keeps the user from switching the format on screen away from the one being written.
    m_csv->setEnabled(!busy);
    m_excel->setEnabled(!busy);
}
