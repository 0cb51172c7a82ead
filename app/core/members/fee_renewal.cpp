/*
 * Works out the expiry a fee payment gives a member and stores the payment together with that
 * renewal. The previewed date and the stored one come from the same rule, expiryFrom: newExpiry
 * feeds it the expiry loaded with the member, collect the one read inside its transaction. Resume
 * and Reset count planMonths, so loadPlanDuration belongs before any date is read. collect leaves
 * this object as it was and returns what it wrote; confirmation and openReceipt build their texts
 * from that result.
 */
#include "members/fee_renewal.h"

#include <cmath>
#include <utility>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "members/member_repository.h"
#include "messaging/whatsapp_service.h"
#include "packages/plan_repository.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

// The parameter hides the field of the same name and has been moved from by the time amountText is
// built, hence this->member. A fee of 2499.5 becomes "2500".
FeeRenewal::FeeRenewal(Member member)
    : member(std::move(member))
    , amountText(QString::number(std::round(this->member.monthlyFee), 'f', 0))
{}

void FeeRenewal::loadPlanDuration()
{
    // Without a match planMonths keeps the value it had, which is 1 on a fresh object. A stored
    // duration of 0 or less is raised to 1, so a payment adds at least one month.
    Guard::guarded(QStringLiteral("Error loading plan duration: "), [this] {
        if (const std::optional<Plan> plan = PlanRepository().findByName(member.plan))
            planMonths = plan->durationMonths >= 1 ? plan->durationMonths : 1;
    });
}

QString FeeRenewal::resumeExpiry() const
{
    return DateHelper::addMonths(member.expiresOn, planMonths);
}

QString FeeRenewal::resetExpiry() const
{
    return DateHelper::addMonths(DateHelper::nowIso(), planMonths);
}

QString FeeRenewal::newExpiry() const
{
    return expiryFrom(member.expiresOn);
}

// Reset and a picked custom date ignore currentExpiry. Custom without a date leaves the switch and
// counts like Resume: from 2027-01-10 with planMonths 3 it gives 2027-04-10.
QString FeeRenewal::expiryFrom(const QString &currentExpiry) const
{
    switch (mode) {
    case RenewalMode::Reset:
        return resetExpiry();
    case RenewalMode::Custom:
        if (customExpiry)
            return *customExpiry;
        break;
    case RenewalMode::Resume:
        break;
    }
    return DateHelper::addMonths(currentExpiry, planMonths);
}

namespace {

// Compares calendar dates only, dropping any time of day, so an expiry later today counts as 0.
// Text that cannot be read gives nullopt, which callers must keep apart from 0.
std::optional<qint64> daysFromToday(const QString &expiry)
{
    const std::optional<QDateTime> moment = DateHelper::parseDateTime(expiry);
    if (!moment)
        return std::nullopt;
    return Clock::today().daysTo(moment->date());
}

} // namespace

bool FeeRenewal::resumeReachesTomorrow() const
{
    // Today itself is not enough. A member expired on 2026-11-15 who pays for one month on
    // 2027-01-10 would resume to 2026-12-15, 26 days ago, so defaultMode picks Reset.
    const std::optional<qint64> days = daysFromToday(resumeExpiry());
    return days && *days > 0;
}

RenewalMode FeeRenewal::defaultMode() const
{
    return resumeReachesTomorrow() ? RenewalMode::Resume : RenewalMode::Reset;
}

std::optional<qint64> FeeRenewal::daysLeft() const
{
    return daysFromToday(newExpiry());
}

QDate FeeRenewal::customPickerStart() const
{
    // A picked date that cannot be read leads straight to today, without trying the resume date.
    if (const auto moment = DateHelper::parseDateTime(customExpiry.value_or(resumeExpiry())))
        return moment->date();
    return Clock::today();
}

// Builds the row without storing it. The 0 for a member without an id never reaches the database
// through collect, which refuses such a member first.
Payment FeeRenewal::paymentFor(double amount) const
{
    Payment payment;
    payment.memberId = member.id.value_or(0);
    payment.amount = amount;
    payment.paymentType = paymentTypeText(PaymentType::Monthly);
    payment.paymentMethod = paymentMethodText(method);
    payment.paymentDate = DateHelper::nowIso();
    payment.monthsPaid = planMonths;
    // An empty text, not NULL, when nothing was typed.
    const QString note = notes.trimmed();
    payment.notes = note.isNull() ? QStringLiteral("") : note;
    payment.receiptSent = false;
    payment.createdAt = DateHelper::nowFull();
    return payment;
}

CollectedFee FeeRenewal::collect() const
{
    // Both checks run before the transaction opens, so a refusal here has nothing to undo.
    if (!member.id)
        throw DatabaseError(QStringLiteral("Cannot collect a fee for a member that has not been stored."));
    const std::optional<double> value = amount();
    if (!value)
        throw DatabaseError(QStringLiteral("The amount is not a number above 0."));
    // A payment without its renewal (or the reverse) would be money taken for
    // nothing: both land or neither does.
    return DatabaseHelper::instance().transaction([&] {
        CollectedFee collected;
        // The insert comes first: it takes the write lock, so the expiry read
        // after it is the stored one and no other window can renew this
        // member before the commit. The expiry the sheet was opened with may
        // be out of date by now.
        collected.payment = PaymentRepository().addPayment(paymentFor(*value));
        const std::optional<Member> current = MemberRepository().getMemberById(*member.id);
        // Throwing inside the transaction also takes back the payment inserted above.
        if (!current)
            throw DatabaseError(QStringLiteral("This member is no longer in the database, so no fee was collected."));
        // If the sheet opened with 10 January and another window has since renewed to 10 February,
        // one resumed month gives 10 March, not 10 February again.
        collected.newExpiry = expiryFrom(current->expiresOn);
        MemberRepository().updateMemberExpiry(*member.id, collected.newExpiry);
        // Name and roll number come from the row just read, not from the sheet's copy, which may
        // be older.
        ActivityLog::append(QLatin1String(ActivityLog::Action::Payment), *member.id, collected.payment.id,
                            QStringLiteral("Payment %1 %2 by %3 from %4 (%5), valid until %6")
                                .arg(formatReceiptNo(collected.payment.receiptNo.value_or(0)),
                                     CurrencyFormatter::format(collected.payment.amount), paymentMethodLabel(method),
                                     current->fullName, current->rollLabel(),
                                     DateHelper::toDisplay(collected.newExpiry)));
        return collected;
    });
}

QString FeeRenewal::confirmation(const CollectedFee &collected) const
{
    return QStringLiteral("%1 received from %2 \u2014 valid until %3")
        .arg(CurrencyFormatter::format(collected.payment.amount), member.fullName,
             DateHelper::toDisplay(collected.newExpiry));
}

// Does not look at sendReceipt; that choice is left to the caller. A payment without a receipt
// number passes an empty text for it.
void FeeRenewal::openReceipt(const CollectedFee &collected) const
{
    const QString message = WhatsAppService::paymentReceiptMessage(
        Settings::gymName.read(), member.fullName, member.rollNoDisplay(), collected.payment.amount,
        collected.payment.paymentMethod, DateHelper::toDisplay(collected.payment.paymentDate),
        DateHelper::toDisplay(collected.newExpiry),
        collected.payment.receiptNo ? formatReceiptNo(*collected.payment.receiptNo) : QString());
    WhatsAppService::sendMessage(member.phone, message);
}
