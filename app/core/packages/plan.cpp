/*
 * Converts a plan between its database row and the Plan struct. Maps and query rows both go
 * through read(), which fetches values by column position, so the enum and the name array must
 * list the columns in the same order. toMap() goes the other way and takes its keys from the same
 * array.
 */
#include "packages/plan.h"

#include <array>

#include "database/row_reader.h"

namespace {

// ColumnCount must stay last, because it sizes kColumns.
enum Column { Id, Name, DurationMonths, JoiningFee, Price, Description, IsActive, ColumnCount };

constexpr std::array<const char *, ColumnCount> kColumns{
    "id", "name", "duration_months", "joining_fee", "price", "description", "is_active",
};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

} // namespace

Plan Plan::read(const RowReader &row)
{
    Plan plan;
    // toLongLong() would turn a null into 0, so the check keeps a missing id absent.
    if (const QVariant id = row.value(Id); !id.isNull())
        plan.id = id.toLongLong();
    plan.name = row.text(Name);
    plan.durationMonths = row.value(DurationMonths).toInt();
    plan.joiningFee = row.value(JoiningFee).toDouble();
    plan.price = row.value(Price).toDouble();
    plan.description = row.text(Description);
    // A missing flag counts as active, as the column's default does.
    const QVariant active = row.value(IsActive);
    // A stored number other than 1 reads as inactive, 2 included.
    plan.isActive = active.isNull() || active.toInt() == 1;
    return plan;
}

Plan Plan::fromMap(const QVariantMap &map)
{
    return read(RowReader(map, kColumns));
}

QList<Plan> Plan::fromQuery(QSqlQuery &query)
{
    return readAll(query, kColumns, read);
}

QVariantMap Plan::toMap() const
{
    return {
        {column(Name), name},   {column(DurationMonths), durationMonths}, {column(JoiningFee), joiningFee},
        {column(Price), price}, {column(Description), description},       {column(IsActive), isActive ? 1 : 0},
    };
}
