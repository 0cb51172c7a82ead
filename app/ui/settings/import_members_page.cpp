/*
 * Takes a member file from choice to import in steps, each with its own card. loadFile() reads the
 * file on a worker thread, then suggests a field for each column, and recheck() fills the preview
 * from the table, the mapping and the gym's data. Changing a column's field goes through
 * setField() and checks the rows again. startImport() gives copies of the table and mapping to a
 * second thread, whose progress and outcome return as queued calls. onImported() or
 * onImportFailed() then lets the thread go, restores the controls and emits importEnded().
 */
#include "settings/import_members_page.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "settings/import_preview_model.h"
#include "settings/worker_call.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnWidth = 960;
constexpr int kPreviewHeight = 380;
constexpr int kRowHeight = 34;

QString count(qint64 value)
{
    // One fixed locale for the counts on this page, so their digits are grouped alike whatever
    // language the system uses.
    static const QLocale locale(QLocale::English, QLocale::Pakistan);
    return locale.toString(value);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

QLabel *text(const QString &value, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setWordWrap(true);
    AppTheme::applyTextStyle(label, style);
    return label;
}

// The shell whose screens show the members, from a page inside it or over it.
MainNav *shellOf(QWidget *page)
{
    if (MainNav *nav = MainNav::of(page))
        return nav;
    // A page laid over the shell has no MainNav above it, so the shell is looked for under the
    // root of the page's stack. The result is null when neither way finds one, and callers have to
    // check for that.
    PageStack *stack = PageStack::of(page);
    return stack != nullptr && stack->root() != nullptr ? stack->root()->findChild<MainNav *>() : nullptr;
}

QString tableStyle()
{
    using namespace AppColors;
    // The border colour %2 stands three times in the text, and arg() fills in each of them. Giving
    // the six colours in one call keeps their order the same as the numbers.
    return QStringLiteral("QTableView { background: %1; border: 1px solid %2; border-radius: 10px; gridline-color: %2;"
                          " selection-background-color: %3; selection-color: %4; }"
                          "QHeaderView::section { background: %5; color: %6; border: none;"
                          " border-bottom: 1px solid %2; padding: 0 8px; min-height: 32px; }")
        .arg(css(sidebar()), css(border()), css(surfaceRaised()), css(textPrimary()), css(surface()), css(textMuted()));
}

} // namespace

// Builds the cards in the order they are used, but leaves only the file card visible.
// buildMapping() shows the second, showPreview() the third and onImported() the last, so a new
// step needs a matching show and hide in those methods.
ImportMembersPage::ImportMembersPage(bool embedded, QWidget *parent)
    : SettingsPage(tr("Import Members"), embedded, kColumnWidth, parent)
{
    setObjectName(QStringLiteral("importMembersPage"));

    // The file.
    auto *fileCard = card(column()->parentWidget());
    auto *fileColumn = new QVBoxLayout(fileCard);
    fileColumn->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    fileColumn->setSpacing(AppMetrics::kSpaceS);
    fileColumn->addWidget(text(tr("Bring in your register"), TextStyle::TitleMedium, fileCard));
    fileColumn->addWidget(text(tr("Choose an Excel workbook (.xlsx) or a CSV file with one member a row and the "
                                  "column names in the first row. Nothing is saved until you press Import, and a "
                                  "copy of your data is kept before it."),
                               TextStyle::BodyMedium, fileCard));
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(AppMetrics::kSpaceM);
    m_choose = new QPushButton(tr("Choose File…"), fileCard);
    m_choose->setObjectName(QStringLiteral("importChooseFile"));
    m_choose->setIcon(AppIcons::icon(QStringLiteral("upload"), AppColors::onAccent()));
    m_choose->setCursor(Qt::PointingHandCursor);
    connect(m_choose, &QPushButton::clicked, this, &ImportMembersPage::chooseFile);
    fileRow->addWidget(m_choose);
    m_file = text(tr("No file chosen"), TextStyle::BodySmall, fileCard);
    m_file->setObjectName(QStringLiteral("importFileName"));
    fileRow->addWidget(m_file, 1);
    fileColumn->addLayout(fileRow);
    column()->addWidget(fileCard);

    // Each column of the file and the field it fills.
    m_mappingCard = card(column()->parentWidget());
    m_mappingCard->setObjectName(QStringLiteral("importMapping"));
    auto *mappingColumn = new QVBoxLayout(m_mappingCard);
    mappingColumn->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL,
                                      AppMetrics::kSpaceL);
    mappingColumn->setSpacing(AppMetrics::kSpaceS);
    mappingColumn->addWidget(text(tr("Columns"), TextStyle::TitleMedium, m_mappingCard));
    mappingColumn->addWidget(text(tr("Each column of the file fills the field beside it. Change a field, or choose "
                                     "Skip for a column Travik should leave out."),
                                  TextStyle::BodySmall, m_mappingCard));
    // Stays empty here; buildMapping() fills it afresh for each file that is loaded.
    m_mappingGrid = new QGridLayout;
    m_mappingGrid->setHorizontalSpacing(AppMetrics::kSpaceL);
    m_mappingGrid->setVerticalSpacing(AppMetrics::kSpaceS);
    mappingColumn->addLayout(m_mappingGrid);
    m_mappingCard->hide();
    column()->addWidget(m_mappingCard);

    // Every row, checked.
    m_previewCard = card(column()->parentWidget());
    m_previewCard->setObjectName(QStringLiteral("importPreview"));
    auto *previewColumn = new QVBoxLayout(m_previewCard);
    previewColumn->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL,
                                      AppMetrics::kSpaceL);
    previewColumn->setSpacing(AppMetrics::kSpaceS);
    previewColumn->addWidget(text(tr("Preview"), TextStyle::TitleMedium, m_previewCard));
    m_summary = text({}, TextStyle::BodyMedium, m_previewCard);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    previewColumn->addWidget(m_summary);
    m_model = new ImportPreviewModel(this);
    m_view = new QTableView(m_previewCard);
    m_view->setObjectName(QStringLiteral("importPreviewTable"));
    m_view->setModel(m_model);
    m_view->setStyleSheet(tableStyle());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->setFixedHeight(kPreviewHeight);
    m_view->verticalHeader()->hide();
    // Fixed row heights keep a sheet of many thousand rows quick to scroll.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(ImportPreviewModel::Line, 52);
    m_view->setColumnWidth(ImportPreviewModel::Name, 160);
    m_view->setColumnWidth(ImportPreviewModel::Check, 260);
    m_view->setColumnWidth(ImportPreviewModel::Phone, 124);
    m_view->setColumnWidth(ImportPreviewModel::Roll, 64);
    m_view->setColumnWidth(ImportPreviewModel::Plan, 130);
    previewColumn->addWidget(m_view);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(AppMetrics::kSpaceM);
    m_import = new QPushButton(tr("Import"), m_previewCard);
    m_import->setObjectName(QStringLiteral("importRun"));
    m_import->setCursor(Qt::PointingHandCursor);
    connect(m_import, &QPushButton::clicked, this, &ImportMembersPage::startImport);
    actions->addWidget(m_import);
    // Shares its row with the Import button and takes its place during a run: startImport() hides
    // the button and shows this, and both endings swap them back.
    m_progress = new QWidget(m_previewCard);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(AppMetrics::kSpaceS);
    auto *progressText = new QVBoxLayout;
    progressText->setSpacing(AppMetrics::kSpaceXs);
    m_bar = new LinearProgress(m_progress);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progressText->addWidget(m_bar);
    m_caption = text({}, TextStyle::BodySmall, m_progress);
    m_caption->setObjectName(QStringLiteral("importProgressText"));
    progressText->addWidget(m_caption);
    progressRow->addLayout(progressText, 1);
    m_cancel = new QToolButton(m_progress);
    m_cancel->setObjectName(QStringLiteral("importCancel"));
    m_cancel->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::textMuted()));
    m_cancel->setIconSize(QSize(AppMetrics::kIconSize, AppMetrics::kIconSize));
    m_cancel->setToolTip(tr("Cancel the import"));
    m_cancel->setAccessibleName(tr("Cancel the import"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setAutoRaise(true);
    connect(m_cancel, &QToolButton::clicked, this, &ImportMembersPage::cancelImport);
    progressRow->addWidget(m_cancel);
    m_progress->hide();
    actions->addWidget(m_progress, 1);
    actions->addStretch(0);
    previewColumn->addLayout(actions);
    m_previewCard->hide();
    column()->addWidget(m_previewCard);

    // How it ended.
    m_resultCard = card(column()->parentWidget());
    m_resultCard->setObjectName(QStringLiteral("importResultCard"));
    auto *resultColumn = new QVBoxLayout(m_resultCard);
    resultColumn->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL,
                                     AppMetrics::kSpaceL);
    resultColumn->setSpacing(AppMetrics::kSpaceS);
    m_result = text({}, TextStyle::TitleMedium, m_resultCard);
    m_result->setObjectName(QStringLiteral("importResult"));
    resultColumn->addWidget(m_result);
    m_backupNote = text({}, TextStyle::BodySmall, m_resultCard);
    m_backupNote->setObjectName(QStringLiteral("importBackupNote"));
    m_backupNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultColumn->addWidget(m_backupNote);
    m_saveSkipped = new QPushButton(tr("Save Skipped Rows…"), m_resultCard);
    m_saveSkipped->setObjectName(QStringLiteral("importSaveSkipped"));
    m_saveSkipped->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_saveSkipped, "variant", QStringLiteral("outlined"));
    connect(m_saveSkipped, &QPushButton::clicked, this, &ImportMembersPage::saveSkippedRows);
    resultColumn->addWidget(m_saveSkipped, 0, Qt::AlignLeft);
    m_resultCard->hide();
    column()->addWidget(m_resultCard);
}

// The worker holds the address of m_cancelRequested and a pointer to the page, so the page must
// outlive it. Setting the flag makes the next progress report answer false, which asks the run to
// stop, and wait() then blocks until the thread has finished. Deleting a QThread that still runs
// would end the program.
ImportMembersPage::~ImportMembersPage()
{
    if (m_thread) {
        m_cancelRequested = true;
        m_thread->wait();
    }
}

QString ImportMembersPage::fileName() const
{
    // m_path is set only once a file passed its checks, so this names the file behind the preview,
    // not one still being read.
    return m_path.isEmpty() ? QString() : QFileInfo(m_path).fileName();
}

const ImportPreview &ImportMembersPage::preview() const
{
    return m_model->preview();
}

void ImportMembersPage::chooseFile()
{
    if (m_reading || isImporting())
        return;
    Guard::guarded(
        QStringLiteral("Could not choose a file to import: "),
        [this] {
            const std::optional<QString> chosen =
                PlatformServices::fileDialogs().pickFile(tr("Choose the Excel or CSV File to Import"));
            // A dismissed dialog gives no value and leaves the page as it was.
            if (chosen)
                loadFile(*chosen);
        },
        [this](const QString &error) { MessageBar::showError(this, tr("Could not open the file: %1").arg(error)); });
}

void ImportMembersPage::loadFile(const QString &path)
{
    // Checked here as well as in chooseFile(), since the method can be called with a path
    // directly. A second read or a running import would otherwise have its table replaced midway.
    if (m_reading || isImporting())
        return;
    m_reading = true;
    setBusy(true);
    m_file->setText(tr("Reading %1…").arg(QFileInfo(path).fileName()));
    // A large workbook takes a moment to unpack: off this thread.
    const QPointer<ImportMembersPage> self(this);
    WorkerCall::run<ImportTable>(
        QStringLiteral("Could not read the file to import: "), [path] { return ImportSource::read(path); },
        [self, path](WorkerCall::Outcome<ImportTable> read) {
            // The page may have been closed while the file was read; the pointer is then null and
            // the result is dropped.
            if (!self)
                return;
            // Cleared before the checks below, because showPreview() keeps Import disabled while
            // m_reading is set.
            self->m_reading = false;
            self->setBusy(false);
            QString error = read.error;
            if (error.isEmpty()) {
                Guard::guarded(
                    QStringLiteral("Could not check the file to import: "),
                    [&] {
                        // What can fail comes first: the gym's data is read and an empty table
                        // refused before a member changes. The earlier table, mapping and preview
                        // therefore stay usable after an error.
                        ImportGym gym = ImportGym::read(DatabaseHelper::instance().database());
                        if (read.value->rows.isEmpty())
                            throw TravikError(tr("The file holds no rows."));
                        self->m_gym = std::move(gym);
                        self->m_table = std::move(*read.value);
                        self->m_path = path;
                        self->m_mapping = MemberImport::suggestMapping(self->m_table);
                        // The outcome belongs to the file before. Left in place, saveSkippedRows()
                        // would still offer its rows, under the new file's name.
                        self->m_outcome.reset();
                        self->m_resultCard->hide();
                        self->buildMapping();
                        self->recheck();
                    },
                    [&error](const QString &checkError) { error = checkError; });
            }
            // Errors from the worker and from the checks above arrive in the same variable, so
            // either one leads to a single message.
            if (!error.isEmpty()) {
                // What was on the page before stays as it was.
                self->m_file->setText(self->m_path.isEmpty() ? tr("No file chosen") : self->fileName());
                MessageBar::showError(self, tr("Could not read %1: %2").arg(QFileInfo(path).fileName(), error));
            } else {
                self->m_file->setText(self->fileName());
            }
            // Emitted after a failed read too; a listener can't take it as a sign of success.
            emit self->fileLoaded();
        });
}

void ImportMembersPage::buildMapping()
{
    // The boxes are deleted first. Qt takes a deleted widget's item out of its layout, so the loop
    // below meets the labels only and no box is deleted twice.
    qDeleteAll(m_fieldBoxes);
    m_fieldBoxes.clear();
    while (QLayoutItem *item = m_mappingGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // value() gives an empty list for a table without rows and, further down, an empty cell where
    // the header is shorter than the mapping. Such a column is shown by its number: index 2
    // becomes "(column 3)".
    const QList<ImportCell> header = m_table.rows.value(0);
    QList<ImportField> fields{ImportField::Skip};
    fields.append(ImportFields::all());
    // Two columns of the file a line when the page is wide enough.
    const int perLine = 2;
    for (int column = 0; column < m_mapping.size(); ++column) {
        const QString name = header.value(column).text.trimmed();
        auto *label = new QLabel(name.isEmpty() ? tr("(column %1)").arg(column + 1) : name, m_mappingCard);
        AppTheme::applyTextStyle(label, TextStyle::BodyMedium);
        label->setToolTip(label->text());
        auto *box = new QComboBox(m_mappingCard);
        box->setObjectName(QStringLiteral("importField%1").arg(column));
        box->setAccessibleName(tr("Field for column %1").arg(label->text()));
        for (ImportField field : fields)
            box->addItem(ImportFields::label(field), int(field));
        // Set before the signal is connected, so showing the suggested field doesn't call
        // setField() and check the rows once for each column.
        box->setCurrentIndex(box->findData(int(m_mapping.at(column))));
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, column, box] { setField(column, ImportField(box->currentData().toInt())); });
        const int line = column / perLine;
        const int place = (column % perLine) * 2;
        m_mappingGrid->addWidget(label, line, place);
        m_mappingGrid->addWidget(box, line, place + 1);
        m_fieldBoxes.append(box);
    }
    // Cells 1 and 3 hold the boxes, which share the spare width while the labels keep theirs.
    m_mappingGrid->setColumnStretch(1, 1);
    m_mappingGrid->setColumnStretch(3, 1);
    m_mappingCard->setVisible(!m_mapping.isEmpty());
}

// Gives a column its field, whether called by its box or directly, and checks the rows again. With
// Name, Phone and Skip as the mapping, setField(2, Phone) leaves Name, Skip and Phone. Skip is
// exempt from the search, as several columns may be left out at once.
void ImportMembersPage::setField(int column, ImportField field)
{
    if (column < 0 || column >= m_mapping.size() || isImporting())
        return;
    // A field fills from one column: the column that had it gives it up.
    if (field != ImportField::Skip) {
        for (int other = 0; other < m_mapping.size(); ++other) {
            if (other != column && m_mapping.at(other) == field) {
                m_mapping[other] = ImportField::Skip;
                // Without the blocker the box's change would call setField() again for the other
                // column and check the rows with the mapping half changed.
                const QSignalBlocker quiet(m_fieldBoxes.at(other));
                m_fieldBoxes.at(other)->setCurrentIndex(m_fieldBoxes.at(other)->findData(int(ImportField::Skip)));
            }
        }
    }
    m_mapping[column] = field;
    QComboBox *box = m_fieldBoxes.value(column);
    // Differs only when the call didn't come from the box itself; the box then follows, again
    // without a signal.
    if (box != nullptr && box->currentData().toInt() != int(field)) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->findData(int(field)));
    }
    recheck();
}

void ImportMembersPage::recheck()
{
    // m_gym is the data loadFile() read along with the file; it is not read again when a column's
    // field changes.
    m_model->setPreview(MemberImport::check(m_table, m_mapping, m_gym));
    showPreview();
}

// Writes the summary and the Import button from the model's current preview. With 12 rows ready
// and no problems it says that all 12 are ready; with 10 ready and 2 with problems it gives both
// counts. If neither Name nor Phone has a column, a sentence naming both, joined by "or", is
// added.
void ImportMembersPage::showPreview()
{
    const ImportPreview &checked = m_model->preview();
    const int ready = checked.readyCount();
    const int problems = checked.problemCount();
    QStringList missing;
    if (!m_mapping.contains(ImportField::Name))
        missing.append(ImportFields::label(ImportField::Name));
    if (!m_mapping.contains(ImportField::Phone))
        missing.append(ImportFields::label(ImportField::Phone));
    QString summary = checked.rows.isEmpty() ? tr("The file has no member rows under its header row.")
                      : problems == 0
                          ? tr("All %1 rows are ready to import.").arg(count(ready))
                          : tr("%1 ready to import, %2 with problems: those are skipped. Fix them in the file and "
                               "choose it again to bring them in too.")
                                .arg(count(ready), count(problems));
    if (!missing.isEmpty())
        summary += QLatin1Char(' ') + tr("No column is given the %1 field.").arg(missing.join(tr(" or ")));
    m_summary->setText(summary);
    m_import->setText(ready == 1 ? tr("Import 1 Member") : tr("Import %1 Members").arg(count(ready)));
    // The same conditions stop startImport(), so the button is not offered when a click would do
    // nothing.
    m_import->setEnabled(ready > 0 && !isImporting() && !m_reading);
    m_previewCard->setVisible(true);
}

// Locks the inputs while a file is read or an import runs. Unlocking enables Import only if the
// preview has a row that is ready, so an empty page doesn't offer it.
void ImportMembersPage::setBusy(bool busy)
{
    m_choose->setEnabled(!busy);
    for (QComboBox *box : std::as_const(m_fieldBoxes))
        box->setEnabled(!busy);
    m_import->setEnabled(!busy && m_model->preview().readyCount() > 0);
}

void ImportMembersPage::startImport()
{
    if (isImporting() || m_reading || m_model->preview().readyCount() == 0)
        return;
    // The worker is given the path of the database file, not the connection the page itself uses.
    const QString database = DatabaseHelper::getDbPath();
    if (database.isEmpty()) {
        MessageBar::showError(this, tr("Import failed: the database could not be found."));
        return;
    }
    // Reset before the thread exists: a flag left over from a cancelled run would stop the new one
    // at its first report.
    m_cancelRequested = false;
    m_outcome.reset();
    m_resultCard->hide();
    // No value until the first report, since the number of rows to write isn't known to the page
    // yet.
    m_bar->setValue(std::nullopt);
    m_caption->setText(tr("Keeping a copy of your data…"));
    m_cancel->setEnabled(true);
    m_progress->show();
    m_import->hide();

    const QPointer<ImportMembersPage> self(this);
    // Copies for the worker, which then reads none of the page's own table or mapping. The cancel
    // flag is the one member it shares, and it is atomic for that reason.
    const ImportTable table = m_table;
    const QList<ImportField> mapping = m_mapping;
    const int step = m_progressStep;
    const std::function<void(qint64)> pause = m_workerPause;
    std::atomic_bool *cancel = &m_cancelRequested; // the page waits for the thread before it goes
    m_thread.reset(QThread::create([self, database, table, mapping, step, pause, cancel] {
        const MemberImport::Progress progress = [self, step, pause, cancel](qint64 done, qint64 total) {
            if (pause)
                pause(done);
            // Limits how often the page is updated, while the flag below is read at every report.
            // With a step of 50 and 120 rows, a report for each row passes on 0, 50, 100 and 120.
            // The step must not be zero.
            if (done == 0 || done == total || done % step == 0) {
                QMetaObject::invokeMethod(
                    self, [self, done, total] { self->onProgress(done, total); }, Qt::QueuedConnection);
            }
            return !cancel->load();
        };
        ImportOutcome outcome;
        QString error;
        // Turns an exception into a text for the page; one that left the thread's function would
        // end the program.
        Guard::guarded(
            QStringLiteral("Member import failed: "),
            [&] { outcome = MemberImport::run(database, table, mapping, progress); },
            [&error](const QString &message) { error = message; });
        // Queued like the progress, so it runs on the page's thread and after the reports posted
        // before it. onImported() can therefore hide the progress without a late report following.
        QMetaObject::invokeMethod(
            self,
            [self, outcome, error] {
                if (error.isEmpty())
                    self->onImported(outcome);
                else
                    self->onImportFailed(error);
            },
            Qt::QueuedConnection);
    }));
    setBusy(true);
    m_thread->start();
}

// Only asks the worker to stop. The controls come back when its outcome arrives in onImported() or
// onImportFailed(), which may still report a finished import if the flag was set too late.
void ImportMembersPage::cancelImport()
{
    if (!isImporting())
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    m_caption->setText(tr("Cancelling…"));
}

void ImportMembersPage::onProgress(qint64 done, qint64 total)
{
    // cancelImport() disables the button, which serves here as the mark that reports still in the
    // queue must not overwrite its caption.
    if (!m_cancel->isEnabled())
        return; // cancelling
    // 50 of 200 gives 0.25, more than the total is held at a full bar, and a total of zero shows
    // no value instead of dividing by it.
    m_bar->setValue(total > 0 ? std::optional<double>(double(std::min(done, total)) / double(total)) : std::nullopt);
    m_caption->setText(tr("%1 of %2 members written").arg(count(done), count(total)));
}

// Runs on the page's thread for a run that ended without an error, cancelled or not. A cancelled
// run goes back to the preview with its mapping; a finished one hides both and shows the result
// card, even when no member was imported.
void ImportMembersPage::onImported(const ImportOutcome &outcome)
{
    if (m_thread) {
        // The outcome is posted from inside the thread's function, which may not have returned
        // yet; the thread object must not be deleted until it has.
        m_thread->wait();
        m_thread.reset();
    }
    m_progress->hide();
    m_import->show();
    setBusy(false);
    if (outcome.cancelled) {
        showPreview();
        MessageBar::showInfo(this, tr("Import cancelled: no member was added."));
        emit importEnded();
        return;
    }
    m_outcome = outcome;
    // Kept apart from the model, together with the outcome, because skippedCsv() needs the preview
    // the skipped rows belong to.
    m_skippedFrom = m_model->preview();
    m_result->setText(tr("%1 imported, %2 skipped")
                          .arg(TextFormat::plural(outcome.imported, tr("member")), count(outcome.skipped.size())));
    m_backupNote->setText(
        tr("Your data as it was before the import is kept in %1").arg(QDir::toNativeSeparators(outcome.backupPath)));
    m_saveSkipped->setVisible(!outcome.skipped.isEmpty());
    m_resultCard->show();
    // The rows are in: checked again they would all be taken. A new file starts afresh.
    m_previewCard->hide();
    m_mappingCard->hide();
    // With nothing imported the other screens have nothing new to show, so neither the reload nor
    // saved() takes place, while importEnded() still follows.
    if (outcome.imported > 0) {
        MessageBar::showSuccess(this, tr("✅ %1 imported").arg(TextFormat::plural(outcome.imported, tr("member"))));
        if (MainNav *shell = shellOf(this))
            shell->reloadAllScreens(); // the members and the dashboard show them at once
        emit saved();
    }
    emit importEnded();
}

// Ends a run that threw. The mapping and the preview stay on the page, so the import can be tried
// again without choosing the file anew.
void ImportMembersPage::onImportFailed(const QString &message)
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    m_progress->hide();
    m_import->show();
    setBusy(false);
    showPreview();
    MessageBar::showError(this, tr("Import failed, nothing was changed: %1").arg(message));
    emit importEnded();
}

void ImportMembersPage::saveSkippedRows()
{
    // Without an outcome, before an import or after a new file was loaded, there are no rows to
    // write.
    if (!m_outcome || m_outcome->skipped.isEmpty())
        return;
    Guard::guarded(
        QStringLiteral("Could not save the skipped rows: "),
        [this] {
            // completeBaseName() drops only the last suffix: "gym.list.xlsx" suggests
            // "gym.list_skipped.csv". A file named just ".csv" has an empty base and gets
            // "members_skipped.csv".
            const QString base = QFileInfo(m_path).completeBaseName();
            const std::optional<QString> target = PlatformServices::fileDialogs().saveFile(
                tr("Save Skipped Rows"),
                (base.isEmpty() ? QStringLiteral("members") : base) + QStringLiteral("_skipped.csv"));
            if (!target)
                return;
            // QSaveFile writes to a temporary file and replaces the target in commit(), so an
            // earlier file of that name survives a failed write.
            QSaveFile file(*target);
            const QByteArray bytes = MemberImport::skippedCsv(m_skippedFrom, m_outcome->skipped);
            // The order matters: each step runs only if the one before it succeeded, a short write
            // counts as a failure, and success is shown only after commit().
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw TravikError(
                    tr("%1 could not be written: %2").arg(QDir::toNativeSeparators(*target), file.errorString()));
            MessageBar::showSuccess(this, tr("✅ Skipped rows saved to %1").arg(QFileInfo(*target).fileName()));
        },
        [this](const QString &error) {
            MessageBar::showError(this, tr("Could not save the skipped rows: %1").arg(error));
        });
}
