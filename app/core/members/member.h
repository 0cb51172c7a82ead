#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QSqlQuery;
class SqliteRows;

// A member's standing, stored as "active", "expired" or "inactive".
enum class MemberStatus { Active, Expired, Inactive };

// The stored text of a status, and the status a stored text spells (nullopt
// for any other text).
QString memberStatusText(MemberStatus status);
std::optional<MemberStatus> memberStatusFromText(QStringView text);

// How a member stands as every screen shows it, from the stored status and
// the days left together: inactive first (whatever the expiry), then overdue
// (fewer than 1 day left), expiring (1 to 7 days), else active; a frozen
// membership reads frozen after inactive, whatever its days. The list,
// the profile, the alert tiles and the badges all name a member by this, so
// one member never reads "Overdue" in one place and "Active" in another.
enum class MemberStanding { Active, Expiring, Overdue, Inactive, Frozen };

// "Active", "Expiring", "Overdue", "Inactive", "Frozen".
QString memberStandingWord(MemberStanding standing);
// "1 day", "31 days": a count of days with its plural right.
QString dayCountText(int days);
// "Expired 31 days ago", "Expires today", "Expires in 3 days": a days-left
// figure as a sentence, never a negative number.
QString expiryPhrase(int daysLeft);

// The fields a copy may change. An unset field keeps the old value; the
// optional texts can be set to std::nullopt to clear them. Expiry, status
// and the two alert marks are missing on purpose: only the repository's
// renewal, adjustment and marking operations change them.
struct MemberChanges
{
    std::optional<std::optional<qint64>> id;
    std::optional<QString> uuid;
    std::optional<int> rollNo;
    std::optional<QString> fullName;
    std::optional<QString> phone;
    std::optional<std::optional<QString>> cnic;
    std::optional<std::optional<QString>> emergencyContact;
    std::optional<std::optional<QString>> photoPath;
    std::optional<QString> plan;
    std::optional<double> joiningFee;
    std::optional<double> monthlyFee;
    std::optional<QString> joinDate;
    std::optional<std::optional<QString>> notes;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
};

// One row of the members table. Dates are "yyyy-MM-dd" texts, timestamps
// "yyyy-MM-dd HH:mm:ss"; the derived values read today from the Clock.
struct Member
{
    std::optional<qint64> id; // absent until stored
    QString uuid;
    int rollNo = 0;
    QString fullName;
    QString phone;
    std::optional<QString> cnic;
    std::optional<QString> emergencyContact;
    std::optional<QString> photoPath;
    QString plan;
    double joiningFee = 0.0;
    double monthlyFee = 0.0;
    QString joinDate;
    QString expiresOn;
    // The text as stored: a file from elsewhere may hold one this build does
    // not know, and a save must not rewrite it. Read it through typedStatus().
    QString status = memberStatusText(MemberStatus::Active);
    int alertDismissed = 0;
    int reminderSent = 0;
    std::optional<QString> notes;
    QString createdAt;
    QString updatedAt;
    // A freeze: its first and last day ("yyyy-MM-dd") and why. Written only
    // by MembershipFreeze, so toMap leaves them out and an edit keeps them.
    std::optional<QString> frozenFrom;
    std::optional<QString> frozenUntil;
    std::optional<QString> freezeReason;

    // Reads a column map; missing or NULL columns take their defaults.
    static Member fromMap(const QVariantMap &map);
    // Reads every remaining row of an executed SELECT over members columns
    // (extra columns are ignored), without building a map per row.
    static QList<Member> fromQuery(QSqlQuery &query);
    // The same for a statement read through SQLite's C interface.
    static QList<Member> fromRows(SqliteRows &rows);

    // Every column under its name, absent optionals as NULL; "id" only when
    // set; the freeze columns never.
    QVariantMap toMap() const;
    QString toString() const;

    Member copyWith(const MemberChanges &changes) const;

    // Whole days from today to the expiry date: 0 today, -1 yesterday, and 0
    // when the expiry text is unreadable.
    int daysLeft() const;
    bool isDue() const { return daysLeft() < 1; }
    bool isExpiringSoon() const
    {
        const int days = daysLeft();
        return days >= 1 && days <= 7;
    }
    // The stored status, nullopt for a text this build does not know.
    std::optional<MemberStatus> typedStatus() const { return memberStatusFromText(status); }
    void setStatus(MemberStatus value) { status = memberStatusText(value); }
    bool isActive() const { return typedStatus() == MemberStatus::Active; }
    bool isExpired() const { return typedStatus() == MemberStatus::Expired; }
    bool isInactive() const { return typedStatus() == MemberStatus::Inactive; }
    // Frozen today: a freeze whose last day is today or later. It ends by
    // itself after that day.
    bool isFrozen() const;
    MemberStanding standing() const { return standing(daysLeft()); }
    // With the days left already worked out (the list keeps them per load).
    MemberStanding standing(int daysLeft) const;
    // The bare roll number, as most screens show it.
    QString rollNoDisplay() const { return QString::number(rollNo); }
    // The roll label of alerts, logs and CSV files: "#" and the number padded
    // with zeros to at least four digits (7 gives #0007).
    static QString rollLabel(qint64 rollNo);
    QString rollLabel() const { return rollLabel(rollNo); }

    friend bool operator==(const Member &, const Member &) = default;
};
