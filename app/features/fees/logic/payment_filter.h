#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct PaymentWithMember;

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

    // What a payment is compared by, prepared once per load so that a
    // keystroke is a plain scan of the list.
    struct Subject
    {
        QString type;
        QString nameLower;
        QString rollText;
        QString phoneLower;
        QString methodLower;
        QDate date; // null when the payment date cannot be read
        double amount = 0.0;

        static Subject of(const PaymentWithMember &row);
    };

    // Search, method, range or a bound is set; the type does not count.
    bool hasActiveFilters() const;
    // "Clear Filters": everything but the type.
    void clearAdvanced();

    // The positions in subjects of the payments that pass, in their order.
    QList<int> select(const QList<Subject> &subjects) const;
    bool matches(const Subject &subject) const;

    // An amount field: a finite decimal number (blanks around it and
    // thousands separators allowed); nullopt for anything else.
    static std::optional<double> parseAmount(const QString &text);
    // A bound written into its field: no decimal places.
    static QString amountText(double amount);

    friend bool operator==(const PaymentFilter &, const PaymentFilter &) = default;

private:
    bool passes(const Subject &subject, const QString &query, const QString &method) const;
};
