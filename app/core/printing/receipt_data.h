#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "fees/payment.h"
#include "members/member.h"

// The gym as its printouts name it, from the gym profile settings.
struct GymProfile
{
    QString name; // "My Gym" when none is set
    QString address;
    QString phone;

    // Reads gym_name, gym_address and gym_phone; throws DatabaseError.
    static GymProfile read();
};

// Everything a printed receipt carries, as printed. Built from a stored
// payment, its member and the gym profile; every layout prints the same.
struct ReceiptData
{
    struct Line
    {
        QString label;
        QString value;
        friend bool operator==(const Line &, const Line &) = default;
    };

    GymProfile gym;
    std::optional<QString> receiptNo; // "R-000123"; absent for a payment without a number
    QString issuedAt;                 // "05 Mar 2025, 10:00", or the payment's date alone
    QString memberName;
    QString rollLabel; // "#0007"
    QString paidFor;   // "Monthly Fee", "Joining Fee"
    int months = 0;    // 0 for a joining fee
    // The months paid for, up to the expiry the payment gave; absent when
    // that expiry is not known (a receipt printed again after a later
    // renewal or adjustment) or for a joining fee.
    std::optional<QString> periodFrom;
    std::optional<QString> periodTo;
    QString amount; // "Rs. 2,500"
    QString method; // "Cash", or the stored text when this build does not know it
    std::optional<QString> validUntil;
    std::optional<QString> notes;

    // validUntil is the expiry ("yyyy-MM-dd") the payment gave the member,
    // when known.
    static ReceiptData from(const Payment &payment, const Member &member, const GymProfile &gym,
                            const std::optional<QString> &validUntil);

    // The labelled lines between the heading and the total, in print order,
    // without those that are absent.
    QList<Line> lines() const;

    // A receipt is for money received: an expiry adjustment's amount-0 row has none.
    static bool isPrintable(const Payment &payment);
};

// Receipts of stored payments. Each throws DatabaseError.
namespace ReceiptSource {

// nullopt when the payment or its member is no longer stored, or the
// payment is not printable. The expiry the payment gave is the member's
// present one while no renewal or adjustment has been stored after it.
std::optional<ReceiptData> forPayment(qint64 paymentId);
// The member's newest printable payment; nullopt when there is none.
std::optional<ReceiptData> latestForMember(qint64 memberId);

} // namespace ReceiptSource
