// The files as real programs read them: each export, as CSV and as a
// workbook, opened by LibreOffice Calc (headless, converted back to CSV so
// the cells can be compared), and the database and a backup copy checked by
// the sqlite3 command. Skipped, saying why, when a program is not installed;
// scripts/check-clients installs them and sets TRAVIK_REQUIRE_CLIENTS, which
// turns a missing program into a failure.

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "database/database_helper.h"
#include "export/export_job.h"
#include "export/export_service.h"
#include "support/export_test_data.h"
#include "support/test_env.h"

using namespace ExportTestData;

namespace {

struct Field
{
    QString text;
    bool quoted = false;
};
using Table = QList<QList<Field>>;

// RFC 4180, with either line end.
Table parseCsv(const QString &text)
{
    Table rows(1);
    Field field;
    bool inQuotes = false;
    bool fieldStarted = false;
    const auto endField = [&] {
        rows.last().append(field);
        field = Field{};
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field.text += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            inQuotes = true;
            field.quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endField();
            rows.append(QList<Field>());
        } else {
            field.text += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !rows.last().isEmpty())
        endField();
    if (rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

Table readCsv(const QString &path)
{
    return parseCsv(QString::fromUtf8(readFile(path)));
}

QString program(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

bool required()
{
    return !qEnvironmentVariableIsEmpty("TRAVIK_REQUIRE_CLIENTS");
}

// What a text cell of the CSV reads as once a spreadsheet has it: the
// leading "'" that keeps a formula from running is not part of the text.
QString withoutFormulaGuard(const QString &text)
{
    return text.startsWith(u'\'') ? text.mid(1) : text;
}

// A date or time as Calc writes it in American English, back in the form
// the database stores it.
QString asStored(const QString &header, const QString &shown)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (header.startsWith(u"Check"))
        return english.toTime(shown, QStringLiteral("hh:mm:ss AP")).toString(QStringLiteral("HH:mm"));
    if (header == u"Registered On")
        return english.toDateTime(shown, QStringLiteral("MM/dd/yyyy HH:mm:ss"))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return english.toDate(shown, QStringLiteral("MM/dd/yyyy")).toString(QStringLiteral("yyyy-MM-dd"));
}

const QString kNote =
    QStringLiteral("Knee injury, light weights only.\nSays \"no cardio\" 🏃‍♂️, پانی زیادہ");
const QString kFormula = QStringLiteral("=HYPERLINK(\"http://example.com\",\"Click\")");

} // namespace

class TestClientFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_env.reset(); }

    void calcReadsEveryExport_data();
    void calcReadsEveryExport();
    void sqlite3FindsTheDatabaseAndItsBackupSound();

private:
    // Runs soffice with arguments; the converted files land in outFolder.
    void convert(const QStringList &files, const QString &infilter, const QString &outFolder);
    bool needs(const QString &name);

    std::unique_ptr<TestEnv> m_env;
};

void TestClientFiles::init()
{
    m_env = std::make_unique<TestEnv>();
    const qint64 ali = addMember(7, QStringLiteral("Ali Raza, Jr."),
                                 {{QStringLiteral("cnic"), QStringLiteral("35202-1234567-1")},
                                  {QStringLiteral("joining_fee"), 1000.0},
                                  {QStringLiteral("notes"), kNote}});
    const qint64 sara = addMember(12, QStringLiteral("سارہ \"Sara\" خان 💪"),
                                  {{QStringLiteral("phone"), QStringLiteral("+92 300 1234567")},
                                   {QStringLiteral("monthly_fee"), 1234567.0},
                                   {QStringLiteral("notes"), kFormula}});
    addPayment(ali, QStringLiteral("2025-01-10"), QStringLiteral("joining"), 1000.0, 0, kNote);
    addPayment(sara, QStringLiteral("2025-02-10"), QStringLiteral("monthly"), 2500.0, 1, QStringLiteral("-1 month"));
    addVisit(ali, QStringLiteral("2025-03-05"), QStringLiteral("07:30"), QStringLiteral("09:00"));
    addVisit(sara, QStringLiteral("2025-03-04"), QStringLiteral("18:00"), {});
}

bool TestClientFiles::needs(const QString &name)
{
    if (!program(name).isEmpty())
        return true;
    const QString why =
        QStringLiteral("%1 is not installed (scripts/check-clients installs it and runs this check)").arg(name);
    if (required())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
    return false;
}

void TestClientFiles::convert(const QStringList &files, const QString &infilter, const QString &outFolder)
{
    // A profile of its own, so that nothing of the user's (or of another
    // test's) LibreOffice is in the way.
    const QString profile = QUrl::fromLocalFile(QDir(m_env->root()).filePath(QStringLiteral("lo_profile"))).toString();
    // Text cells in quotes, numbers as they are stored (not as shown), dates
    // in the American form whatever the machine's language.
    QStringList arguments{
        QStringLiteral("-env:UserInstallation=") + profile,
        QStringLiteral("--headless"),
        QStringLiteral("--convert-to"),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,false,false,false"),
        QStringLiteral("--outdir"),
        outFolder};
    if (!infilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + infilter;
    arguments << files;
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(program(QStringLiteral("soffice")), arguments);
    QVERIFY(soffice.waitForFinished(180'000));
    QVERIFY2(soffice.exitCode() == 0, soffice.readAll().constData());
}

void TestClientFiles::calcReadsEveryExport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("codeColumns");  // text that looks like a number
    QTest::addColumn<QStringList>("moneyColumns"); // numbers
    QTest::newRow("members") << int(ExportKind::Members) << QStringList{"Roll No", "Phone", "CNIC"}
                             << QStringList{"Joining Fee", "Monthly Fee"};
    QTest::newRow("fees") << int(ExportKind::Fees) << QStringList{"Roll No", "Phone"}
                          << QStringList{"Amount (PKR)", "Months Paid"};
    QTest::newRow("attendance") << int(ExportKind::Attendance) << QStringList{"Roll No", "Phone"} << QStringList{};
}

// The CSV, read with every column as text, gives back every field whole;
// the workbook gives the same values with codes as text and money as
// numbers, and no formula anywhere.
void TestClientFiles::calcReadsEveryExport()
{
    QFETCH(int, kind);
    QFETCH(QStringList, codeColumns);
    QFETCH(QStringList, moneyColumns);
    if (!needs(QStringLiteral("soffice")))
        return;

    ExportJob job;
    QString error;
    const QString csv = runJob(job, ExportKind(kind), ExportFormat::Csv, &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    const QString xlsx = runJob(job, ExportKind(kind), ExportFormat::Xlsx, &error);
    QVERIFY2(!xlsx.isEmpty(), qPrintable(error));

    const QString csvOut = QDir(m_env->root()).filePath(QStringLiteral("from_csv"));
    const QString xlsxOut = QDir(m_env->root()).filePath(QStringLiteral("from_xlsx"));
    // Comma, double quote, UTF-8, from line 1, every column text.
    QStringList textColumns;
    for (int column = 1; column <= 12; ++column)
        textColumns << QStringLiteral("%1/2").arg(column);
    convert({csv}, QStringLiteral("CSV:44,34,76,1,") + textColumns.join(u'/'), csvOut);
    convert({xlsx}, {}, xlsxOut);

    const Table written = readCsv(csv);
    const Table fromCsv = readCsv(QDir(csvOut).filePath(QFileInfo(csv).fileName()));
    const Table fromXlsx = readCsv(QDir(xlsxOut).filePath(QFileInfo(csv).fileName()));
    QCOMPARE(written.size(), 3);
    QCOMPARE(fromCsv.size(), written.size());
    QCOMPARE(fromXlsx.size(), written.size());
    const QList<Field> &headers = written.first();
    bool sawNoteOrFormula = false;
    for (qsizetype row = 0; row < written.size(); ++row) {
        QCOMPARE(fromCsv.at(row).size(), headers.size());
        QCOMPARE(fromXlsx.at(row).size(), headers.size());
        for (qsizetype column = 0; column < headers.size(); ++column) {
            const QString header = headers.at(column).text;
            const QString where = QStringLiteral("row %1, %2").arg(row).arg(header);
            const QString expected = written.at(row).at(column).text;
            QCOMPARE(fromCsv.at(row).at(column).text, expected);

            const Field cell = fromXlsx.at(row).at(column);
            if (row == 0 || expected.isEmpty()) {
                QCOMPARE(cell.text, expected);
            } else if (moneyColumns.contains(header)) {
                QVERIFY2(!cell.quoted, qPrintable(where + QStringLiteral(" is not a number: ") + cell.text));
                QCOMPARE(cell.text.toDouble(), expected.toDouble());
            } else if (header.contains(u"Date") || header == u"Registered On" || header.startsWith(u"Check")) {
                QVERIFY2(!cell.quoted, qPrintable(where + QStringLiteral(" is not a date: ") + cell.text));
                QCOMPARE(asStored(header, cell.text), expected);
            } else {
                QVERIFY2(cell.quoted, qPrintable(where + QStringLiteral(" is not text: ") + cell.text));
                QCOMPARE(cell.text, withoutFormulaGuard(expected));
                if (codeColumns.contains(header))
                    QCOMPARE(cell.text, expected);
                sawNoteOrFormula |= cell.text == kNote || cell.text == kFormula;
            }
        }
    }
    QVERIFY(sawNoteOrFormula || ExportKind(kind) == ExportKind::Attendance);
}

void TestClientFiles::sqlite3FindsTheDatabaseAndItsBackupSound()
{
    if (!needs(QStringLiteral("sqlite3")))
        return;
    const QString backup = ExportService::instance().backupDatabase();
    QVERIFY(QFileInfo(backup).isFile());
    for (const QString &file : {m_env->dbPath(), backup}) {
        QProcess sqlite3;
        sqlite3.start(program(QStringLiteral("sqlite3")),
                      {QStringLiteral("-readonly"), file, QStringLiteral("PRAGMA integrity_check")});
        QVERIFY(sqlite3.waitForFinished(60'000));
        QCOMPARE(sqlite3.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(sqlite3.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    }
}

QTEST_GUILESS_MAIN(TestClientFiles)
#include "tst_client_files.moc"
