#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QSqlQuery;

// One row of the payments table: a fee received, or an amount-0 record of an
// expiry adjustment. Money is in rupees; dates are "yyyy-MM-dd".
struct Payment
{
    static constexpr auto kMonthly = "monthly";
    static constexpr auto kJoining = "joining";
    static constexpr auto kAdjustment = "adjustment";
    static constexpr auto kCash = "cash";

    std::optional<qint64> id; // absent until stored
    qint64 memberId = 0;
    double amount = 0.0;
    QString paymentType = QString::fromLatin1(kMonthly);
    QString paymentMethod;
    QString paymentDate;
    int monthsPaid = 1;
    std::optional<QString> notes;
    bool receiptSent = false;
    QString createdAt; // "yyyy-MM-dd HH:mm:ss"

    // Reads a column map; missing or NULL columns take their defaults, and
    // only a stored 1 counts as a sent receipt.
    static Payment fromMap(const QVariantMap &map);
    // Reads every remaining row of an executed SELECT over payments columns.
    static QList<Payment> fromQuery(QSqlQuery &query);

    // Every column under its name, notes as NULL when absent, receipt_sent as
    // 1 or 0; "id" only when set.
    QVariantMap toMap() const;

    friend bool operator==(const Payment &, const Payment &) = default;
};
