/*
 * Turns stored rows into Member values and back into a column map, and derives the standing, day
 * counts and labels shown for a member. Reading takes two paths: fromMap and fromQuery share
 * fromRow, while fromRows steps through a SqliteRows result and fills the same fields itself, so a
 * new field has to be added to both. The Column enum and the kColumns names tie these paths and
 * the keys of toMap together. Standing is computed from a day count handed in, such as the one
 * daysLeft returns, and from the inactive and frozen checks.
 */
#include "members/member.h"

#include <array>

#include <QSqlQuery>

#include "database/row_reader.h"
#include "database/sqlite_rows.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/text_enum.h"

namespace {

// The texts used for the status in storage; memberStatusText and memberStatusFromText both read
// this table, so the two directions cannot drift apart.
constexpr std::array<EnumText<MemberStatus>, 3> kStatusTexts{{
    {MemberStatus::Active, "active"},
    {MemberStatus::Expired, "expired"},
    {MemberStatus::Inactive, "inactive"},
}};

// Each value is an index into kColumns, so both lists must keep the same order; swapping two
// entries in one of them would load a column into the wrong field. ColumnCount stays last because
// it sizes the arrays.
enum Column {
    Id,
    Uuid,
    RollNo,
    FullName,
    Phone,
    Cnic,
    EmergencyContact,
    PhotoPath,
    Plan,
    JoiningFee,
    MonthlyFee,
    JoinDate,
    ExpiryDate,
    Status,
    NotificationDismissed,
    FeeReminded,
    Notes,
    CreatedAt,
    UpdatedAt,
    FrozenFrom,
    FrozenUntil,
    FreezeReason,
    ColumnCount
};

// An extra name does not compile, but a missing one does and leaves a null pointer in the last
// place.
constexpr std::array<const char *, ColumnCount> kColumns{
    "id",
    "uuid",
    "roll_no",
    "full_name",
    "phone",
    "cnic",
    "emergency_contact",
    "photo_path",
    "plan",
    "joining_fee",
    "monthly_fee",
    "join_date",
    "expiry_date",
    "status",
    "notification_dismissed",
    "fee_reminded",
    "notes",
    "created_at",
    "updated_at",
    "frozen_from",
    "frozen_until",
    "freeze_reason",
};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

Member fromRow(const RowReader &row)
{
    Member m;
    // A NULL id leaves the member without one, rather than with id 0. The plain numbers below do
    // read NULL as 0.
    if (const QVariant id = row.value(Id); !id.isNull())
        m.id = id.toLongLong();
    m.uuid = row.text(Uuid);
    m.rollNo = row.value(RollNo).toInt();
    m.fullName = row.text(FullName);
    m.phone = row.text(Phone);
    m.cnic = row.optionalText(Cnic);
    m.emergencyContact = row.optionalText(EmergencyContact);
    m.photoPath = row.optionalText(PhotoPath);
    m.plan = row.text(Plan);
    m.joiningFee = row.value(JoiningFee).toDouble();
    m.monthlyFee = row.value(MonthlyFee).toDouble();
    m.joinDate = row.text(JoinDate);
    m.expiresOn = row.text(ExpiryDate);
    // A NULL status keeps the value a new Member starts with instead of becoming an empty text.
    if (const QVariant status = row.value(Status); !status.isNull())
        m.status = status.toString();
    m.alertDismissed = row.value(NotificationDismissed).toInt();
    m.reminderSent = row.value(FeeReminded).toInt();
    m.notes = row.optionalText(Notes);
    m.createdAt = row.text(CreatedAt);
    m.updatedAt = row.text(UpdatedAt);
    m.frozenFrom = row.optionalText(FrozenFrom);
    m.frozenUntil = row.optionalText(FrozenUntil);
    m.freezeReason = row.optionalText(FreezeReason);
    return m;
}

// An absent change keeps the field. For a field that is itself optional, such as cnic, T is an
// optional too, so a change that is present but holds nullopt clears the field.
template<typename T> void apply(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

QString memberStatusText(MemberStatus status)
{
    return enumToText(kStatusTexts, status);
}

std::optional<MemberStatus> memberStatusFromText(QStringView text)
{
    return enumFromText(kStatusTexts, text);
}

QString memberStandingWord(MemberStanding standing)
{
    switch (standing) {
    case MemberStanding::Active:
        return QStringLiteral("Active");
    case MemberStanding::Expiring:
        return QStringLiteral("Expiring");
    case MemberStanding::Overdue:
        return QStringLiteral("Overdue");
    case MemberStanding::Inactive:
        return QStringLiteral("Inactive");
    case MemberStanding::Frozen:
        return QStringLiteral("Frozen");
    }
    return {};
}

// The sign is kept and only 1 and -1 take the singular: 0 gives "0 days".
QString dayCountText(int days)
{
    return days == 1 || days == -1 ? QStringLiteral("%1 day").arg(days) : QStringLiteral("%1 days").arg(days);
}

// The count is negated for a past expiry, so -3 reads "Expired 3 days ago" and -1 "Expired 1 day
// ago".
QString expiryPhrase(int daysLeft)
{
    if (daysLeft < 0)
        return QStringLiteral("Expired %1 ago").arg(dayCountText(-daysLeft));
    if (daysLeft == 0)
        return QStringLiteral("Expires today");
    return QStringLiteral("Expires in %1").arg(dayCountText(daysLeft));
}

// The order of the checks decides: inactive wins over frozen, and both win over the day count. Of
// the rest, 0 days is already Overdue, 1 to 7 are Expiring and 8 or more Active.
MemberStanding Member::standing(int days) const
{
    if (isInactive())
        return MemberStanding::Inactive;
    if (isFrozen())
        return MemberStanding::Frozen;
    if (days < 1)
        return MemberStanding::Overdue;
    if (days <= 7)
        return MemberStanding::Expiring;
    return MemberStanding::Active;
}

// Decided by the end date alone, which still counts as frozen: a freeze until 2027-01-21 ends on
// the 22nd. A missing or unreadable end date means not frozen.
bool Member::isFrozen() const
{
    if (!frozenUntil)
        return false;
    const std::optional<QDateTime> until = DateHelper::parseDateTime(*frozenUntil);
    return until && until->date() >= Clock::today();
}

Member Member::fromMap(const QVariantMap &map)
{
    return fromRow(RowReader(map, kColumns));
}

QList<Member> Member::fromQuery(QSqlQuery &query)
{
    return readAll(query, kColumns, fromRow);
}

QList<Member> Member::fromRows(SqliteRows &rows)
{
    std::array<int, ColumnCount> at{};
    // Positions are looked up by name once, before the first row, so the loop does no name lookups
    // and the order of columns in the query does not matter.
    for (int c = 0; c < ColumnCount; ++c)
        at[c] = rows.column(kColumns[c]);
    // Keeps NULL apart from an empty text: the first becomes nullopt, the second stays a value.
    const auto optionalText = [&rows](int column) -> std::optional<QString> {
        if (rows.isNull(column))
            return std::nullopt;
        return rows.text(column);
    };
    QList<Member> members;
    while (rows.next()) {
        // Filled in place inside the list. The reference must not be kept past this round, since
        // the next emplace_back may move the elements.
        Member &m = members.emplace_back();
        if (!rows.isNull(at[Id]))
            m.id = rows.integer(at[Id]);
        m.uuid = rows.text(at[Uuid]);
        m.rollNo = static_cast<int>(rows.integer(at[RollNo]));
        m.fullName = rows.text(at[FullName]);
        m.phone = rows.text(at[Phone]);
        m.cnic = optionalText(at[Cnic]);
        m.emergencyContact = optionalText(at[EmergencyContact]);
        m.photoPath = optionalText(at[PhotoPath]);
        m.plan = rows.sharedText(at[Plan]);
        m.joiningFee = rows.real(at[JoiningFee]);
        m.monthlyFee = rows.real(at[MonthlyFee]);
        m.joinDate = rows.text(at[JoinDate]);
        m.expiresOn = rows.text(at[ExpiryDate]);
        if (!rows.isNull(at[Status]))
            m.status = rows.sharedText(at[Status]);
        m.alertDismissed = static_cast<int>(rows.integer(at[NotificationDismissed]));
        m.reminderSent = static_cast<int>(rows.integer(at[FeeReminded]));
        m.notes = optionalText(at[Notes]);
        m.createdAt = rows.text(at[CreatedAt]);
        m.updatedAt = rows.text(at[UpdatedAt]);
        m.frozenFrom = optionalText(at[FrozenFrom]);
        m.frozenUntil = optionalText(at[FrozenUntil]);
        m.freezeReason = optionalText(at[FreezeReason]);
    }
    return members;
}

// A member without an id yields a map with no id key at all, not one holding NULL. The three
// freeze columns are not part of the map.
QVariantMap Member::toMap() const
{
    QVariantMap map;
    if (id)
        map.insert(column(Id), *id);
    map.insert(column(Uuid), uuid);
    map.insert(column(RollNo), rollNo);
    map.insert(column(FullName), fullName);
    map.insert(column(Phone), phone);
    map.insert(column(Cnic), nullableText(cnic));
    map.insert(column(EmergencyContact), nullableText(emergencyContact));
    map.insert(column(PhotoPath), nullableText(photoPath));
    map.insert(column(Plan), plan);
    map.insert(column(JoiningFee), joiningFee);
    map.insert(column(MonthlyFee), monthlyFee);
    map.insert(column(JoinDate), joinDate);
    map.insert(column(ExpiryDate), expiresOn);
    map.insert(column(Status), status);
    map.insert(column(NotificationDismissed), alertDismissed);
    map.insert(column(FeeReminded), reminderSent);
    map.insert(column(Notes), nullableText(notes));
    map.insert(column(CreatedAt), createdAt);
    map.insert(column(UpdatedAt), updatedAt);
    return map;
}

QString Member::toString() const
{
    return QStringLiteral("Member{id: %1, roll: %2, name: %3, status: %4}")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), QString::number(rollNo), fullName, status);
}

// Works on a copy, so the original stays as it was. Changes are taken as given, with no check
// here, and updatedAt moves only if the changes carry it.
Member Member::copyWith(const MemberChanges &changes) const
{
    Member copy = *this;
    apply(copy.id, changes.id);
    apply(copy.uuid, changes.uuid);
    apply(copy.rollNo, changes.rollNo);
    apply(copy.fullName, changes.fullName);
    apply(copy.phone, changes.phone);
    apply(copy.cnic, changes.cnic);
    apply(copy.emergencyContact, changes.emergencyContact);
    apply(copy.photoPath, changes.photoPath);
    apply(copy.plan, changes.plan);
    apply(copy.joiningFee, changes.joiningFee);
    apply(copy.monthlyFee, changes.monthlyFee);
    apply(copy.joinDate, changes.joinDate);
    apply(copy.notes, changes.notes);
    apply(copy.createdAt, changes.createdAt);
    apply(copy.updatedAt, changes.updatedAt);
    return copy;
}

namespace {

// The stored form "yyyy-MM-dd", read without a regex or a time-zone lookup:
// the list asks this of every member. Anything else returns an invalid date.
QDate plainDate(const QString &text)
{
    // Checking the length first is what makes the fixed positions below valid to read.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    int parts[3] = {0, 0, 0};
    constexpr int starts[3] = {0, 5, 8};
    constexpr int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text.at(i).unicode();
            // Accepts only the digits 0 to 9, so a sign, a space or a digit of another script is
            // refused.
            if (c < u'0' || c > u'9')
                return {};
            // Builds the number digit by digit: "2027" goes through 2, 20, 202 and 2027.
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    // QDate checks the ranges: "2027-02-30" passes the loop but gives an invalid date, which sends
    // daysLeft on to the general reader.
    return QDate(parts[0], parts[1], parts[2]);
}

} // namespace

// Negative once the expiry has passed: on 2027-01-21 an expiry of 2027-01-18 gives -3. The quick
// reader is tried first and DateHelper handles other forms. Text neither can read counts as 0,
// which standing treats as overdue and expiryPhrase words as expiring today.
int Member::daysLeft() const
{
    if (const QDate date = plainDate(expiresOn); date.isValid())
        return static_cast<int>(Clock::today().daysTo(date));
    const auto expiry = DateHelper::parseDateTime(expiresOn);
    if (!expiry)
        return 0;
    return static_cast<int>(DateHelper::wholeDaysBetween(DateHelper::todayMidnight(), *expiry));
}

// Pads to at least four digits and never cuts: 7 gives "#0007", 12345 gives "#12345". The sign is
// taken off before padding and put back after the "#", so -7 gives "#-0007" and not "#00-7".
QString Member::rollLabel(qint64 rollNo)
{
    const QString digits = QString::number(rollNo < 0 ? -rollNo : rollNo).rightJustified(4, QLatin1Char('0'));
    return (rollNo < 0 ? QStringLiteral("#-") : QStringLiteral("#")) + digits;
}
