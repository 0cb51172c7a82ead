/*
 * Reads expenses by column index through RowReader and writes them back as maps. fromMap wraps its
 * map in a reader over kColumns, so maps and rows share read(), and the enum must keep the order
 * of kColumns.
 */
#include "features/settings/models/expense.h"

#include <array>

#include "core/database/row_reader.h"

namespace {

enum Column { Id, Title, Amount, Date, Category, Notes, ColumnCount };

constexpr std::array<const char *, ColumnCount> kColumns{"id", "title", "amount", "date", "category", "notes"};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

} // namespace

Expense Expense::read(const RowReader &row)
{
    Expense expense;
    if (const QVariant id = row.value(Id); !id.isNull())
        expense.id = id.toLongLong();
    expense.title = row.text(Title);
    expense.amount = row.value(Amount).toDouble();
    expense.date = row.text(Date);
    expense.category = row.text(Category);
    expense.notes = row.text(Notes);
    return expense;
}

Expense Expense::fromMap(const QVariantMap &map)
{
    return read(RowReader(map, kColumns));
}

QVariantMap Expense::toMap() const
{
    // The id is left out even when set, so a map round trip loses it.
    return {
        {column(Title), title},       {column(Amount), amount}, {column(Date), date},
        {column(Category), category}, {column(Notes), notes},
    };
}
