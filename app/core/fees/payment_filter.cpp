/*
 * Picks the payments that pass the set filters and returns their positions. Text conditions are
 * settled first, once per distinct member, type and method of the index; each payment is then
 * decided by looking up those flags and comparing its amount and day. The positions fit only the
 * list of rows the index was built from.
 */
#include "fees/payment_filter.h"

#include "fees/payment_search_index.h"
#include "utils/formatters.h"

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

QList<int> PaymentFilter::select(const PaymentSearchIndex &index) const
{
    // Each condition is settled once per member, type or method, not per payment.
    const auto flags = [](qsizetype size, auto &&passes) {
        QList<bool> result(size);
        for (qsizetype i = 0; i < size; ++i)
            result[i] = passes(i);
        return result;
    };
    const QString query = search.trimmed().toLower();
    const QList<bool> members = flags(index.members().size(), [&](qsizetype i) {
        const PaymentSearchIndex::Member &member = index.members().at(i);
        // Substring matches, so "12" finds roll numbers 12 and 112; an empty query passes each
        // member.
        return query.isEmpty() || member.nameLower.contains(query) || member.rollText.contains(query) ||
               member.phoneLower.contains(query);
    });
    const QList<bool> types = flags(
        index.types().size(), [&](qsizetype i) { return type == QLatin1String(kAll) || index.types().at(i) == type; });
    // The index holds methods lower-cased but types as stored, so only the method is lowered
    // before comparing.
    const QString wanted = method.toLower();
    const QList<bool> methods = flags(index.methods().size(), [&](qsizetype i) {
        return method == QLatin1String(kAll) || index.methods().at(i) == wanted;
    });
    const qint64 first = dateRange ? dateRange->first.toJulianDay() : 0;
    const qint64 last = dateRange ? dateRange->second.toJulianDay() : 0;

    QList<int> passing;
    passing.reserve(index.entries().size());
    for (qsizetype i = 0; i < index.entries().size(); ++i) {
        const PaymentSearchIndex::Entry &entry = index.entries().at(i);
        if (!types.at(entry.type) || !members.at(entry.member) || !methods.at(entry.method))
            continue;
        // The negated comparisons make a NaN amount fail a bound that is set.
        if ((minAmount && !(entry.amount >= *minAmount)) || (maxAmount && !(entry.amount <= *maxAmount)))
            continue;
        // A payment whose date could not be read is listed only while no range is set.
        if (dateRange && (entry.day == PaymentSearchIndex::kNoDay || entry.day < first || entry.day > last))
            continue;
        passing.append(int(i));
    }
    return passing;
}

QString PaymentFilter::amountText(double amount)
{
    // Fixed notation keeps large amounts out of exponent form: 1500000 gives "1500000", not
    // "1.5e+06".
    return QString::number(amount, 'f', 0);
}
