/*
 * Sums one day's payments by method, keeping voids apart from takings. forDay first lays out a
 * zero line for each known method, then fills the lines from one grouped query and appends a line
 * for any other stored method. The day's totals are added up from the lines at each call, so they
 * follow any change to the lines.
 */
#include "fees/cash_close.h"

#include <QSqlQuery>

#include <algorithm>

#include "database/database_helper.h"
#include "database/sql.h"
#include "fees/payment.h"

namespace {

// An unknown method is shown by its stored text, and only a missing one as "Not given".
QString labelOf(const QString &method)
{
    if (const std::optional<PaymentMethod> known = paymentMethodFromText(method))
        return paymentMethodLabel(*known);
    return method.isEmpty() ? QStringLiteral("Not given") : method;
}

} // namespace

namespace {

// The member pointer picks the field to add; an empty list gives zero.
template<typename Value> Value total(const QList<CashCloseLine> &lines, Value CashCloseLine::*field)
{
    Value sum{};
    for (const CashCloseLine &line : lines)
        sum += line.*field;
    return sum;
}

} // namespace

int CashClose::payments() const
{
    return total(lines, &CashCloseLine::payments);
}

double CashClose::received() const
{
    return total(lines, &CashCloseLine::received);
}

int CashClose::voids() const
{
    return total(lines, &CashCloseLine::voids);
}

double CashClose::voided() const
{
    return total(lines, &CashCloseLine::voided);
}

CashClose CashClose::forDay(const QSqlDatabase &db, const QString &date)
{
    CashClose close;
    close.date = date;
    for (const PaymentMethodInfo &info : kPaymentMethods) {
        CashCloseLine line;
        line.method = QString::fromLatin1(info.text);
        line.label = QString::fromLatin1(info.label);
        close.lines.append(line);
    }
    // A void is a row with voids_receipt_no set. Three payments of 1000 and a void of -1000 give
    // 3, 3000, 1 and -1000, net 2000. COALESCE puts NULL and empty methods in one group, and IS
    // NOT keeps rows whose payment_type is NULL, which <> would drop.
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("SELECT COALESCE(payment_method, ''), "
                                 "SUM(CASE WHEN voids_receipt_no IS NULL THEN 1 ELSE 0 END), "
                                 "COALESCE(SUM(CASE WHEN voids_receipt_no IS NULL THEN amount ELSE 0 END), 0), "
                                 "SUM(CASE WHEN voids_receipt_no IS NULL THEN 0 ELSE 1 END), "
                                 "COALESCE(SUM(CASE WHEN voids_receipt_no IS NULL THEN 0 ELSE amount END), 0) "
                                 "FROM payments WHERE payment_date = ? AND payment_type IS NOT 'adjustment' "
                                 "GROUP BY COALESCE(payment_method, '') ORDER BY COALESCE(payment_method, '')"),
                  {date});
    while (query.next()) {
        const QString method = query.value(0).toString();
        auto line = std::find_if(close.lines.begin(), close.lines.end(),
                                 [&](const CashCloseLine &known) { return known.method == method; });
        // Appended lines follow the query's ORDER BY, so they come sorted after the known ones.
        if (line == close.lines.end()) {
            CashCloseLine other;
            other.method = method;
            other.label = labelOf(method);
            close.lines.append(other);
            line = close.lines.end() - 1;
        }
        // Plain assignment is enough, since grouping yields one row per method.
        line->payments = query.value(1).toInt();
        line->received = query.value(2).toDouble();
        line->voids = query.value(3).toInt();
        line->voided = query.value(4).toDouble();
    }
    return close;
}

CashClose CashClose::forDay(const QString &date)
{
    return forDay(DatabaseHelper::instance().database(), date);
}
