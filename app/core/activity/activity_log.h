#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The record of every change a user made: one row a change, written by the
// change's own code inside the change's own transaction, so that the log
// never names a change that did not land nor misses one that did. The
// program never edits or deletes a row.
namespace ActivityLog {

// The action column, as stored.
namespace Action {
inline constexpr auto Registration = "registration";
inline constexpr auto MemberEdit = "member_edit";
inline constexpr auto Payment = "payment";
inline constexpr auto Void = "void";
inline constexpr auto ExpiryAdjustment = "expiry_adjustment";
inline constexpr auto Deactivate = "deactivate";
inline constexpr auto Reactivate = "reactivate";
inline constexpr auto CheckIn = "check_in";
inline constexpr auto CheckOut = "check_out";
inline constexpr auto VisitRemoved = "visit_removed";
inline constexpr auto MarkAllPresent = "mark_all_present";
inline constexpr auto PackageAdd = "package_add";
inline constexpr auto PackageEdit = "package_edit";
inline constexpr auto PackageDelete = "package_delete";
inline constexpr auto ExpenseAdd = "expense_add";
inline constexpr auto ExpenseDelete = "expense_delete";
inline constexpr auto Settings = "settings";
inline constexpr auto Backup = "backup";
inline constexpr auto Restore = "restore";
inline constexpr auto Import = "import";
} // namespace Action

// The name a person reads for a stored action ("Payment", "Void"); the stored
// text itself for one this build does not know.
QString actionLabel(const QString &action);

struct Entry
{
    qint64 id = 0;
    QString at; // "yyyy-MM-dd HH:mm:ss", local time of the Clock
    QString action;
    std::optional<qint64> memberId;
    std::optional<qint64> recordId;
    QString detail;

    friend bool operator==(const Entry &, const Entry &) = default;
};

// Appends one row on db, now by the Clock, inside whatever transaction the
// caller has open there. Throws DatabaseError, which rolls the caller's
// change back with it.
void append(const QSqlDatabase &db, const QString &action, std::optional<qint64> memberId,
            std::optional<qint64> recordId, const QString &detail);
// The same on the application's connection.
void append(const QString &action, std::optional<qint64> memberId, std::optional<qint64> recordId,
            const QString &detail);

// What the log screen asks for: rows whose detail or action label holds
// search (Latin letters in either case), dated from..to ("yyyy-MM-dd",
// both days included, either open when empty), the newest limit of them
// (0: all).
struct Query
{
    QString search;
    QString from;
    QString to;
    int limit = 0;
};

// Newest first (later rows first within a second). Throws DatabaseError.
QList<Entry> entries(const QSqlDatabase &db, const Query &query);
QList<Entry> entries(const Query &query);

} // namespace ActivityLog
