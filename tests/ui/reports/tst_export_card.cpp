/*
 * Drives an ExportCard with mouse clicks and checks what an export leaves behind: the request at
 * the fake share facility, the files in the temporary folder, the enabled buttons and the message
 * bar. A new window and card are built before each test and each data row, so the tests can expect
 * exact counts. Exports finish through the event loop, so a test sets its data, format and
 * listeners first, then clicks, then waits for the share request, the bar or the cancelled signal
 * before it looks at the results.
 */
#include "reports/export_card.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "export/export_job.h"
#include "kit/chip.h"
#include "kit/message_bar.h"
#include "support/export_test_data.h"
#include "support/widget_fixture.h"

using namespace ExportTestData;

namespace {

// Object names for findChild(). Their order counts too, because enabledButtons() and idle() are
// compared as ordered lists.
const QStringList kRowButtons{QStringLiteral("exportMembers"), QStringLiteral("exportFees"),
                              QStringLiteral("exportAttendance")};

} // namespace

class TestExportCard final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, so what must be set ahead of
    // that belongs here.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init()
    {
        m_ui = std::make_unique<WidgetFixture>();
        QVERIFY(m_ui->openWindow({420, 600}));
        m_card = m_ui->add(new ExportCard);
    }
    void cleanup()
    {
        m_card = nullptr;
        m_ui.reset();
    }

    void sharesTheFileInTheChosenFormat_data();
    void sharesTheFileInTheChosenFormat();
    void oneExportAtATimeWithProgress();
    void failureShowsARedBar_data();
    void failureShowsARedBar();
    void cancelGoesBackToIdle();
    void overlongNotesAreToldOnlyForExcel_data();
    void overlongNotesAreToldOnlyForExcel();

private:
    QPushButton *button(const QString &name) const { return m_card->findChild<QPushButton *>(name); }
    // Found by type, not by name. The job has to be a child of the card before the first export,
    // since tests connect to it ahead of the click.
    ExportJob *job() const { return m_card->findChild<ExportJob *>(); }
    // Lists the three rows first and then the two chips, so one comparison covers the whole card:
    // an empty list means busy, the same list as idle() means ready.
    QStringList enabledButtons() const
    {
        QStringList enabled;
        for (const QString &name : kRowButtons) {
            if (button(name)->isEnabled())
                enabled.append(name);
        }
        for (const char *chip : {"formatCsv", "formatExcel"}) {
            if (m_card->findChild<Chip *>(QLatin1String(chip))->isEnabled())
                enabled.append(QLatin1String(chip));
        }
        return enabled;
    }
    QStringList idle() const { return kRowButtons + QStringList{"formatCsv", "formatExcel"}; }
    FakeShareFacility &share() const { return m_ui->env().shareFacility(); }
    // Counts folders as well as files, so a working folder left behind by an export would show up
    // too.
    QStringList tempFiles() const
    {
        return QDir(m_ui->env().tempFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Asked again at each use, as the bar may be null until there is something to tell; callers
    // test for null first.
    MessageBar *bar() const { return MessageBar::forWindow(m_card); }

    std::unique_ptr<WidgetFixture> m_ui;
    // Not owned: it points at the card given to the fixture's window, so cleanup() clears it
    // together with the fixture.
    ExportCard *m_card = nullptr;
};

// The expected names hold a fixed day, so these rows pass only while the card dates its files
// 2025-03-05.
void TestExportCard::sharesTheFileInTheChosenFormat_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("members csv") << "exportMembers" << false << "members_2025-03-05.csv";
    QTest::newRow("fees csv") << "exportFees" << false << "fees_all_2025-03-05.csv";
    QTest::newRow("attendance csv") << "exportAttendance" << false << "attendance_2025-03-05.csv";
    QTest::newRow("members excel") << "exportMembers" << true << "members_2025-03-05.xlsx";
    QTest::newRow("attendance excel") << "exportAttendance" << true << "attendance_2025-03-05.xlsx";
}

void TestExportCard::sharesTheFileInTheChosenFormat()
{
    QFETCH(QString, row);
    QFETCH(bool, excel);
    QFETCH(QString, fileName);

    addMember(1, QStringLiteral("Ali"));
    // CSV is the format without a choice, so the CSV rows click no chip and check this default as
    // well.
    QCOMPARE(m_card->format(), ExportFormat::Csv);
    if (excel)
        QTest::mouseClick(m_card->findChild<Chip *>(QStringLiteral("formatExcel")), Qt::LeftButton);
    QCOMPARE(m_card->format(), excel ? ExportFormat::Xlsx : ExportFormat::Csv);

    QTest::mouseClick(button(row), Qt::LeftButton);
    // The request is the sign that the file is written; the event loop runs while this waits.
    QTRY_COMPARE_WITH_TIMEOUT(share().requests.size(), 1, 30'000);
    const FakeShareFacility::Request request = share().requests.first();
    QCOMPARE(request.paths.size(), 1);
    QCOMPARE(QFileInfo(request.paths.first()).fileName(), fileName);
    QVERIFY(QFileInfo(request.paths.first()).isFile());
    QCOMPARE(request.text, QStringLiteral("Travik Export: ") + fileName);
    QCOMPARE(enabledButtons(), idle());
    QVERIFY(!m_card->findChild<QWidget *>(QStringLiteral("exportProgress"))->isVisible());
    // A plain success stays quiet: the bar was either never made or is not showing.
    QVERIFY(bar() == nullptr || !bar()->isShowing());
}

// While one export runs every button and the format choice wait, a line says
// why, and the row shows the rows written; afterwards all is as before.
void TestExportCard::oneExportAtATimeWithProgress()
{
    // 400 times 500 visits give the 200,000 rows that the captions below count up to.
    addManyVisits(400, 500);
    QStringList captions;
    // Slots run in the order they were connected, so a card that connected its own when built has
    // already set the label read here. A report of 0 rows is left out.
    connect(job(), &ExportJob::progress, this, [&](qint64 rows) {
        if (rows > 0)
            captions.append(m_card->findChild<QLabel *>(QStringLiteral("exportProgressText"))->text());
    });

    QTest::mouseClick(button(QStringLiteral("exportAttendance")), Qt::LeftButton);
    // Checked with no wait after the click: the card must count as busy at once, not when the
    // first rows arrive.
    QVERIFY(m_card->isExporting());
    QCOMPARE(enabledButtons(), QStringList());
    auto *progress = m_card->findChild<QWidget *>(QStringLiteral("exportProgress"));
    QVERIFY(progress->isVisible());
    QVERIFY(progress->y() > button(QStringLiteral("exportAttendance"))->y());
    QVERIFY(m_card->findChild<QLabel *>(QStringLiteral("exportOneAtATime"))->isVisible());
    QVERIFY(!button(QStringLiteral("exportMembers"))->toolTip().isEmpty());
    auto *cancel = m_card->findChild<QToolButton *>(QStringLiteral("cancelExport"));
    QVERIFY(!cancel->toolTip().isEmpty());
    QVERIFY(!cancel->accessibleName().isEmpty());

    // A click on a waiting row starts nothing.
    QTest::mouseClick(button(QStringLiteral("exportMembers")), Qt::LeftButton);
    // A direct call gets past the disabled button, so the card itself has to refuse a second
    // export.
    m_card->startExport(ExportKind::Fees);

    QTRY_COMPARE_WITH_TIMEOUT(share().requests.size(), 1, 60'000);
    QCOMPARE(QFileInfo(share().requests.first().paths.first()).fileName(), QStringLiteral("attendance_2025-03-05.csv"));
    QVERIFY(!captions.isEmpty());
    const QRegularExpression counted(QStringLiteral("^[0-9,]+ of 200,000 rows$"));
    for (const QString &caption : std::as_const(captions))
        QVERIFY2(counted.match(caption).hasMatch(), qPrintable(caption));
    // The last report must carry the full count, not stop at the last round step before it.
    QCOMPARE(captions.last(), QStringLiteral("200,000 of 200,000 rows"));
    QCOMPARE(enabledButtons(), idle());
    QVERIFY(!progress->isVisible());
    QVERIFY(button(QStringLiteral("exportMembers"))->toolTip().isEmpty());
    // Gives a second export that was wrongly queued time to reach the share facility before the
    // count is checked again.
    QTest::qWait(50);
    QCOMPARE(share().requests.size(), 1);
    QCOMPARE(tempFiles(), QStringList{QStringLiteral("attendance_2025-03-05.csv")});
}

void TestExportCard::failureShowsARedBar_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<QString>("message");
    // The messages are compared as beginnings, so further detail may follow them in the bar.
    QTest::newRow("temporary folder unusable (csv)")
        << "folder" << false << "Export failed: The temporary folder could not be found";
    QTest::newRow("temporary folder unusable (excel)")
        << "folder" << true << "Export failed: The temporary folder could not be found";
    QTest::newRow("share refused") << "share" << false << "Sharing needs a newer Windows";
}

// A failed export says so in red and leaves the card ready for another try;
// a refused share keeps the file it could not hand on.
void TestExportCard::failureShowsARedBar()
{
    QFETCH(QString, breakage);
    QFETCH(bool, excel);
    QFETCH(QString, message);

    addMember(1, QStringLiteral("Ali"));
    // TMPDIR, which Qt reads for the temporary path on Unix, is pointed at a plain file, so no
    // export file can be created beneath it.
    if (breakage == u"folder") {
        const QString notAFolder = QDir(m_ui->env().root()).filePath(QStringLiteral("not_a_folder"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
    } else {
        share().failWith = QStringLiteral("Sharing needs a newer Windows");
    }
    m_card->setFormat(excel ? ExportFormat::Xlsx : ExportFormat::Csv);

    QTest::mouseClick(button(QStringLiteral("exportMembers")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar() != nullptr && bar()->isShowing(), 30'000);
    QCOMPARE(bar()->currentKind(), MessageBar::Kind::Error);
    QVERIFY2(bar()->currentText().startsWith(message), qPrintable(bar()->currentText()));
    QCOMPARE(enabledButtons(), idle());
    // Only the refused share comes after a finished file, so only there one remains.
    QCOMPARE(tempFiles(), breakage == u"share" ? QStringList{QStringLiteral("members_2025-03-05.csv")} : QStringList());
    if (breakage == u"folder")
        QCOMPARE(share().requests.size(), 0);
}

void TestExportCard::cancelGoesBackToIdle()
{
    addManyVisits(400, 500);
    auto *cancel = m_card->findChild<QToolButton *>(QStringLiteral("cancelExport"));
    // Cancels from inside a progress report, so rows are already being written. The enabled check
    // keeps later reports from clicking a button that is already disabled.
    connect(job(), &ExportJob::progress, this, [cancel](qint64 rows) {
        if (rows > 0 && cancel->isEnabled())
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QSignalSpy cancelled(job(), &ExportJob::cancelled);
    m_card->setFormat(ExportFormat::Xlsx);
    QTest::mouseClick(button(QStringLiteral("exportAttendance")), Qt::LeftButton);
    // wait() counts only signals sent after it starts, so the cancelling must finish through the
    // event loop and not within the click.
    QVERIFY(cancelled.wait(60'000));
    QCOMPARE(enabledButtons(), idle());
    QVERIFY(!m_card->isExporting());
    QTRY_VERIFY(bar() != nullptr && bar()->isShowing());
    QCOMPARE(bar()->currentKind(), MessageBar::Kind::Info);
    QCOMPARE(bar()->currentText(), QStringLiteral("Export cancelled"));
    QCOMPARE(share().requests.size(), 0);
    // The partly written workbook must be gone as well.
    QCOMPARE(tempFiles(), QStringList());
}

// The tests defined further down still run, because moc takes the slots from the class
// declaration.
QTEST_MAIN(TestExportCard)
#include "tst_export_card.moc"

void TestExportCard::overlongNotesAreToldOnlyForExcel_data()
{
    QTest::addColumn<bool>("excel");
    QTest::addColumn<int>("longNotes");
    QTest::addColumn<QString>("message");

    QTest::newRow("excel, one") << true << 1 << "1 note was shortened to fit Excel";
    QTest::newRow("excel, two") << true << 2 << "2 notes were shortened to fit Excel";
    // An empty message stands for no bar at all.
    QTest::newRow("excel, none") << true << 0 << "";
    QTest::newRow("csv keeps them whole") << false << 2 << "";
}

void TestExportCard::overlongNotesAreToldOnlyForExcel()
{
    QFETCH(bool, excel);
    QFETCH(int, longNotes);
    QFETCH(QString, message);

    // 6 + 40,000 + 4 = 40,010 characters, above the 32,767 an Excel cell can hold. The distinct
    // ends make a cut visible.
    const QString note = QStringLiteral("start ") + QString(40000, u'n') + QStringLiteral(" end");
    // With longNotes 2, members 1 and 2 get the long note and member 3 the short one.
    for (int roll = 1; roll <= 3; ++roll)
        addMember(roll, QStringLiteral("Member %1").arg(roll),
                  {{QStringLiteral("notes"), roll <= longNotes ? note : QStringLiteral("short")}});
    m_card->setFormat(excel ? ExportFormat::Xlsx : ExportFormat::Csv);

    QTest::mouseClick(button(QStringLiteral("exportMembers")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(share().requests.size(), 1, 30'000);
    if (message.isEmpty()) {
        QVERIFY(bar() == nullptr || !bar()->isShowing());
    } else {
        QVERIFY(bar() != nullptr && bar()->isShowing());
        QCOMPARE(bar()->currentKind(), MessageBar::Kind::Info);
        QCOMPARE(bar()->currentText(), message);
    }
    // Searches for the whole note, so one that lost its " end" would not be counted. A workbook is
    // zipped and cannot be searched as text like this.
    if (!excel) {
        QFile csv(share().requests.first().paths.first());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()).count(note), longNotes);
    }
}
