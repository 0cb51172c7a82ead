#pragma once

#include <QString>

// Pakistani mobile numbers, WhatsApp click-to-chat links and the four
// member messages composed from the editable templates in the settings store.
// The builders and openers read settings and may throw DatabaseError.
class WhatsAppService final
{
public:
    WhatsAppService() = delete;

    static constexpr auto kBaseUrl = "https://wa.me";

    // 03XXXXXXXXX, 3XXXXXXXXX or 923XXXXXXXXX once every non-digit is dropped.
    static bool isValidPakistaniPhone(const QString &phone);
    // The digits in the "92..." form the link carries; empty without digits.
    static QString toInternational(const QString &phone);

    // True once the chat link with the message was handed to the system.
    static bool sendMessage(const QString &phone, const QString &message);
    // Opens an empty chat; false when the link cannot be made or opened.
    static bool openChat(const QString &phone);

    static QString welcomeMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                  const QString &planName, double joiningFee, double monthlyFee, const QString &expiry);
    // receiptNo as shown ("R-000123"); a template's {receipt_no} reads "—"
    // without one.
    static QString paymentReceiptMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                         double amount, const QString &paymentMethod, const QString &paymentDate,
                                         const QString &newExpiry, const QString &receiptNo = {});
    static QString feeReminderMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                      double monthlyFee, int daysLeft);
    static QString inactiveMotivationMessage(const QString &gymName, const QString &memberName, const QString &rollNo);

    // "EasyPaisa", "JazzCash", and "Cash" for anything else.
    static QString methodLabel(const QString &paymentMethod);
};
