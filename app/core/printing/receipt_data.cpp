/*
 * Builds the texts of a printed receipt from a stored payment. forPayment() and latestForMember()
 * select the payment row, and receiptOf() adds the member, the gym profile and, where it is still
 * known, the expiry. ReceiptData::from() formats these into strings without running a query
 * itself, and lines() later puts them in print order. A missing payment or member, or an
 * unprintable payment, ends the chain with nullopt.
 */
#include "printing/receipt_data.h"

#include <QDate>
#include <QSqlQuery>

#include "database/database_helper.h"
#include "database/settings.h"
#include "fees/receipt_number.h"
#include "members/member_repository.h"
#include "utils/formatters.h"

namespace {

QString issuedAtText(const Payment &payment)
{
    const std::optional<QDateTime> created = DateHelper::parseDateTime(payment.createdAt);
    // The colon shows that the stored text includes a time. A bare date such as "2025-03-05" could
    // otherwise print with a midnight nobody recorded, so the payment date is shown instead.
    if (created && created->isValid() && payment.createdAt.contains(QLatin1Char(':')))
        return TextFormat::moment(*created);
    return DateHelper::toDisplay(payment.paymentDate);
}

QString methodText(const Payment &payment)
{
    const std::optional<PaymentMethod> method = payment.method();
    return method ? paymentMethodLabel(*method) : payment.paymentMethod;
}

// Blank text counts as absent, so lines() prints no empty Note row.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

GymProfile GymProfile::read()
{
    const QMap<QString, QString> stored =
        Settings::values({Settings::gymName.name(), Settings::gymAddress.name(), Settings::gymPhone.name()});
    GymProfile gym;
    gym.name = stored.value(Settings::gymName.name()).trimmed();
    // The name is trimmed first, so one of blanks only also gets the fallback.
    if (gym.name.isEmpty())
        gym.name = QString::fromLatin1(Settings::gymName.fallback);
    gym.address = stored.value(Settings::gymAddress.name()).trimmed();
    gym.phone = stored.value(Settings::gymPhone.name()).trimmed();
    return gym;
}

bool ReceiptData::isPrintable(const Payment &payment)
{
    return payment.type() != PaymentType::Adjustment;
}

ReceiptData ReceiptData::from(const Payment &payment, const Member &member, const GymProfile &gym,
                              const std::optional<QString> &validUntil)
{
    ReceiptData receipt;
    receipt.gym = gym;
    if (payment.receiptNo)
        receipt.receiptNo = formatReceiptNo(*payment.receiptNo);
    receipt.issuedAt = issuedAtText(payment);
    receipt.memberName = member.fullName.trimmed();
    receipt.rollLabel = member.rollLabel();
    const bool joining = payment.type() == PaymentType::Joining;
    receipt.paidFor = joining ? QStringLiteral("Joining Fee") : QStringLiteral("Monthly Fee");
    // A stored 0 still prints as one month, which also keeps the period below from starting and
    // ending on the same day. The 0 for a joining fee makes lines() leave out the Months row.
    receipt.months = joining ? 0 : std::max(1, payment.monthsPaid);
    receipt.amount = CurrencyFormatter::format(payment.amount);
    receipt.method = methodText(payment);
    receipt.notes = nonBlank(payment.notes);

    // Only the first ten characters are parsed, so an expiry stored with a time, such as
    // "2027-01-21T00:00:00", is accepted too. An absent or malformed one gives an invalid date,
    // and then validUntil, periodFrom and periodTo all stay absent.
    const QDate until = validUntil ? QDate::fromString(validUntil->left(10), Qt::ISODate) : QDate();
    if (until.isValid()) {
        receipt.validUntil = DateHelper::toDisplay(*validUntil);
        if (!joining) {
            // Counts back from the expiry, not forward from the payment date: three months up to
            // 2027-01-21 start on 2026-10-21. Where the day does not exist, addMonths() takes the
            // last day of the month, so one month before 2027-03-31 is 2027-02-28.
            receipt.periodFrom = DateHelper::toDisplay(DateHelper::toIso(until.addMonths(-receipt.months)));
            receipt.periodTo = receipt.validUntil;
        }
    }
    return receipt;
}

QList<ReceiptData::Line> ReceiptData::lines() const
{
    QList<Line> lines;
    if (receiptNo)
        lines.append({QStringLiteral("Receipt No."), *receiptNo});
    lines.append({QStringLiteral("Date"), issuedAt});
    lines.append({QStringLiteral("Member"), memberName});
    lines.append({QStringLiteral("Roll No."), rollLabel});
    lines.append({QStringLiteral("Paid for"), paidFor});
    if (months > 0)
        lines.append({QStringLiteral("Months"), QString::number(months)});
    if (periodFrom && periodTo)
        lines.append({QStringLiteral("Period"), *periodFrom + QStringLiteral(" \u2013 ") + *periodTo});
    lines.append({QStringLiteral("Method"), method});
    if (validUntil)
        lines.append({QStringLiteral("Valid until"), *validUntil});
    if (notes)
        lines.append({QStringLiteral("Note"), *notes});
    return lines;
}

namespace ReceiptSource {

namespace {

std::optional<ReceiptData> receiptOf(const Payment &payment)
{
    if (!ReceiptData::isPrintable(payment))
        return std::nullopt;
    const std::optional<Member> member = MemberRepository().getMemberById(payment.memberId);
    if (!member)
        return std::nullopt;
    // Only a renewal or an adjustment moves the expiry; a joining fee paid
    // later leaves it where this payment put it.
    QSqlQuery later = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT 1 FROM payments WHERE member_id = ? AND id > ? AND payment_type <> 'joining' LIMIT 1"),
        {payment.memberId, payment.id.value_or(0)});
    // A row found above means the member's present expiry may come from that later payment, so it
    // is left unknown. The order is taken from ids, not dates, so a renewal entered later under an
    // earlier date counts as well.
    std::optional<QString> validUntil;
    if (!later.next())
        validUntil = member->expiresOn;
    return ReceiptData::from(payment, *member, GymProfile::read(), validUntil);
}

} // namespace

std::optional<ReceiptData> forPayment(qint64 paymentId)
{
    QSqlQuery query =
        DatabaseHelper::instance().exec(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {paymentId});
    const QList<Payment> payments = Payment::fromQuery(query);
    if (payments.isEmpty())
        return std::nullopt;
    return receiptOf(payments.first());
}

std::optional<ReceiptData> latestForMember(qint64 memberId)
{
    // Of two payments on the same date, the one with the higher id wins. If a back-dated renewal
    // was stored after the chosen payment, receiptOf() finds it by its id and leaves the expiry
    // out.
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT * FROM payments WHERE member_id = ? AND payment_type <> 'adjustment' "
                       "ORDER BY payment_date DESC, id DESC LIMIT 1"),
        {memberId});
    const QList<Payment> payments = Payment::fromQuery(query);
    if (payments.isEmpty())
        return std::nullopt;
    return receiptOf(payments.first());
}

} // namespace ReceiptSource
