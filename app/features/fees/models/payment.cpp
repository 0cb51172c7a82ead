/*
 * Converts payments between maps keyed by column name, SQL result rows and Payment objects. Both
 * reading paths end in one template that asks a callable for each column's value, so a map and a
 * row follow the same rules for missing values. The Column order links each field to its name in
 * kColumns, which toMap uses to write the same keys back.
 */
#include "features/fees/models/payment.h"

#include <array>

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The order must match kColumns, which is indexed with these values: Amount is 2 and so finds
// "amount".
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

template<typename Value> Payment read(Value &&value)
{
    Payment p;
    if (const QVariant id = value(Id); !id.isNull())
        p.id = id.toLongLong();
    p.memberId = value(MemberId).toLongLong();
    p.amount = value(Amount).toDouble();
    if (const QVariant type = value(PaymentType); !type.isNull())
        p.paymentType = type.toString();
    p.paymentMethod = value(PaymentMethod).toString();
    p.paymentDate = value(PaymentDate).toString();
    if (const QVariant months = value(MonthsPaid); !months.isNull())
        p.monthsPaid = months.toInt();
    if (const QVariant notes = value(Notes); !notes.isNull())
        p.notes = notes.toString();
    p.receiptSent = value(ReceiptSent).toDouble() == 1.0; // a stray 2 is not a sent receipt
    p.createdAt = value(CreatedAt).toString();
    return p;
}

} // namespace

Payment Payment::fromMap(const QVariantMap &map)
{
    return read([&map](Column c) { return map.value(column(c)); });
}

QList<Payment> Payment::fromQuery(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    // Each name is looked up once, before the loop. A column the query does not select gets -1 and
    // reads as an invalid QVariant, so a narrower query still loads.
    std::array<int, ColumnCount> index{};
    for (int c = 0; c < ColumnCount; ++c)
        index[c] = record.indexOf(QLatin1String(kColumns[c]));
    QList<Payment> payments;
    while (query.next())
        payments.append(read([&](Column c) { return index[c] < 0 ? QVariant() : query.value(index[c]); }));
    return payments;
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
    // A typed null keeps the key in the map and stays distinct from an empty note.
    map.insert(column(Notes), notes ? QVariant(*notes) : QVariant(QMetaType::fromType<QString>()));
    map.insert(column(ReceiptSent), receiptSent ? 1 : 0);
    map.insert(column(CreatedAt), createdAt);
    return map;
}
