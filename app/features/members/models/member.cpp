/*
 * Converts members between column-keyed maps, SQL rows and Member objects, and derives changed
 * copies, the days left and the roll label. Maps and query rows share one reading template, so
 * both treat nulls alike, and toMap writes the names that fromMap looks up. Optional texts pass
 * through a pair of helpers that keep null apart from empty in both directions.
 */
#include "features/members/models/member.h"

#include <array>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/utils/formatters.h"

namespace {

// These values index kColumns, so a new column goes at the same position in both lists, before
// ColumnCount, which sizes the arrays.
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
    ColumnCount
};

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
};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

// Keeps a null column apart from an empty text, which toString() alone would merge.
std::optional<QString> optionalText(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// Reverse of optionalText: an unset text becomes a null of string type, which reads back as unset.
QVariant nullable(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

// One reader for maps and query rows: value(column) yields the column's
// value, or an invalid QVariant when the column is missing.
template<typename Value> Member read(Value &&value)
{
    Member m;
    if (const QVariant id = value(Id); !id.isNull())
        m.id = id.toLongLong();
    m.uuid = value(Uuid).toString();
    m.rollNo = value(RollNo).toInt();
    m.fullName = value(FullName).toString();
    m.phone = value(Phone).toString();
    m.cnic = optionalText(value(Cnic));
    m.emergencyContact = optionalText(value(EmergencyContact));
    m.photoPath = optionalText(value(PhotoPath));
    m.plan = value(Plan).toString();
    m.joiningFee = value(JoiningFee).toDouble();
    m.monthlyFee = value(MonthlyFee).toDouble();
    m.joinDate = value(JoinDate).toString();
    m.expiresOn = value(ExpiryDate).toString();
    // A null or missing status leaves the value a new Member starts with, instead of overwriting
    // it with an empty text.
    if (const QVariant status = value(Status); !status.isNull())
        m.status = status.toString();
    m.alertDismissed = value(NotificationDismissed).toInt();
    m.reminderSent = value(FeeReminded).toInt();
    m.notes = optionalText(value(Notes));
    m.createdAt = value(CreatedAt).toString();
    m.updatedAt = value(UpdatedAt).toString();
    return m;
}

// An empty change means "leave the field alone". T is deduced from both arguments, so for a field
// that is itself optional the change is an optional of an optional: outer empty keeps the old
// value, while a set outer with an empty inner clears it.
template<typename T> void apply(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

Member Member::fromMap(const QVariantMap &map)
{
    return read([&map](Column c) { return map.value(column(c)); });
}

QList<Member> Member::fromQuery(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    // Positions are resolved once for the whole result; -1 marks a column the query lacks, which
    // then reads as an invalid QVariant.
    std::array<int, ColumnCount> index{};
    for (int c = 0; c < ColumnCount; ++c)
        index[c] = record.indexOf(QLatin1String(kColumns[c]));
    QList<Member> members;
    while (query.next())
        members.append(read([&](Column c) { return index[c] < 0 ? QVariant() : query.value(index[c]); }));
    return members;
}

QVariantMap Member::toMap() const
{
    QVariantMap map;
    // A member without an id gets no "id" key at all, rather than a null one.
    if (id)
        map.insert(column(Id), *id);
    map.insert(column(Uuid), uuid);
    map.insert(column(RollNo), rollNo);
    map.insert(column(FullName), fullName);
    map.insert(column(Phone), phone);
    map.insert(column(Cnic), nullable(cnic));
    map.insert(column(EmergencyContact), nullable(emergencyContact));
    map.insert(column(PhotoPath), nullable(photoPath));
    map.insert(column(Plan), plan);
    map.insert(column(JoiningFee), joiningFee);
    map.insert(column(MonthlyFee), monthlyFee);
    map.insert(column(JoinDate), joinDate);
    map.insert(column(ExpiryDate), expiresOn);
    map.insert(column(Status), status);
    map.insert(column(NotificationDismissed), alertDismissed);
    map.insert(column(FeeReminded), reminderSent);
    map.insert(column(Notes), nullable(notes));
    map.insert(column(CreatedAt), createdAt);
    map.insert(column(UpdatedAt), updatedAt);
    return map;
}

QString Member::toString() const
{
    // All four texts go into one arg() call, so a name that happens to contain "%4" is not
    // replaced in turn.
    return QStringLiteral("Member{id: %1, roll: %2, name: %3, status: %4}")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), QString::number(rollNo), fullName, status);
}

// Leaves this member untouched. Expiry, status, dismissed alert and reminder are not among the
// changes applied, so the copy carries them over as they are.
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

// Counts from today's midnight rather than the current time. An expiry text that cannot be parsed
// yields 0, so callers cannot tell it from a real count of 0.
int Member::daysLeft() const
{
    const auto expiry = DateHelper::parseDateTime(expiresOn);
    if (!expiry)
        return 0;
    return static_cast<int>(DateHelper::wholeDaysBetween(DateHelper::todayMidnight(), *expiry));
}

// The sign is taken off before padding so that the zeros follow it: 7 gives "#0007" and -12 gives
// "#-0012". Longer numbers are not cut, so 12345 gives "#12345".
QString Member::rollLabel(qint64 rollNo)
{
    const QString digits = QString::number(rollNo < 0 ? -rollNo : rollNo).rightJustified(4, QLatin1Char('0'));
    return (rollNo < 0 ? QStringLiteral("#-") : QStringLiteral("#")) + digits;
}
