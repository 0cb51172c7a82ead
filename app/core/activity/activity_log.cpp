/*
 * Stores and reads back the activity log: append inserts one row, entries builds a filtered SELECT
 * and turns its rows into Entry values. The overloads without a connection pass on to the ones
 * that take it, using the shared database, so a caller with its own connection or open transaction
 * must pass that one. Both directions rest on one table of stored names and labels, which serves
 * to show an action and to find it by what the user sees.
 */
#include "activity/activity_log.h"

#include <QSqlQuery>

#include <array>
#include <utility>

#include "database/database_helper.h"
#include "database/sql.h"
#include "utils/formatters.h"

namespace ActivityLog {

namespace {

// Its size is written out, so a new action needs the number raised along with its line. An action
// left out would show its stored text and could not be found by a label.
constexpr std::array<std::pair<const char *, const char *>, 20> kLabels{{
    {Action::Registration, "Registration"},
    {Action::MemberEdit, "Member edited"},
    {Action::Payment, "Payment"},
    {Action::Void, "Void"},
    {Action::ExpiryAdjustment, "Expiry adjusted"},
    {Action::Deactivate, "Deactivated"},
    {Action::Reactivate, "Reactivated"},
    {Action::CheckIn, "Check-in"},
    {Action::CheckOut, "Check-out"},
    {Action::VisitRemoved, "Visit removed"},
    {Action::MarkAllPresent, "Mark all present"},
    {Action::PackageAdd, "Package added"},
    {Action::PackageEdit, "Package edited"},
    {Action::PackageDelete, "Package deleted"},
    {Action::ExpenseAdd, "Expense added"},
    {Action::ExpenseDelete, "Expense deleted"},
    {Action::Settings, "Settings"},
    {Action::Backup, "Backup"},
    {Action::Restore, "Restore"},
    {Action::Import, "Import"},
}};

// An absent id becomes a null of integer type, so the column holds NULL rather than 0, which would
// read back as an id.
QVariant nullable(std::optional<qint64> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

} // namespace

QString actionLabel(const QString &action)
{
    for (const auto &[stored, label] : kLabels) {
        if (action == QLatin1String(stored))
            return QString::fromLatin1(label);
    }
    return action;
}

void append(const QSqlDatabase &db, const QString &action, std::optional<qint64> memberId,
            std::optional<qint64> recordId, const QString &detail)
{
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO activity_log (at, action, member_id, record_id, detail) VALUES (?, ?, ?, ?, ?)"),
        {DateHelper::nowFull(), action, nullable(memberId), nullable(recordId), detail})
        .finish();
}

void append(const QString &action, std::optional<qint64> memberId, std::optional<qint64> recordId,
            const QString &detail)
{
    append(DatabaseHelper::instance().database(), action, memberId, recordId, detail);
}

QList<Entry> entries(const QSqlDatabase &db, const Query &query)
{
    // The condition that is true for every row lets each filter below simply add its own AND,
    // whichever of them are in use.
    QString sql = QStringLiteral("SELECT id, at, action, member_id, record_id, detail FROM activity_log WHERE 1 = 1");
    QVariantList arguments;
    if (!query.from.isEmpty()) {
        sql += QStringLiteral(" AND at >= ?");
        arguments.append(query.from);
    }
    if (!query.to.isEmpty()) {
        // Every moment of the last day: "2026-12-21 23:59:59" sorts below "2026-12-21~".
        sql += QStringLiteral(" AND at < ?");
        arguments.append(query.to + QLatin1Char('~'));
    }
    if (const QString needle = query.search.trimmed(); !needle.isEmpty()) {
        // LIKE folds ASCII case only, which is enough: Urdu has no case.
        QString pattern = needle;
        // The backslash goes first: done later, it would double the ones just put before % and _.
        // A search for 50% becomes 50\% and so matches a literal percent sign.
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // The bracket opened here keeps the OR terms together; without it, a matching action would
        // bypass the date limits.
        sql += QStringLiteral(" AND (detail LIKE ? ESCAPE '\\'");
        arguments.append(QLatin1Char('%') + pattern + QLatin1Char('%'));
        for (const auto &[stored, label] : kLabels) {
            // Labels are compared with the plain needle, not the escaped pattern, since this is no
            // LIKE. Typing "check" adds two terms, for check_in and check_out.
            if (QString::fromLatin1(label).contains(needle, Qt::CaseInsensitive)) {
                sql += QStringLiteral(" OR action = ?");
                arguments.append(QString::fromLatin1(stored));
            }
        }
        sql += QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY at DESC, id DESC");
    if (query.limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        arguments.append(query.limit);
    }
    QSqlQuery rows = Sql::exec(db, sql, arguments);
    QList<Entry> result;
    while (rows.next()) {
        Entry entry;
        entry.id = rows.value(0).toLongLong();
        entry.at = rows.value(1).toString();
        entry.action = rows.value(2).toString();
        // A null is left as nullopt, because toLongLong would turn it into 0.
        if (!rows.value(3).isNull())
            entry.memberId = rows.value(3).toLongLong();
        if (!rows.value(4).isNull())
            entry.recordId = rows.value(4).toLongLong();
        entry.detail = rows.value(5).toString();
        result.append(entry);
    }
    return result;
}

QList<Entry> entries(const Query &query)
{
    return entries(DatabaseHelper::instance().database(), query);
}

} // namespace ActivityLog
