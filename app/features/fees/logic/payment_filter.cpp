/*
 * Decides which payments the history lists. Subject::of() prepares each row's text, date and
 * amount for comparison; select() and matches() prepare the filter's own texts and leave the
 * decision to passes(), so both follow the same rules. parseAmount() and amountText() convert the
 * bounds from and to text.
 */
#include "features/fees/logic/payment_filter.h"

#include <cmath>

#include <QLocale>

#include "core/utils/formatters.h"
#include "features/fees/models/payment_with_member.h"

PaymentFilter::Subject PaymentFilter::Subject::of(const PaymentWithMember &row)
{
    Subject subject;
    subject.type = row.payment.paymentType;
    subject.nameLower = row.fullName.toLower();
    subject.rollText = QString::number(row.rollNo);
    subject.phoneLower = row.phone.toLower();
    subject.methodLower = row.payment.paymentMethod.toLower();
    // An unreadable date stays null, which matters only once a date range is set.
    if (const auto date = DateHelper::parseDateTime(row.payment.paymentDate))
        subject.date = date->date();
    subject.amount = row.payment.amount;
    return subject;
}

bool PaymentFilter::hasActiveFilters() const
{
    return !search.isEmpty() || method != QLatin1String(kAll) || dateRange || minAmount || maxAmount;
}

void PaymentFilter::clearAdvanced()
{
    search.clear();
    method = QString::fromLatin1(kAll);
    dateRange.reset();
    minAmount.reset();
    maxAmount.reset();
}

// Returns indexes rather than rows, so they are valid only for the list that subjects was built
// from.
QList<int> PaymentFilter::select(const QList<Subject> &subjects) const
{
    // The texts compared against are prepared once, not per payment.
    const QString query = search.trimmed().toLower();
    const QString wanted = method.toLower();
    QList<int> passing;
    passing.reserve(subjects.size());
    for (int i = 0; i < subjects.size(); ++i) {
        if (passes(subjects.at(i), query, wanted))
            passing.append(i);
    }
    return passing;
}

bool PaymentFilter::matches(const Subject &subject) const
{
    return passes(subject, search.trimmed().toLower(), method.toLower());
}

bool PaymentFilter::passes(const Subject &subject, const QString &query, const QString &wantedMethod) const
{
    if (type != QLatin1String(kAll) && subject.type != type)
        return false;
    // One hit among the three fields is enough, and part of a field will do: "15" finds roll
    // numbers 15, 115 and 150.
    if (!query.isEmpty() && !subject.nameLower.contains(query) && !subject.rollText.contains(query) &&
        !subject.phoneLower.contains(query))
        return false;
    if (method != QLatin1String(kAll) && subject.methodLower != wantedMethod)
        return false;
    // Written as a negated comparison so that a NaN amount fails the bound; "amount < minimum"
    // would let it through. An amount equal to a bound passes.
    if (minAmount && !(subject.amount >= *minAmount))
        return false;
    if (maxAmount && !(subject.amount <= *maxAmount))
        return false;
    if (dateRange) {
        // A null date must be turned away explicitly, since it would otherwise compare as earlier
        // than any valid day.
        if (!subject.date.isValid() || subject.date < dateRange->first || subject.date > dateRange->second)
            return false;
    }
    return true;
}

std::optional<double> PaymentFilter::parseAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // "1500", "1500.5", "1e3"; and "1,500" as the screen writes amounts.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    // The parser also accepts "inf" and "nan", which are useless as bounds.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString PaymentFilter::amountText(double amount)
{
    // Format 'f' avoids an exponent for large amounts, and zero decimals round: 1500.75 becomes
    // "1501".
    return QString::number(amount, 'f', 0);
}
