/*
 * Supplies the SQL text and default rows that Migration runs; nothing here opens or changes a
 * database itself. CREATE statements carry IF NOT EXISTS and can be repeated, while SQLite has no
 * such form for ADD COLUMN, so the column lists are run with failures ignored. Repairs and the
 * check that decides whether they are needed share their conditions through constants, so that the
 * two agree on which rows count. Receipt numbers depend on both the counters row and the highest
 * number stored in payments, and each statement that hands one out takes the larger of the two.
 */
#include "database/schema.h"

#include <iterator>

namespace Schema {

// The columns are those of the current version, so a new file skips the column upgrades. On a
// table that already exists, IF NOT EXISTS leaves the columns as they are, which is why adopting
// an unversioned file follows this with the ALTER lists. A new column therefore has to go both
// here and into one of those lists.
QStringList createTables()
{
    // receipt_no is nullable because an adjustment row gets no number. UNIQUE(member_id, date)
    // holds attendance to one row per member and date.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS members ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "uuid TEXT NOT NULL UNIQUE, "
                       "roll_no INTEGER NOT NULL DEFAULT 0, "
                       "full_name TEXT NOT NULL, "
                       "phone TEXT NOT NULL, "
                       "cnic TEXT, "
                       "emergency_contact TEXT, "
                       "photo_path TEXT, "
                       "plan TEXT NOT NULL, "
                       "joining_fee REAL NOT NULL DEFAULT 0, "
                       "monthly_fee REAL NOT NULL, "
                       "join_date TEXT NOT NULL, "
                       "expiry_date TEXT NOT NULL, "
                       "status TEXT NOT NULL DEFAULT 'active', "
                       "notification_dismissed INTEGER NOT NULL DEFAULT 0, "
                       "fee_reminded INTEGER NOT NULL DEFAULT 0, "
                       "notes TEXT, "
                       "created_at TEXT NOT NULL, "
                       "updated_at TEXT NOT NULL, "
                       "frozen_from TEXT, "
                       "frozen_until TEXT, "
                       "freeze_reason TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS attendance ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "member_id INTEGER NOT NULL, "
                       "date TEXT NOT NULL, "
                       "checked_in_at TEXT, "
                       "checked_out_at TEXT, "
                       "UNIQUE(member_id, date), "
                       "FOREIGN KEY (member_id) REFERENCES members(id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS payments ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "member_id INTEGER NOT NULL, "
                       "amount REAL NOT NULL, "
                       "payment_type TEXT NOT NULL DEFAULT 'monthly', "
                       "payment_method TEXT NOT NULL, "
                       "payment_date TEXT NOT NULL, "
                       "months_paid INTEGER DEFAULT 1, "
                       "notes TEXT, "
                       "receipt_sent INTEGER DEFAULT 0, "
                       "created_at TEXT NOT NULL, "
                       "receipt_no INTEGER, "
                       "voids_receipt_no INTEGER, "
                       "void_reason TEXT, "
                       "FOREIGN KEY (member_id) REFERENCES members(id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS plans ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL, "
                       "duration_months INTEGER NOT NULL, "
                       "joining_fee REAL NOT NULL DEFAULT 0, "
                       "price REAL NOT NULL, "
                       "description TEXT, "
                       "is_active INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                       "key TEXT PRIMARY KEY, "
                       "value TEXT NOT NULL)"),
    };
}

// Run by repair, not when a schema is created, so a new file gets this table from its first
// repair. repairsDone tests for it by name.
QString createExpensesTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS expenses ("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "title TEXT NOT NULL, "
                          "amount REAL NOT NULL, "
                          "date TEXT NOT NULL, "
                          "category TEXT NOT NULL, "
                          "notes TEXT)");
}

// Run on creation, on upgrade and again by repair when either table is gone; an existing counter
// keeps its value. The primary key on counters.name is what INSERT OR IGNORE and ON CONFLICT
// (name) in the receipt statements rely on.
QStringList createVersion3Tables()
{
    return {
        // No foreign key: the log outlives the members it names.
        QStringLiteral("CREATE TABLE IF NOT EXISTS activity_log ("
                       "id INTEGER PRIMARY KEY, "
                       "at TEXT NOT NULL, "
                       "action TEXT NOT NULL, "
                       "member_id INTEGER, "
                       "record_id INTEGER, "
                       "detail TEXT NOT NULL)"),
        // Numbers that only grow, kept apart from the rows they number so
        // that deleting the newest row does not hand its number out again.
        QStringLiteral("CREATE TABLE IF NOT EXISTS counters ("
                       "name TEXT PRIMARY KEY, "
                       "value INTEGER NOT NULL)"),
    };
}

// repairsDone repeats these names and their count by hand. An index added only here would not
// reach a file that already passes that check. Unique indexes in SQLite accept any number of
// NULLs, so payments without a receipt number do not collide, but two equal numbers make the
// statement fail and roll the whole repair back.
QStringList createIndexes()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_roll_no ON members(roll_no)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_members_status ON members(status)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_member_id ON payments(member_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_payment_date ON payments(payment_date)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_attendance_date ON attendance(date)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_payments_receipt_no ON payments(receipt_no)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_activity_log_at ON activity_log(at)"),
        // One void a receipt, and the lookup of a row's void.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_payments_voids_receipt_no ON payments(voids_receipt_no) "
                       "WHERE voids_receipt_no IS NOT NULL"),
    };
}

namespace {
// One index as data, from which both its CREATE statement and its entry in repairsDone are built.
struct LookupIndex
{
    // Placed between single quotes by lookupIndexNames without escaping, so it must not contain
    // one.
    const char *name;
    // Everything after ON: the table, its columns or expression, and the WHERE clause of a partial
    // index.
    const char *on;
};
// Due and expiring members (fee collection, dashboard, the sweep's
// candidates), a member's latest payment, the members who joined in a month
// (the same expression as the reports' count), and joining payments.
constexpr LookupIndex kLookupIndexes[] = {
    {"idx_members_expiry_date", "members(expiry_date)"},
    {"idx_members_status_expiry", "members(status, expiry_date)"},
    {"idx_payments_member_date", "payments(member_id, payment_date)"},
    {"idx_members_join_month", "members(strftime('%Y-%m', join_date))"},
    // The opening's check for members lacking their joining payment reads
    // these instead of every payment.
    {"idx_payments_joining", "payments(member_id) WHERE payment_type = 'joining'"},
};
} // namespace

// Existing indexes are recognised by name alone, here and in repairsDone. Changing what an entry
// covers while keeping its name leaves the old index in place on files that have it; a new name
// gets the new one built.
QStringList lookupIndexes()
{
    QStringList statements;
    // Both markers are filled in one call, so the percent signs in '%Y-%m' reach SQLite unchanged.
    // The first entry gives "CREATE INDEX IF NOT EXISTS idx_members_expiry_date ON
    // members(expiry_date)".
    for (const LookupIndex &index : kLookupIndexes)
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                              .arg(QLatin1String(index.name), QLatin1String(index.on)));
    return statements;
}

// Each row is name, months, joining fee, price: the quarterly plan lasts 3 months, with a joining
// fee of 500 and a price of 6500. Plan names are not unique in the table, so inserting these twice
// would double them; Migration does it only for a new schema or an empty plans table.
QList<DefaultPlan> defaultPlans()
{
    return {
        {QStringLiteral("Basic Monthly"), 1, 1000.0, 2500.0},
        {QStringLiteral("Quarterly Plan"), 3, 500.0, 6500.0},
        {QStringLiteral("Yearly Premium"), 12, 0.0, 24000.0},
    };
}

// Returns the text with its {placeholders} unfilled. When the receipt text changes, files holding
// the old default are recognised only by comparing with previousReceiptTemplate.
QString defaultTemplate(const QString &key)
{
    if (key == QLatin1String("welcome_message_template"))
        return QStringLiteral("💪 Welcome to {gym}!\n\nHi {name}, you're officially a member!\n\n"
                              "🔢 Your Roll No: *{roll_no}*\n📋 Plan: {plan}\n"
                              "💰 Joining Fee Paid: Rs {joining_fee}\n📅 Monthly Fee: Rs {monthly_fee}\n"
                              "⏰ Valid Until: {expiry}\n\nFrom next month, just pay Rs {monthly_fee} to renew.\n\n"
                              "To check or renew, use Roll No: {roll_no}\nQuestions? WhatsApp us anytime! 💪");
    if (key == QLatin1String("fee_reminder_template"))
        return QStringLiteral("⚠️ Fee Reminder — {gym}\n\nHi {name} (Roll No: {roll_no}),\n\n"
                              "Your membership expires in *{days} day(s)*.\nMonthly Fee: Rs {amount}\n\n"
                              "Please renew to continue training!\nContact: {gym}");
    // Differs from previousReceiptTemplate only by the line with {receipt_no}.
    if (key == QLatin1String("receipt_template"))
        return QStringLiteral("✅ Payment Received — {gym}\n\nReceipt: {receipt_no}\n"
                              "Member: {name} (Roll No: {roll_no})\n"
                              "Amount: Rs {amount}\nType: {type}\nMethod: {method}\nDate: {date}\n"
                              "Valid Until: {expiry}\n\nThank you! 💪 — {gym}");
    if (key == QLatin1String("expiry_warning_template"))
        return QStringLiteral("🔴 Expired — {gym}\n\nHi {name} (Roll No: {roll_no}),\n"
                              "Your membership has expired today.\nRenew now: Rs {amount}\n— {gym}");
    if (key == QLatin1String("inactive_motivation_template"))
        return QStringLiteral("💪 We Miss You at {gym}!\n\nHi {name}, it's been a while since we saw you!\n\n"
                              "🏋️ Your fitness journey doesn't end here.\n"
                              "Every champion takes breaks — but the real ones come back stronger!\n\n"
                              "🔥 Your gym family is waiting for you.\n"
                              "Come back and let's crush those goals together!\n\nSee you soon! 💪\n— {gym}");
    // A null string for an unknown key, which would bind as SQL NULL; Migration turns it into an
    // empty text before inserting defaults.
    return {};
}

// Compared for exact equality in the version 3 upgrade. Changing even one space or emoji here
// would leave untouched default texts without the receipt number.
QString previousReceiptTemplate()
{
    return QStringLiteral("✅ Payment Received — {gym}\n\nMember: {name} (Roll No: {roll_no})\n"
                          "Amount: Rs {amount}\nType: {type}\nMethod: {method}\nDate: {date}\n"
                          "Valid Until: {expiry}\n\nThank you! 💪 — {gym}");
}

// Migration uses the rows in three ways: a new file gets them all, an adopted file only the keys
// it lacks, and a version 1 file has those whose key contains "template" or "message" overwritten.
// That last rule matches the five texts and spares the gym's name, address and numbers, so a new
// key's wording matters.
QList<Setting> defaultSettings()
{
    QList<Setting> rows{
        {QStringLiteral("gym_name"), QStringLiteral("My Gym")},
        // Empty, not null: the value column is NOT NULL.
        {QStringLiteral("gym_address"), QStringLiteral("")},
        {QStringLiteral("gym_phone"), QStringLiteral("")},
        {QStringLiteral("owner_whatsapp"), QStringLiteral("")},
    };
    // Each key must be one that defaultTemplate knows, or its row would carry a null text.
    for (const auto *key : {"welcome_message_template", "fee_reminder_template", "receipt_template",
                            "expiry_warning_template", "inactive_motivation_template"}) {
        const QString name = QString::fromLatin1(key);
        rows.append({name, defaultTemplate(name)});
    }
    return rows;
}

// The roll_no column has to be added before the last statement fills it. That UPDATE gives a
// member with id 7 and roll number 0 the roll number 7, and leaves numbers already set alone, so
// it can be run again.
QStringList upgradeFromVersion1()
{
    // SQLite adds a NOT NULL column to a table with rows only when it has a non-null default,
    // which the existing rows then take.
    return {
        QStringLiteral("ALTER TABLE members ADD COLUMN roll_no INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE members ADD COLUMN joining_fee REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE payments ADD COLUMN payment_type TEXT NOT NULL DEFAULT 'monthly'"),
        QStringLiteral("ALTER TABLE plans ADD COLUMN joining_fee REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE plans ADD COLUMN description TEXT"),
        QStringLiteral("ALTER TABLE attendance ADD COLUMN checked_out_at TEXT"),
        QStringLiteral("UPDATE members SET roll_no = id WHERE roll_no = 0"),
    };
}

// The columns have no default, so existing rows read NULL: unnumbered, not a void and not frozen.
// numberPayments looks for exactly that NULL and must run after this. SQLite cannot add a UNIQUE
// column, so uniqueness comes from createIndexes.
QStringList upgradeToVersion3()
{
    return {
        QStringLiteral("ALTER TABLE payments ADD COLUMN receipt_no INTEGER"),
        QStringLiteral("ALTER TABLE payments ADD COLUMN voids_receipt_no INTEGER"),
        QStringLiteral("ALTER TABLE payments ADD COLUMN void_reason TEXT"),
        QStringLiteral("ALTER TABLE members ADD COLUMN frozen_from TEXT"),
        QStringLiteral("ALTER TABLE members ADD COLUMN frozen_until TEXT"),
        QStringLiteral("ALTER TABLE members ADD COLUMN freeze_reason TEXT"),
    };
}

// createTables already includes both columns, so on a new file these fail and are ignored if
// repair runs them. repairsDone lists the same two names and expects a count of 2.
QStringList repairColumns()
{
    return {
        QStringLiteral("ALTER TABLE members ADD COLUMN notification_dismissed INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE members ADD COLUMN fee_reminded INTEGER NOT NULL DEFAULT 0"),
    };
}

namespace {
// Members with a joining fee and no joining payment. A fee stored as text
// ('lots') is no amount to book.
constexpr auto kLackingJoiningPayment =
    "FROM members WHERE typeof(joining_fee) IN ('integer', 'real') AND joining_fee > 0 AND id NOT IN "
    "(SELECT member_id FROM payments WHERE payment_type = 'joining')";
} // namespace

// Books the member's joining fee as cash on the join date, covering 0 months. A member with a fee
// of 1000 and no joining payment gets one of 1000; a second run finds that payment and adds
// nothing. receipt_no stays NULL, so numberPayments has to follow, as it does in repair.
QString backfillJoiningPayments()
{
    return QStringLiteral("INSERT INTO payments (member_id, amount, payment_type, payment_method, payment_date, "
                          "months_paid, receipt_sent, created_at) "
                          "SELECT id, joining_fee, 'joining', 'cash', join_date, 0, 0, created_at ") +
           QLatin1String(kLackingJoiningPayment);
}

namespace {
// The payments a receipt number belongs to: money taken, not the amount-0
// record of an expiry change.
constexpr auto kNumbered = "payment_type IS NOT 'adjustment'";
// The highest number stored, or 0 when there is none. The COALESCE matters because SQLite's
// two-argument max() returns NULL if either argument is NULL.
constexpr auto kHighestNumber = "(SELECT COALESCE(MAX(receipt_no), 0) FROM payments)";
} // namespace

// The three statements must run in this order, inside one transaction. With the counter at 5, the
// highest stored number 7 and payments 10 and 12 unnumbered, they get 1 + 7 = 8 and 2 + 7 = 9, and
// the counter ends at 9. Running them again changes nothing.
QStringList numberPayments()
{
    // The counter row comes first: without it the max() below would be NULL, and so would every
    // number assigned.
    return {
        QStringLiteral("INSERT OR IGNORE INTO counters (name, value) VALUES ('receipt_no', 0)"),
        // In id order, after every number the counter or a row already holds.
        QStringLiteral("UPDATE payments SET receipt_no = numbered.n FROM "
                       "(SELECT id, ROW_NUMBER() OVER (ORDER BY id) + "
                       "max((SELECT value FROM counters WHERE name = 'receipt_no'), ") +
            QLatin1String(kHighestNumber) + QStringLiteral(") AS n FROM payments WHERE receipt_no IS NULL AND ") +
            QLatin1String(kNumbered) + QStringLiteral(") AS numbered WHERE payments.id = numbered.id"),
        QStringLiteral("UPDATE counters SET value = max(value, ") + QLatin1String(kHighestNumber) +
            QStringLiteral(") WHERE name = 'receipt_no'"),
    };
}

// Without a counter row it starts at the highest stored number plus 1. Otherwise, with the counter
// at 9 and the highest row at 8 because payment 9 was deleted, it moves to 10 and 9 is not reused;
// with a row at 12 it moves to 13.
QString takeReceiptNumber()
{
    // In the DO UPDATE part, a bare value means the number already stored in the row, not the one
    // being inserted.
    return QStringLiteral("INSERT INTO counters (name, value) VALUES ('receipt_no', ") + QLatin1String(kHighestNumber) +
           QStringLiteral(" + 1) ON CONFLICT (name) DO UPDATE SET value = max(value, ") +
           QLatin1String(kHighestNumber) + QStringLiteral(") + 1");
}

// Gives the number last taken, not the next free one, so it is meant to be read only after
// takeReceiptNumber in the same transaction.
QString takenReceiptNumber()
{
    return QStringLiteral("SELECT value FROM counters WHERE name = 'receipt_no'");
}

namespace {
// Builds the quoted list for an IN clause from kLookupIndexes, so an entry added there is checked
// without further edits.
QString lookupIndexNames()
{
    QStringList names;
    for (const LookupIndex &index : kLookupIndexes)
        names.append(QLatin1Char('\'') + QLatin1String(index.name) + QLatin1Char('\''));
    return names.join(QStringLiteral(", "));
}
} // namespace

// Comparisons and EXISTS yield 0 or 1 in SQLite, so the chain of ANDs gives 1 only when every part
// holds. The counters table must exist or the statement itself fails, which is why repair restores
// it beforehand. A repair added to Migration needs its own condition here, or files that already
// pass will not receive it.
QString repairsDone()
{
    // The 2 and 8 are the lengths of the lists beside them. A name added without raising its
    // number makes the comparison false once that index exists, and every opening then takes the
    // write lock.
    return QStringLiteral("SELECT "
                          "(SELECT count(*) FROM pragma_table_info('members') "
                          "WHERE name IN ('notification_dismissed', 'fee_reminded')) = 2 "
                          "AND (SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                          "('idx_members_roll_no', 'idx_members_status', 'idx_payments_member_id', "
                          "'idx_payments_payment_date', 'idx_attendance_date', 'idx_payments_receipt_no', "
                          "'idx_activity_log_at', 'idx_payments_voids_receipt_no')) = 8 "
                          "AND (SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (") +
           lookupIndexNames() + QStringLiteral(")) = ") + QString::number(std::size(kLookupIndexes)) +
           QStringLiteral(" "
                          "AND EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'expenses') "
                          "AND EXISTS (SELECT 1 FROM counters WHERE name = 'receipt_no') "
                          "AND NOT EXISTS (SELECT 1 FROM payments WHERE receipt_no IS NULL AND ") +
           QLatin1String(kNumbered) +
           QStringLiteral(") "
                          "AND (SELECT count(*) FROM settings WHERE key IN "
                          "('motivation_reminder_interval_days', 'inactive_motivation_template')) = 2 "
                          "AND NOT EXISTS (SELECT 1 ") +
           QLatin1String(kLackingJoiningPayment) + QStringLiteral(")");
}

// Leaves out activity_log, counters and expenses, which an older file may lack until migrate and
// repair have run.
QStringList requiredTables()
{
    return {QStringLiteral("members"), QStringLiteral("payments"), QStringLiteral("attendance"),
            QStringLiteral("plans"), QStringLiteral("settings")};
}

} // namespace Schema
