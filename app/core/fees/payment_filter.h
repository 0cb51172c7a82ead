#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class PaymentSearchIndex;

// The payment history's filters. A payment is listed when it passes every
// filter that is set: its type, the search text (name, roll number or
// phone), its method, its date within the range (both days included) and
// its amount within the bounds. A value type: the Advanced Filters dialog
// edits a copy.
struct PaymentFilter
{
    using DateRange = std::pair<QDate, QDate>;
    static constexpr auto kAll = "all";

    QString type = QString::fromLatin1(kAll);   // "all", "monthly" or "joining"
    QString search;                             // as typed; compared trimmed
    QString method = QString::fromLatin1(kAll); // "all", "cash", "easypaisa" or "jazzcash"
    std::optional<DateRange> dateRange;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;

    // Search, method, range or a bound is set; the type does not count.
    bool hasActiveFilters() const;
    // "Clear Filters": everything but the type.
    void clearAdvanced();

    // The positions of the payments that pass, in their order.
    QList<int> select(const PaymentSearchIndex &index) const;

    // A bound written into its field: no decimal places.
    static QString amountText(double amount);

    friend bool operator==(const PaymentFilter &, const PaymentFilter &) = default;
};
