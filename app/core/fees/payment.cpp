#include "fees/payment.h"

#include <array>

#include <QSqlQuery>

#include "database/row_reader.h"

namespace {

enum Column {
    Id,
    MemberId,
    Amount,
    PaymentType,
    PaymentMethod,
    PaymentDate,
    MonthsPaid,
    Notes,
    ReceiptSent,
    CreatedAt,
    ColumnCount
};

constexpr std::array<const char *, ColumnCount> kColumns{
    "id",           "member_id",   "amount", "payment_type", "payment_method",
    "payment_date", "months_paid", "notes",  "receipt_sent", "created_at",
};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

Payment fromRow(const RowReader &row)
{
    Payment p;
    if (const QVariant id = row.value(Id); !id.isNull())
        p.id = id.toLongLong();
    p.memberId = row.value(MemberId).toLongLong();
    p.amount = row.value(Amount).toDouble();
    if (const QVariant type = row.value(PaymentType); !type.isNull())
        p.paymentType = type.toString();
    p.paymentMethod = row.text(PaymentMethod);
    p.paymentDate = row.text(PaymentDate);
    if (const QVariant months = row.value(MonthsPaid); !months.isNull())
        p.monthsPaid = months.toInt();
    p.notes = row.optionalText(Notes);
    p.receiptSent = row.value(ReceiptSent).toDouble() == 1.0; // a stray 2 is not a sent receipt
    p.createdAt = row.text(CreatedAt);
    return p;
}

} // namespace

Payment Payment::fromMap(const QVariantMap &map)
{
    return fromRow(RowReader(map, kColumns));
}

QList<Payment> Payment::fromQuery(QSqlQuery &query)
{
    return readAll(query, kColumns, fromRow);
}

QVariantMap Payment::toMap() const
{
    QVariantMap map;
    if (id)
        map.insert(column(Id), *id);
    map.insert(column(MemberId), memberId);
    map.insert(column(Amount), amount);
    map.insert(column(PaymentType), paymentType);
    map.insert(column(PaymentMethod), paymentMethod);
    map.insert(column(PaymentDate), paymentDate);
    map.insert(column(MonthsPaid), monthsPaid);
    map.insert(column(Notes), nullableText(notes));
    map.insert(column(ReceiptSent), receiptSent ? 1 : 0);
    map.insert(column(CreatedAt), createdAt);
    return map;
}
