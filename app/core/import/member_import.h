#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "import/import_fields.h"
#include "import/import_table.h"
#include "members/member.h"

// What the gym already holds that an import must respect.
struct ImportGym
{
    struct Plan
    {
        QString name;
        int months = 1;
        double price = 0;
    };
    QHash<QString, Plan> plans; // by lower-case name
    // Given to a row that names no plan: the first active plan.
    QString defaultPlan;
    QSet<int> rolls;
    QSet<QString> phones;
    QDate today;

    // Reads the plans, rolls and phones; today comes from the Clock.
    static ImportGym read(const QSqlDatabase &db);
};

// One data row of the file, checked: the member it will create, or why not.
struct ImportRow
{
    int line = 0; // the row's number in the file, the header being 1
    QList<ImportCell> cells;
    Member member;
    bool rollGiven = false;
    bool paidToday = false;
    QStringList problems;

    bool ok() const { return problems.isEmpty(); }
};

struct ImportPreview
{
    QList<QString> headers;
    QList<ImportField> mapping; // one field per column
    QList<ImportRow> rows;      // every data row that is not blank

    int readyCount() const;
    int problemCount() const;
    // "Column "Mobile" -> Phone" lines, for the command line and the log.
    QStringList mappingLines() const;
};

// The result of a run.
struct ImportOutcome
{
    int imported = 0;
    int paymentsBooked = 0;
    QList<ImportRow> skipped;
    QString backupPath;
    bool cancelled = false;
};

namespace MemberImport {

// The mapping the header row suggests.
QList<ImportField> suggestMapping(const ImportTable &table);

// Checks every data row against the gym: a name and a phone, a known plan,
// readable dates, fees and roll number, a roll number not taken (in the gym
// or by an earlier row), a phone not used twice. Rows with a free roll
// number keep it; the others get the next free numbers above the highest in
// use, in file order.
ImportPreview check(const ImportTable &table, const QList<ImportField> &mapping, const ImportGym &gym);

// Rows written so far of rows to write; false stops the import.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Copies the database (through SQLite, beside it) and then, on a read-write
// connection of its own, checks the rows again against the data as it is
// and writes every good one in one transaction: all of them or, cancelled or
// failed, none. Books a cash payment of the monthly fee dated today only for
// rows marked paid today. Throws TravikError; the data is then unchanged.
// May run on any thread.
ImportOutcome run(const QString &databasePath, const ImportTable &table, const QList<ImportField> &mapping,
                  const Progress &progress = {});

// "travik_before_import_" + the local time with "-" for ":" + ".db".
QString backupName(const QDateTime &moment);

// The skipped rows as CSV text: the header row, then each row's cells and
// one more column with its reasons.
QByteArray skippedCsv(const ImportPreview &preview, const QList<ImportRow> &skipped);

} // namespace MemberImport
