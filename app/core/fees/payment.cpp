/*
 * Converts payments between database rows, variant maps and the Payment struct, and payment types
 * and methods between enum and stored text. fromMap and fromQuery both end in fromRow, which finds
 * each value by its Column position in kColumns; toMap writes back under the same names.
 */
#include "fees/payment.h"

#include <array>

#include <QSqlQuery>

#include "database/row_reader.h"
#include "utils/text_enum.h"

namespace {

// These texts are what is stored. The daily closing's query names 'adjustment' literally, so the
// two must agree.
constexpr std::array<EnumText<PaymentType>, 3> kTypeTexts{{
    {PaymentType::Monthly, "monthly"},
    {PaymentType::Joining, "joining"},
    {PaymentType::Adjustment, "adjustment"},
}};

// Built at compile time from kPaymentMethods, so a method's text is stated in one place and cannot
// differ between the table and the list.
constexpr std::array<EnumText<PaymentMethod>, kPaymentMethods.size()> methodTexts()
{
    std::array<EnumText<PaymentMethod>, kPaymentMethods.size()> texts{};
    for (std::size_t i = 0; i < kPaymentMethods.size(); ++i)
        texts[i] = {kPaymentMethods[i].method, kPaymentMethods[i].text};
    return texts;
}
constexpr auto kMethodTexts = methodTexts();

// Positions in kColumns, so both must keep the same order: Amount is 2 and kColumns[2] is
// "amount". A name left out of kColumns would still compile and leave a null pointer at the end.
enum Column {
    Id,
    MemberId,
    Amount,
    Type,
    Method,
    PaymentDate,
    MonthsPaid,
    Notes,
    ReceiptSent,
    CreatedAt,
    ReceiptNo,
    VoidsReceiptNo,
    VoidReason,
    ColumnCount
};

constexpr std::array<const char *, ColumnCount> kColumns{
    "id",    "member_id",    "amount",     "payment_type", "payment_method",   "payment_date", "months_paid",
    "notes", "receipt_sent", "created_at", "receipt_no",   "voids_receipt_no", "void_reason",
};

QString column(Column c)
{
    return QString::fromLatin1(kColumns[c]);
}

Payment fromRow(const RowReader &row)
{
    Payment p;
    // A NULL here, as in the similar checks below, leaves the field at its default; converting it
    // would give 0, which could not be told from a stored zero.
    if (const QVariant id = row.value(Id); !id.isNull())
        p.id = id.toLongLong();
    p.memberId = row.value(MemberId).toLongLong();
    p.amount = row.value(Amount).toDouble();
    // The type is kept as text, not as the enum, so a type that is not in kTypeTexts survives
    // reading and writing back.
    if (const QVariant type = row.value(Type); !type.isNull())
        p.paymentType = type.toString();
    p.paymentMethod = row.text(Method);
    p.paymentDate = row.text(PaymentDate);
    if (const QVariant months = row.value(MonthsPaid); !months.isNull())
        p.monthsPaid = months.toInt();
    p.notes = row.optionalText(Notes);
    p.receiptSent = row.value(ReceiptSent).toDouble() == 1.0; // a stray 2 is not a sent receipt
    p.createdAt = row.text(CreatedAt);
    if (const QVariant number = row.value(ReceiptNo); !number.isNull())
        p.receiptNo = number.toLongLong();
    if (const QVariant voided = row.value(VoidsReceiptNo); !voided.isNull())
        p.voidsReceiptNo = voided.toLongLong();
    p.voidReason = row.optionalText(VoidReason);
    return p;
}

} // namespace

QString paymentTypeText(PaymentType type)
{
    return enumToText(kTypeTexts, type);
}

std::optional<PaymentType> paymentTypeFromText(QStringView text)
{
    return enumFromText(kTypeTexts, text);
}

QString paymentMethodText(PaymentMethod method)
{
    return enumToText(kMethodTexts, method);
}

// Text outside the table gives an empty result, which the daily closing relies on to show the
// stored text instead.
std::optional<PaymentMethod> paymentMethodFromText(QStringView text)
{
    return enumFromText(kMethodTexts, text);
}

// Gives an empty string for a value that is not in kPaymentMethods.
QString paymentMethodLabel(PaymentMethod method)
{
    for (const PaymentMethodInfo &info : kPaymentMethods) {
        if (info.method == method)
            return QString::fromLatin1(info.label);
    }
    return {};
}

Payment Payment::fromMap(const QVariantMap &map)
{
    return fromRow(RowReader(map, kColumns));
}

QList<Payment> Payment::fromQuery(QSqlQuery &query)
{
    return readAll(query, kColumns, fromRow);
}

// An absent id or receipt number leaves its key out of the map altogether, whereas empty notes
// still get an entry.
QVariantMap Payment::toMap() const
{
    QVariantMap map;
    if (id)
        map.insert(column(Id), *id);
    map.insert(column(MemberId), memberId);
    map.insert(column(Amount), amount);
    map.insert(column(Type), paymentType);
    map.insert(column(Method), paymentMethod);
    map.insert(column(PaymentDate), paymentDate);
    map.insert(column(MonthsPaid), monthsPaid);
    map.insert(column(Notes), nullableText(notes));
    // Written as 1 or 0 to match fromRow, which takes exactly 1 as sent.
    map.insert(column(ReceiptSent), receiptSent ? 1 : 0);
    map.insert(column(CreatedAt), createdAt);
    if (receiptNo)
        map.insert(column(ReceiptNo), *receiptNo);
    // The reason travels only with the number of the voided receipt; on an ordinary payment a
    // reason is not written.
    if (voidsReceiptNo) {
        map.insert(column(VoidsReceiptNo), *voidsReceiptNo);
        map.insert(column(VoidReason), nullableText(voidReason));
    }
    return map;
}
