/*
 * Converts between Expense values and rows of the expenses table. A map and a query both end in
 * read, which takes each field by its position in kColumns, so the two sources follow the same
 * rules. toMap goes the other way and leaves the id out.
 */
#include "expenses/expense.h"

#include <array>

#include "database/row_reader.h"

namespace {

// The order must match kColumns, which these values index.
enum Column { Id, Title, Amount, Date, Category, Notes, ColumnCount };

constexpr std::array<const char *, ColumnCount> kColumns{"id", "title", "amount", "date", "category", "notes"};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

// A null QString binds as SQL NULL; an empty title or note is stored as "".
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

Expense Expense::read(const RowReader &row)
{
    Expense expense;
    // A NULL id leaves the optional empty instead of reading as 0.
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

QList<Expense> Expense::fromQuery(QSqlQuery &query)
{
    return readAll(query, kColumns, read);
}

QVariantMap Expense::toMap() const
{
    return {
        {column(Title), text(title)},       {column(Amount), amount},     {column(Date), text(date)},
        {column(Category), text(category)}, {column(Notes), text(notes)},
    };
}
