// The member import page: a file chosen through the file dialog, the columns
// given their fields, every row checked in the preview, the import on its
// worker with its result, a cancel that leaves the data as it was, a file
// that cannot be read, and the skipped rows saved as CSV.

#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "database/database_helper.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "settings/import_members_page.h"
#include "settings/import_preview_model.h"
#include "settings/settings_categories.h"
#include "shell/page_stack.h"
#include "support/message_texts.h"
#include "support/seed.h"
#include "support/widget_fixture.h"

// Lets the test data carry ImportField in addColumn() and QFETCH. It has to stand at global scope,
// before the first use in a data function.
Q_DECLARE_METATYPE(ImportField)

namespace {

// The default condition "1" is true for each row and so counts the whole table. Values for a
// narrower condition are bound to its question marks.
qint64 rows(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &arguments = {})
{
    // The table name is the test's own, never user text.
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), arguments);
    // A query without a result gives -1, which matches no expected count; a 0 here would let a
    // broken query pass as an empty table.
    return query.next() ? query.value(0).toLongLong() : -1;
}

// Two good rows, one without a phone, one with a plan the gym does not sell.
const QByteArray kRegister = "Naam,Mobile,Roll No,Package,Extra\r\n"
                             "Ali Khan,03001234567,7,Basic Monthly,left early\r\n"
                             "Sara Ahmed,03011112222,,Quarterly Plan,morning\r\n"
                             "Bilal,,9,Basic Monthly,\r\n"
                             "Hamza Ali,03021113333,,Gold Plan,\r\n";

// The preview's text in column of the row from line of the file.
QString cellOf(const ImportMembersPage *page, int line, int column)
{
    const ImportPreviewModel *model = page->previewModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, ImportPreviewModel::Line).data().toInt() == line)
            return model->index(row, column).data().toString();
    }
    // A text no cell would hold, so a comparison fails and names the missing line.
    return QStringLiteral("<no row %1>").arg(line);
}

} // namespace

// Most tests start from openWithRegister(), which leaves a page with two importable rows and two
// problem rows. From there they change a column, import, cancel, read another file or save the
// skipped rows. Reading and importing run in the background and are waited for; changing a column
// and saving are checked straight after the action.
class TestImportPage final : public QObject
{
    Q_OBJECT

public:
    // Called by Qt Test before the application object exists.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void aChosenFileShowsItsMappingAndEveryRowChecked();
    void changingAColumnsFieldChecksTheRowsAgain_data();
    void changingAColumnsFieldChecksTheRowsAgain();
    void importWritesTheGoodRowsAndSaysHowMany();
    void cancellingLeavesTheDataUnchanged_data();
    void cancellingLeavesTheDataUnchanged();
    void anUnreadableFileKeepsWhatWasShown();
    void skippedRowsAreSavedAsCsv_data();
    void skippedRowsAreSavedAsCsv();
    void theHubOpensThePage();

private:
    // The page over the stack with kRegister chosen and read; nullptr when it never loaded.
    ImportMembersPage *openWithRegister();
    QString writeTemp(const QString &name, const QByteArray &bytes) const;

    std::unique_ptr<WidgetFixture> m_ui;
    // Points into the fixture's window and is not owned here.
    PageStack *m_stack = nullptr;
};

void TestImportPage::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    // A failed check in init() makes Qt Test skip the test function, so the tests can use m_stack
    // without checking it.
    QVERIFY(m_ui->openWindow({1000, 900}));
    m_stack = m_ui->add(new PageStack);
    m_stack->setRoot(new QWidget);
    DatabaseHelper::instance().database();
}

void TestImportPage::cleanup()
{
    m_stack = nullptr;
    m_ui.reset();
}

// An empty string means that the file could not be written, and callers test for that.
QString TestImportPage::writeTemp(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_ui->env().root() + QLatin1Char('/') + name;
    return writeFile(path, bytes) ? path : QString();
}

ImportMembersPage *TestImportPage::openWithRegister()
{
    const QString path = writeTemp(QStringLiteral("register.csv"), kRegister);
    if (path.isEmpty())
        return nullptr;
    // The answer is queued before the click, because the page asks the dialog while the click is
    // handled.
    m_ui->env().fileDialogs().nextFile = path;
    auto *page = new ImportMembersPage(false);
    m_stack->push(page);
    QTest::mouseClick(page->chooseButton(), Qt::LeftButton);
    // Both conditions are needed: isReading() is also false before the reading has begun, and rows
    // in the preview show that it has ended with a result.
    if (!QTest::qWaitFor([page] { return !page->isReading() && !page->preview().rows.isEmpty(); }, 5000))
        return nullptr;
    return page;
}

void TestImportPage::aChosenFileShowsItsMappingAndEveryRowChecked()
{
    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    QCOMPARE(m_ui->env().fileDialogs().titles.size(), 1);
    QCOMPARE(page->fileName(), QStringLiteral("register.csv"));

    // The headers' Roman Urdu and English names find their fields; Extra none.
    const QList<ImportField> expected{ImportField::Name, ImportField::Phone, ImportField::Roll, ImportField::Plan,
                                      ImportField::Skip};
    QCOMPARE(page->mapping(), expected);
    for (int column = 0; column < expected.size(); ++column) {
        QVERIFY(page->fieldBox(column)->isVisible());
        QCOMPARE(page->fieldBox(column)->currentText(), ImportFields::label(expected.at(column)));
    }

    QCOMPARE(page->previewModel()->rowCount(), 4);
    QCOMPARE(cellOf(page, 2, ImportPreviewModel::Check), QStringLiteral("Ready"));
    QCOMPARE(cellOf(page, 2, ImportPreviewModel::Roll), QStringLiteral("#7"));
    QCOMPARE(cellOf(page, 3, ImportPreviewModel::Check), QStringLiteral("Ready"));
    QCOMPARE(cellOf(page, 4, ImportPreviewModel::Check), QStringLiteral("no phone"));
    QCOMPARE(cellOf(page, 5, ImportPreviewModel::Check), QStringLiteral("unknown plan \"Gold Plan\""));
    // A problem row reads in red and gets no roll number: it will not be created.
    const QModelIndex problem = page->previewModel()->index(2, ImportPreviewModel::Check);
    QCOMPARE(problem.data(Qt::ForegroundRole).value<QColor>(), AppColors::error());
    QCOMPARE(cellOf(page, 4, ImportPreviewModel::Roll), QString());
    // Ali Khan and Sara Ahmed are ready; Bilal has no phone and Hamza Ali's plan is unknown. The
    // button counts only the two ready rows.
    QVERIFY(page->summaryLabel()->text().contains(QStringLiteral("2 ready to import, 2 with problems")));
    QCOMPARE(page->importButton()->text(), QStringLiteral("Import 2 Members"));
    QVERIFY(page->importButton()->isEnabled());
    // Nothing is written before Import.
    QCOMPARE(rows(QStringLiteral("members")), 0);
}

void TestImportPage::changingAColumnsFieldChecksTheRowsAgain_data()
{
    // "column" counts from 0 in the file's order, and "ready" is the number of importable rows
    // after the change. The line2 columns describe Ali Khan's row.
    QTest::addColumn<int>("column");
    QTest::addColumn<ImportField>("field");
    QTest::addColumn<int>("ready");
    QTest::addColumn<QString>("line2Check");
    QTest::addColumn<QString>("line2Name");
    QTest::addColumn<ImportField>("firstColumnField");
    QTest::addColumn<QString>("line2Roll");

    // A problem row shows no roll number.
    QTest::newRow("phone skipped") << 1 << ImportField::Skip << 0 << "no phone"
                                   << "Ali Khan" << ImportField::Name << "";
    // Giving the spare column a field changes no check, so both good rows stay ready.
    QTest::newRow("extra as notes") << 4 << ImportField::Notes << 2 << "Ready"
                                    << "Ali Khan" << ImportField::Name << "#7";
    // A field fills from one column: the name moves, the first column is skipped.
    QTest::newRow("extra takes the name") << 4 << ImportField::Name << 2 << "Ready"
                                          << "left early" << ImportField::Skip << "#7";
    // Without their numbers the rows are given the next free ones, in file order.
    QTest::newRow("roll skipped, new numbers") << 2 << ImportField::Skip << 2 << "Ready"
                                               << "Ali Khan" << ImportField::Name << "#1";
}

void TestImportPage::changingAColumnsFieldChecksTheRowsAgain()
{
    QFETCH(int, column);
    QFETCH(ImportField, field);
    QFETCH(int, ready);
    QFETCH(QString, line2Check);
    QFETCH(QString, line2Name);
    QFETCH(ImportField, firstColumnField);
    QFETCH(QString, line2Roll);

    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    QComboBox *box = page->fieldBox(column);
    // The box holds each field as an int, hence the cast for the search. No signal is emitted by
    // hand, so the page has to react to the change of index itself, and the checks below expect
    // the rows to be done by then.
    box->setCurrentIndex(box->findData(int(field)));

    QCOMPARE(page->mapping().at(column), field);
    QCOMPARE(page->mapping().at(0), firstColumnField);
    QCOMPARE(page->fieldBox(0)->currentText(), ImportFields::label(firstColumnField));
    QCOMPARE(page->preview().readyCount(), ready);
    QCOMPARE(cellOf(page, 2, ImportPreviewModel::Check), line2Check);
    QCOMPARE(cellOf(page, 2, ImportPreviewModel::Name), line2Name);
    QCOMPARE(cellOf(page, 2, ImportPreviewModel::Roll), line2Roll);
    // With the phone column skipped no row is ready, and an import of nothing must not be offered.
    QCOMPARE(page->importButton()->isEnabled(), ready > 0);
    if (field == ImportField::Notes)
        QCOMPARE(page->preview().rows.at(0).member.notes, std::optional<QString>(QStringLiteral("left early")));
}

void TestImportPage::importWritesTheGoodRowsAndSaysHowMany()
{
    // Added before the page opens, so roll number 1 is taken. With 7 used by Ali Khan, Sara Ahmed
    // is given 8 and not the free 2, and the 9 of the skipped Bilal plays no part.
    Seed::member().named("Already Here").roll(1).phone("03330000001").add();
    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    // Checked without a wait: the page must count as importing as soon as the click returns, and
    // no other file may be chosen while the worker uses this one.
    QVERIFY(page->isImporting());
    QVERIFY(!page->chooseButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isImporting(), 10000);

    QCOMPARE(page->resultLabel()->text(), QStringLiteral("2 members imported, 2 skipped"));
    QVERIFY(page->resultLabel()->isVisible());
    QVERIFY(page->saveSkippedButton()->isVisible());
    QVERIFY(page->chooseButton()->isEnabled());
    // One member from before and the two good rows.
    QCOMPARE(rows(QStringLiteral("members")), 3);
    QCOMPARE(
        rows(QStringLiteral("members"), QStringLiteral("full_name = ? AND roll_no = 7"), {QStringLiteral("Ali Khan")}),
        1);
    // The row without a roll number takes the next free one.
    QCOMPARE(rows(QStringLiteral("members"), QStringLiteral("full_name = ? AND roll_no = 8"),
                  {QStringLiteral("Sara Ahmed")}),
             1);
    // No payment without a "paid today" column.
    QCOMPARE(rows(QStringLiteral("payments")), 0);
    // An outcome exists only after a completed import; a cancelled one leaves it empty. It names a
    // backup file, which has to be on disk.
    QVERIFY(page->outcome().has_value());
    QVERIFY(QFileInfo::exists(page->outcome()->backupPath));
    QVERIFY(messageTexts(page).contains(QStringLiteral("ok: ✅ 2 members imported")));
}

void TestImportPage::cancellingLeavesTheDataUnchanged_data()
{
    // The number of rows done when the worker is held. At 1 a row has already been written, so the
    // cancel has to undo it and not just stop.
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("before the first row") << 0;
    QTest::newRow("after a row was written") << 1;
}

void TestImportPage::cancellingLeavesTheDataUnchanged()
{
    QFETCH(int, cancelAt);

    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    // With a step of 1 the worker reports after a single row, so the pause can also be met when
    // cancelAt is 1.
    page->setProgressStep(1);
    // The worker waits at cancelAt rows until the test has pressed Cancel.
    auto reached = std::make_shared<QSemaphore>();
    // The callback holds its own shares of both semaphores, so they stay alive for the worker even
    // if this function returns early on a failed check.
    auto goOn = std::make_shared<QSemaphore>();
    page->setWorkerPause([cancelAt, reached, goOn](qint64 done) {
        // The worker announces that it has arrived and then sleeps until goOn is released. Cancel
        // is thus pressed at a known row, whatever the speed of the machine.
        if (done == cancelAt) {
            reached->release();
            goOn->acquire();
        }
    });
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    // Blocks the main thread without running events, for at most ten seconds.
    QVERIFY(reached->tryAcquire(1, 10000));
    QVERIFY(page->cancelButton()->isVisible());
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    QCOMPARE(page->progressLabel()->text(), QStringLiteral("Cancelling…"));
    // Released only after Cancel was pressed and its text seen; earlier, the worker could finish
    // all rows before the cancel reached it.
    goOn->release();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isImporting(), 10000);

    // The import is all or nothing: the row written before the cancel is gone as well.
    QCOMPARE(rows(QStringLiteral("members")), 0);
    QVERIFY(!page->outcome().has_value());
    QVERIFY(!page->resultLabel()->isVisible());
    QVERIFY(messageTexts(page).contains(QStringLiteral("info: Import cancelled: no member was added.")));
    // The preview stays, ready to import again.
    QCOMPARE(page->preview().readyCount(), 2);
    QVERIFY(page->importButton()->isVisible());
    QVERIFY(page->importButton()->isEnabled());
}

void TestImportPage::anUnreadableFileKeepsWhatWasShown()
{
    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    // A zip that is no workbook.
    const QString bad = writeTemp(QStringLiteral("broken.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(64, 'x'));
    QVERIFY(!bad.isEmpty());
    m_ui->env().fileDialogs().nextFile = bad;
    // Rows from the first file are still shown, so the wait below can go by isReading() alone,
    // which the click has to set at once.
    QTest::mouseClick(page->chooseButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isReading(), 5000);

    const QStringList messages = messageTexts(page);
    // Only the start is compared, as the reason that follows comes from the reader.
    QVERIFY2(!messages.isEmpty() && messages.first().startsWith(QStringLiteral("error: Could not read broken.xlsx: ")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    // The new name and rows may replace the old ones only once a file has been read in full, so
    // the register is still shown and can be imported.
    QCOMPARE(page->fileName(), QStringLiteral("register.csv"));
    QCOMPARE(page->previewModel()->rowCount(), 4);
    QVERIFY(page->importButton()->isEnabled());
}

void TestImportPage::skippedRowsAreSavedAsCsv_data()
{
    QTest::addColumn<QString>("target"); // under the test's folder; empty: the dialog is closed
    QTest::addColumn<QString>("message");

    QTest::newRow("saved") << "skipped.csv"
                           << "ok: ✅ Skipped rows saved to skipped.csv";
    // The missing folders must not be created: the save fails and leaves no file behind.
    QTest::newRow("folder missing") << "no/such/folder/skipped.csv"
                                    << "error: Could not save the skipped rows: ";
    QTest::newRow("dialog closed") << ""
                                   << "";
}

void TestImportPage::skippedRowsAreSavedAsCsv()
{
    QFETCH(QString, target);
    QFETCH(QString, message);

    ImportMembersPage *page = openWithRegister();
    QVERIFY(page != nullptr);
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isImporting(), 10000);
    // The import leaves its own message in the bar. It is cleared so that the first message read
    // below is the one about saving; there may be no bar for the window yet.
    if (MessageBar *bar = MessageBar::forWindow(page))
        bar->clear();

    const QString path = target.isEmpty() ? QString() : m_ui->env().root() + QLatin1Char('/') + target;
    // An empty optional plays the closed dialog, which is not the same as a dialog that returns an
    // empty path.
    m_ui->env().fileDialogs().nextSavePath = target.isEmpty() ? std::nullopt : std::optional<QString>(path);
    QTest::mouseClick(page->saveSkippedButton(), Qt::LeftButton);

    const QStringList messages = messageTexts(page);
    if (message.isEmpty()) {
        // Closing the dialog is the user's choice and no failure, so it brings no message.
        QVERIFY(messages.isEmpty());
        return;
    }
    QVERIFY2(!messages.isEmpty() && messages.first().startsWith(message), qPrintable(messages.join(QLatin1Char('\n'))));
    if (!message.startsWith(QStringLiteral("ok: "))) {
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    const QString csv = QString::fromUtf8(readFile(path));
    // The file's own columns keep their names and order, with the line number in front and the
    // reason at the end, so the rows can be found and corrected in the source.
    QVERIFY2(csv.contains(QStringLiteral("Row,Naam,Mobile,Roll No,Package,Extra,Why skipped")), qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral("4,Bilal,,9,Basic Monthly,,no phone")), qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral("Gold Plan")), qPrintable(csv));
    // Rows that were imported must be absent; otherwise importing the corrected file would meet
    // them a second time.
    QVERIFY(!csv.contains(QStringLiteral("Ali Khan")));
}

void TestImportPage::theHubOpensThePage()
{
    auto *page = SettingsCategories::createPage(SettingsCategories::ImportMembers, true);
    QVERIFY(qobject_cast<ImportMembersPage *>(page) != nullptr);
    // The hub's second argument has to reach the page as its embedded state.
    QVERIFY(page->isEmbedded());
    QCOMPARE(SettingsCategories::at(SettingsCategories::ImportMembers).wideTitle, QStringLiteral("Import Members…"));
    // The page was created without a parent and never placed on a stack, so the test has to delete
    // it.
    delete page;
}

// As the class with Q_OBJECT is defined in this source file, its moc output is included after it.
QTEST_MAIN(TestImportPage)
#include "tst_import_page.moc"
