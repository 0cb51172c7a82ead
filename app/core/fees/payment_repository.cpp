#include "fees/payment_repository.h"

#include <QSqlQuery>

#include "activity/activity_log.h"
#include "database/row_reader.h"
#include "database/sql.h"
#include "fees/receipt_number.h"
#include "utils/database_error.h"
#include "utils/formatters.h"

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

double sum(const QString &sql, const QVariantList &arguments)
{
    QSqlQuery query = db().exec(sql, arguments);
    return query.next() ? query.value(0).toDouble() : 0.0;
}

// A payment that stands: not a void, and no void names its receipt.
constexpr auto kStands = "voids_receipt_no IS NULL AND NOT EXISTS "
                         "(SELECT 1 FROM payments v WHERE v.voids_receipt_no = payments.receipt_no)";

// The history's columns; a voided row carries its void's reason (found
// through the unique index on voids_receipt_no, one lookup a row).
QString historySelect()
{
    return QStringLiteral("SELECT p.id, p.member_id, p.amount, p.payment_type, p.payment_method, "
                          "p.payment_date, m.full_name, m.phone, m.roll_no, p.receipt_no, p.voids_receipt_no, "
                          "CASE WHEN v.id IS NULL THEN NULL ELSE COALESCE(v.void_reason, '') END AS voided_for "
                          "FROM payments p JOIN members m ON p.member_id = m.id "
                          "LEFT JOIN payments v ON v.voids_receipt_no = p.receipt_no ");
}

} // namespace

Payment PaymentRepository::addPayment(const Payment &payment) const
{
    Payment stored = payment;
    if (stored.createdAt.isEmpty())
        stored.createdAt = DateHelper::nowFull();
    // Only the counter hands numbers out: a number brought in with the row
    // could collide with another payment's and replace it.
    stored.receiptNo.reset();
    return db().transaction([&] {
        // The counter first: its write takes the lock, so no other connection
        // can take the same number before this commit.
        if (stored.type() != PaymentType::Adjustment)
            stored.receiptNo = takeReceiptNo(db().database());
        stored.id =
            db().exec(Sql::insertOrReplace(QStringLiteral("payments"), stored.toMap())).lastInsertId().toLongLong();
        return stored;
    });
}

std::optional<Payment> PaymentRepository::getPaymentById(qint64 id) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {id});
    const QList<Payment> payments = Payment::fromQuery(query);
    if (payments.isEmpty())
        return std::nullopt;
    return payments.first();
}

Payment PaymentRepository::voidPayment(qint64 paymentId, const QString &reason) const
{
    const QString why = reason.simplified();
    if (why.isEmpty())
        throw DatabaseError(QStringLiteral("Give a reason for the void."));
    return db().transaction([&] {
        // The counter first, as for any payment: it takes the write lock, so
        // the checks below read what is stored and no second void of the same
        // receipt can slip in before this commit.
        const qint64 number = takeReceiptNo(db().database());
        const std::optional<Payment> original = getPaymentById(paymentId);
        if (!original)
            throw DatabaseError(QStringLiteral("This payment is no longer in the database."));
        if (original->isVoid())
            throw DatabaseError(QStringLiteral("This is the void of receipt %1; a void cannot be voided.")
                                    .arg(formatReceiptNo(*original->voidsReceiptNo)));
        if (!original->receiptNo || original->type() == PaymentType::Adjustment)
            throw DatabaseError(QStringLiteral("This record took no money, so there is nothing to void."));
        QSqlQuery already =
            db().exec(QStringLiteral("SELECT 1 FROM payments WHERE voids_receipt_no = ?"), {*original->receiptNo});
        if (already.next())
            throw DatabaseError(
                QStringLiteral("Receipt %1 was already voided.").arg(formatReceiptNo(*original->receiptNo)));
        already.finish();

        Payment reversal;
        reversal.memberId = original->memberId;
        reversal.amount = -original->amount;
        reversal.paymentType = original->paymentType;
        reversal.paymentMethod = original->paymentMethod;
        reversal.paymentDate = DateHelper::nowIso();
        // No months: a sum of months paid stays right too.
        reversal.monthsPaid = 0;
        reversal.notes = QStringLiteral("Void of %1: %2").arg(formatReceiptNo(*original->receiptNo), why);
        reversal.createdAt = DateHelper::nowFull();
        reversal.receiptNo = number;
        reversal.voidsReceiptNo = original->receiptNo;
        reversal.voidReason = why;
        reversal.id =
            db().exec(Sql::insertOrReplace(QStringLiteral("payments"), reversal.toMap())).lastInsertId().toLongLong();
        ActivityLog::append(
            db().database(), QLatin1String(ActivityLog::Action::Void), original->memberId, reversal.id,
            QStringLiteral("Payment %1 %2 voided: %3")
                .arg(formatReceiptNo(*original->receiptNo), CurrencyFormatter::format(original->amount), why));
        return reversal;
    });
}

double PaymentRepository::getRevenueForPeriod(const QString &from, const QString &to) const
{
    return sum(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) as total FROM payments WHERE payment_date BETWEEN ? AND ?"),
        {from, to});
}

double PaymentRepository::getTodayRevenue() const
{
    const QString today = DateHelper::nowIso();
    return getRevenueForPeriod(today, today);
}

QMap<QString, double> PaymentRepository::getTodayRevenueByType() const
{
    QMap<QString, double> totals{{paymentTypeText(PaymentType::Joining), 0.0},
                                 {paymentTypeText(PaymentType::Monthly), 0.0}};
    QSqlQuery query = db().exec(QStringLiteral("SELECT payment_type, COALESCE(SUM(amount), 0) as total FROM payments "
                                               "WHERE payment_date = ? GROUP BY payment_type"),
                                {DateHelper::nowIso()});
    while (query.next())
        totals.insert(query.value(0).toString(), query.value(1).toDouble());
    return totals;
}

Rows PaymentRepository::getMonthlyRevenue(int months) const
{
    if (months < 1)
        throw DatabaseError(QStringLiteral("The revenue period must be at least one month, not %1.").arg(months));
    // The count is an int written as decimal digits; today comes from the
    // Clock, never from SQLite's own 'now'. Dates are stored "yyyy-MM-dd...",
    // so the month is their first seven characters (cheaper than strftime on
    // every row). A payment dated after this month is not a bar of its own.
    const QString sql = QStringLiteral("SELECT substr(payment_date, 1, 7) as month, SUM(amount) as total, "
                                       "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) as count, "
                                       "SUM(CASE WHEN payment_type='joining' THEN amount ELSE 0 END) as joining_total, "
                                       "SUM(CASE WHEN payment_type='monthly' THEN amount ELSE 0 END) as monthly_total "
                                       "FROM payments WHERE payment_date >= date(?, '-%1 months') "
                                       "AND payment_date < date(?, 'start of month', '+1 month') "
                                       "GROUP BY month ORDER BY month ASC")
                            .arg(months)
                            .arg(QLatin1String(kStands));
    const QString today = DateHelper::nowIso();
    return readMaps(db().exec(sql, {today, today}));
}

Rows PaymentRepository::getAllPaymentsWithMembers() const
{
    return readMaps(db().exec(QStringLiteral("SELECT p.*, m.full_name, m.phone, m.roll_no FROM payments p "
                                             "JOIN members m ON p.member_id = m.id "
                                             "ORDER BY p.payment_date DESC, p.id DESC")));
}

std::optional<Payment> PaymentRepository::getLastPaymentForMember(qint64 memberId) const
{
    QSqlQuery query = db().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ? AND ") +
                                    QLatin1String(kStands) + QStringLiteral(" ORDER BY payment_date DESC LIMIT 1"),
                                {memberId});
    const QList<Payment> payments = Payment::fromQuery(query);
    if (payments.isEmpty())
        return std::nullopt;
    return payments.first();
}

double PaymentRepository::getTotalPaidByMember(qint64 memberId) const
{
    return sum(QStringLiteral("SELECT COALESCE(SUM(amount), 0) as total FROM payments WHERE member_id = ?"),
               {memberId});
}

QList<PaymentHistoryRow> PaymentRepository::getPaymentHistory() const
{
    // Only the columns shown: a year of payments is tens of thousands of rows.
    QSqlQuery query = db().exec(historySelect() + QStringLiteral("ORDER BY p.payment_date DESC, p.id DESC"));
    return readAll(query, PaymentHistoryRow::kColumns, PaymentHistoryRow::read);
}

QList<PaymentHistoryRow> PaymentRepository::getMemberPayments(qint64 memberId) const
{
    QSqlQuery query = db().exec(
        historySelect() + QStringLiteral("WHERE p.member_id = ? ORDER BY p.payment_date DESC, p.id DESC"), {memberId});
    return readAll(query, PaymentHistoryRow::kColumns, PaymentHistoryRow::read);
}
