#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "database/database_helper.h"
#include "fees/payment.h"
#include "fees/payment_history_row.h"

// Writes payments and answers the revenue questions. Dates are "yyyy-MM-dd"
// and compared as text; "today" is the local date of the Clock; sums over no
// rows are 0. Stateless; calls may throw DatabaseError.
class PaymentRepository final
{
public:
    PaymentRepository() = default;

    // Stores the payment (created_at now when empty) and returns it with its
    // id and, unless it is an expiry adjustment, a new receipt number.
    Payment addPayment(const Payment &payment) const;

    // Voids the payment: records, in one write transaction with its log row,
    // a reversing payment of the same member, type and method with the
    // negated amount, dated today (the day the drawer gives the money back),
    // the reason and the voided receipt's number, under a receipt number of
    // its own. Nothing is deleted and no membership date changes. Throws
    // DatabaseError with a message for the desk when the reason is empty, the
    // payment is gone, is a void itself, took no money or was voided before.
    Payment voidPayment(qint64 paymentId, const QString &reason) const;
    std::optional<Payment> getPaymentById(qint64 id) const;

    // Sum of the payments dated from..to, both days included.
    double getRevenueForPeriod(const QString &from, const QString &to) const;
    double getTodayRevenue() const;
    // Today's sum per payment type; "joining" and "monthly" always present.
    QMap<QString, double> getTodayRevenueByType() const;
    // One row per calendar month with payments since the date `months`
    // months before today, oldest first: "month" ("yyyy-MM"), "total",
    // "count", "joining_total", "monthly_total". Throws for months < 1.
    // The totals are plain sums (a void takes its amount back); the count is
    // of payments that stand, neither a void nor voided.
    Rows getMonthlyRevenue(int months) const;
    // Every payment column plus the member's full_name, phone and roll_no;
    // newest payment date first, later inserts first within a day.
    Rows getAllPaymentsWithMembers() const;
    // A payment of the latest payment date that stands (neither a void nor
    // voided); which one when several share it is up to the database.
    std::optional<Payment> getLastPaymentForMember(qint64 memberId) const;
    double getTotalPaidByMember(qint64 memberId) const;

    // The rows of getAllPaymentsWithMembers in the same order, with the
    // columns the fee collection screen's history shows and filters by.
    QList<PaymentHistoryRow> getPaymentHistory() const;
    // The same rows for one member, newest first.
    QList<PaymentHistoryRow> getMemberPayments(qint64 memberId) const;
};
