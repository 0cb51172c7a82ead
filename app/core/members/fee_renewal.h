#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "fees/payment.h"
#include "members/member.h"
#include "utils/money.h"

// How a payment moves the expiry: planMonths months counted from the
// member's current expiry (Resume), from today (Reset), or a chosen date
// (Custom; without one, as Resume).
enum class RenewalMode { Resume, Reset, Custom };

// What a confirmed collection wrote.
struct CollectedFee
{
    Payment payment;
    QString newExpiry; // "yyyy-MM-dd", or the unreadable stored text kept as it was
};

// The one piece of logic behind both collect-fee sheets: what the sheet
// edits (a copy, written only by collect()), the renewal dates it previews,
// the amount rule, and the payment with its renewal. No widgets.
struct FeeRenewal
{
    Member member;      // as the opening screen loaded it
    QString amountText; // the monthly fee as a whole number at first
    QString notes;      // stored trimmed
    PaymentMethod method = PaymentMethod::Cash;
    bool sendReceipt = true;
    int planMonths = 1; // months one payment adds
    RenewalMode mode = RenewalMode::Resume;
    std::optional<QString> customExpiry; // "yyyy-MM-dd" once picked

    explicit FeeRenewal(Member member);

    // planMonths from the plan carrying the member's plan name, active or
    // not (an empty duration counts as 1). No such plan, or a failed lookup
    // (logged): 1 month, nothing reported.
    void loadPlanDuration();

    QString resumeExpiry() const;
    QString resetExpiry() const;
    // The expiry the current mode gives, from the member as loaded.
    QString newExpiry() const;
    // The same rule applied to another current expiry (Resume counts from it).
    QString expiryFrom(const QString &currentExpiry) const;
    // Whether the resume date lies after today: a paying member who is still
    // due the next day would have paid for nothing. An unreadable expiry
    // never reaches it.
    bool resumeReachesTomorrow() const;
    // The mode a sheet preselects: Resume, unless it would not reach
    // tomorrow; then Reset.
    RenewalMode defaultMode() const;
    // Days from today to the expiry the current mode gives (0: due today,
    // negative: still expired); nullopt for an unreadable expiry.
    std::optional<qint64> daysLeft() const;

    // Where the custom date picker starts: the custom date, else the resume
    // date, else today.
    QDate customPickerStart() const;

    // The amount typed, as Money::parseAmount reads it.
    std::optional<double> amount() const { return Money::parseAmount(amountText); }

    // The "monthly" row a confirmation stores, dated today.
    Payment paymentFor(double amount) const;

    // Stores the payment and renews the member (active, new expiry, both
    // marks cleared) in one transaction: both land or neither does. The new
    // expiry follows the mode from the expiry stored at that moment, not the
    // one in `member`, so a renewal made meanwhile elsewhere is not lost.
    // Throws DatabaseError, also for an amount Money::parseAmount refuses or a
    // member no longer stored.
    CollectedFee collect() const;

    // The line the window shows once it landed: "Rs. 2,500 received from
    // NAME — valid until 21 Jan 2027".
    QString confirmation(const CollectedFee &collected) const;

    // Composes the receipt from the receipt template and the gym name (absent:
    // "My Gym") and hands the WhatsApp link to the system; its answer is not
    // looked at. May throw DatabaseError from the settings read.
    void openReceipt(const CollectedFee &collected) const;
};
