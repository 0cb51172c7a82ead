#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

class QSqlQuery;

// What a payment was for, stored as "monthly", "joining" or "adjustment" (an
// amount-0 record of an expiry change).
enum class PaymentType { Monthly, Joining, Adjustment };

QString paymentTypeText(PaymentType type);
// nullopt for any other text.
std::optional<PaymentType> paymentTypeFromText(QStringView text);

// How a fee was paid, stored as "cash", "easypaisa" or "jazzcash".
enum class PaymentMethod { Cash, EasyPaisa, JazzCash };

// Every method in the order the screens offer them, with the name shown for
// it (receipts, tiles, lists) and the symbols the screens put beside it.
struct PaymentMethodInfo
{
    PaymentMethod method;
    const char *text;         // as stored
    const char *label;        // as shown
    const char *tileSymbol;   // on the collect sheet's tile, UTF-8
    const char *filterSymbol; // before the name in the history's filter, UTF-8
};
inline constexpr std::array<PaymentMethodInfo, 3> kPaymentMethods{{
    {PaymentMethod::Cash, "cash", "Cash", "💵", "💵"},
    {PaymentMethod::EasyPaisa, "easypaisa", "EasyPaisa", "🟢", "📱"},
    {PaymentMethod::JazzCash, "jazzcash", "JazzCash", "🔴", "🔸"},
}};

QString paymentMethodText(PaymentMethod method);
// nullopt for any other text; the stored text is matched exactly.
std::optional<PaymentMethod> paymentMethodFromText(QStringView text);
QString paymentMethodLabel(PaymentMethod method);

// One row of the payments table: a fee received, or an amount-0 record of an
// expiry adjustment. Money is in rupees; dates are "yyyy-MM-dd".
struct Payment
{
    std::optional<qint64> id; // absent until stored
    qint64 memberId = 0;
    double amount = 0.0;
    // The texts as stored: a file from elsewhere may hold ones this build
    // does not know, and a save must not rewrite them. Read them through
    // type() and method().
    QString paymentType = paymentTypeText(PaymentType::Monthly);
    QString paymentMethod;
    QString paymentDate;
    int monthsPaid = 1;
    std::optional<QString> notes;
    bool receiptSent = false;
    QString createdAt;               // "yyyy-MM-dd HH:mm:ss"
    std::optional<qint64> receiptNo; // absent until stored
    // Set on a void only: the receipt it reverses, and why.
    std::optional<qint64> voidsReceiptNo;
    std::optional<QString> voidReason;

    // Reads a column map; missing or NULL columns take their defaults, and
    // only a stored 1 counts as a sent receipt.
    static Payment fromMap(const QVariantMap &map);
    // Reads every remaining row of an executed SELECT over payments columns.
    static QList<Payment> fromQuery(QSqlQuery &query);

    // Every column under its name, notes as NULL when absent, receipt_sent as
    // 1 or 0; "id" and "receipt_no" only when set, the void's two columns
    // only on a void.
    QVariantMap toMap() const;

    // nullopt for a stored text this build does not know.
    std::optional<PaymentType> type() const { return paymentTypeFromText(paymentType); }
    std::optional<PaymentMethod> method() const { return paymentMethodFromText(paymentMethod); }
    bool isVoid() const { return voidsReceiptNo.has_value(); }

    friend bool operator==(const Payment &, const Payment &) = default;
};
