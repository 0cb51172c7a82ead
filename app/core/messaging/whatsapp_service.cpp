/*
 * Reduces a phone number to digits, puts it in the form that starts with 92 and opens a
 * click-to-chat link through the platform's URL opener, with or without a message. The message
 * builders are separate from that path: they fill placeholders in a template from the settings
 * store, or in wording built here, and return plain unencoded text. Encoding happens only when a
 * message is put into a link, so text must not be encoded beforehand. The class keeps no state of
 * its own; templates are read anew on each call, so an edited one takes effect with the next
 * message.
 */
#include "messaging/whatsapp_service.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include "database/settings.h"
#include "fees/payment.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"

namespace {

using Replacement = std::pair<QString, QString>;

QString digitsOnly(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // Compares against ASCII digits instead of using QChar::isDigit, which also accepts digits
        // of other scripts; the phone pattern and the Latin-1 link rely on this.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

// Whole rupees as plain digits: no grouping, halves away from zero.
QString messageAmount(double amount)
{
    double whole = std::round(amount);
    if (whole == 0.0)
        whole = 0.0; // no "-0" for small negative amounts
    // Format 'f' with no decimals keeps large sums out of exponent form: 2499.5 gives "2500" and
    // 1500000 gives "1500000".
    return QString::number(whole, 'f', 0);
}

// Byte for byte what encodeURIComponent does with the UTF-8 form.
QByteArray encodeUriComponent(const QString &text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    // Worst case: each byte becomes a percent sign and two hex digits.
    encoded.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        // Plain char may be signed; without the cast a byte of 0x80 or more could turn negative
        // and index outside kHex.
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
        if (unreserved) {
            encoded.append(static_cast<char>(c));
        } else {
            encoded.append('%');
            // High half first, then low half: "é" is C3 A9 in UTF-8 and becomes "%C3%A9", a line
            // break becomes "%0A".
            encoded.append(kHex[c >> 4]);
            encoded.append(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

// True only when the link parses, the opener says it can handle it and the opening itself reports
// success.
bool openLink(const QByteArray &encodedLink)
{
    // Already encoded: parse strictly so Qt keeps the text as built.
    const QUrl url = QUrl::fromEncoded(encodedLink, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    UrlOpener &opener = PlatformServices::urlOpener();
    if (!opener.canOpen(url))
        return false;
    return opener.open(url);
}

QByteArray chatLink(const QString &internationalNumber)
{
    // Latin-1 loses nothing here, as toInternational returns ASCII digits only.
    return QByteArray(WhatsAppService::kBaseUrl) + '/' + internationalNumber.toLatin1();
}

QString applied(QString text, std::initializer_list<Replacement> replacements)
{
    // Pairs run in the order given, each over the result of the one before, so a longer phrase
    // that contains a placeholder must come before the placeholder alone.
    for (const auto &[placeholder, value] : replacements)
        text.replace(placeholder, value);
    return text;
}

} // namespace

bool WhatsAppService::isValidPakistaniPhone(const QString &phone)
{
    // Matched on digits only, so "+92 300 1234567" passes as 923001234567, and so do 0300-1234567
    // and 300 1234567. Compiled once, on first use.
    static const QRegularExpression pattern(QStringLiteral("^(0?3[0-9]{9}|923[0-9]{9})$"));
    return pattern.match(digitsOnly(phone)).hasMatch();
}

QString WhatsAppService::toInternational(const QString &phone)
{
    const QString digits = digitsOnly(phone);
    if (digits.isEmpty())
        return {};
    // Already international. The length test keeps a shorter number that merely begins with 92
    // from being taken as complete.
    if (digits.startsWith(QLatin1String("92")) && digits.size() >= 12)
        return digits;
    // The leading 0 gives way to the country code: 03001234567 becomes 923001234567.
    if (digits.startsWith(QLatin1Char('0')) && digits.size() == 11)
        return QStringLiteral("92") + digits.mid(1);
    // The same number written without its 0: 3001234567 becomes 923001234567.
    if (digits.size() == 10)
        return QStringLiteral("92") + digits;
    // Other lengths pass through unchanged; this function converts and does not validate, which is
    // the job of isValidPakistaniPhone.
    return digits;
}

bool WhatsAppService::sendMessage(const QString &phone, const QString &message)
{
    const QString number = toInternational(phone);
    // Without digits the link would name no recipient.
    if (number.isEmpty())
        return false;
    // Encoding the message keeps an "&", "#" or line break in it from ending the text parameter
    // early.
    return openLink(chatLink(number) + "?text=" + encodeUriComponent(message));
}

bool WhatsAppService::openChat(const QString &phone)
{
    const QString number = toInternational(phone);
    if (number.isEmpty())
        return false;
    return openLink(chatLink(number));
}

QString WhatsAppService::welcomeMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                        const QString &planName, double joiningFee, double monthlyFee,
                                        const QString &expiry)
{
    // The fallback is the default template, so both take the same replacements.
    const QString text = Settings::welcomeTemplate.read();
    return applied(text, {
                             {QStringLiteral("{gym}"), gymName},
                             {QStringLiteral("{name}"), memberName},
                             {QStringLiteral("{roll_no}"), rollNo},
                             {QStringLiteral("{plan}"), planName},
                             {QStringLiteral("{joining_fee}"), messageAmount(joiningFee)},
                             {QStringLiteral("{monthly_fee}"), messageAmount(monthlyFee)},
                             {QStringLiteral("{expiry}"), expiry},
                         });
}

QString WhatsAppService::paymentReceiptMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                               double amount, const QString &paymentMethod, const QString &paymentDate,
                                               const QString &newExpiry, const QString &receiptNo)
{
    const QString amountText = messageAmount(amount);
    const QString type = QStringLiteral("Monthly Fee");
    const QString method = methodLabel(paymentMethod);
    // Only a stored template is filled in here; otherwise the wording below is used, which can
    // drop the receipt line altogether where a template shows a dash.
    if (const auto stored = Settings::receiptTemplate.stored()) {
        return applied(*stored,
                       {
                           {QStringLiteral("{gym}"), gymName},
                           {QStringLiteral("{name}"), memberName},
                           {QStringLiteral("{roll_no}"), rollNo},
                           {QStringLiteral("{amount}"), amountText},
                           {QStringLiteral("{type}"), type},
                           {QStringLiteral("{method}"), method},
                           {QStringLiteral("{date}"), paymentDate},
                           {QStringLiteral("{expiry}"), newExpiry},
                           {QStringLiteral("{receipt_no}"), receiptNo.isEmpty() ? QStringLiteral("\u2014") : receiptNo},
                       });
    }
    // Carries its own line break, so a payment without a receipt number leaves no blank line.
    const QString receiptLine =
        receiptNo.isEmpty() ? QString() : QStringLiteral("Receipt: ") + receiptNo + QLatin1Char('\n');
    return QStringLiteral("✅ Payment Received — ") + gymName + QStringLiteral("\n\n") + receiptLine +
           QStringLiteral("Member: ") + memberName + QStringLiteral("\nRoll No: *") + rollNo +
           QStringLiteral("*\nType: ") + type + QStringLiteral("\nAmount: Rs ") + amountText +
           QStringLiteral("\nMethod: ") + method + QStringLiteral("\nDate: ") + paymentDate +
           QStringLiteral("\nValid Until: ") + newExpiry + QStringLiteral("\n\nThank you! 💪 — ") + gymName;
}

QString WhatsAppService::feeReminderMessage(const QString &gymName, const QString &memberName, const QString &rollNo,
                                            double monthlyFee, int daysLeft)
{
    const QString amountText = messageAmount(monthlyFee);
    // Expiring today still counts as "in 0 day(s)".
    const bool expired = daysLeft < 0;
    const QString days = QString::number(daysLeft);
    // Widened before negating, since the lowest int has no positive counterpart. With -3 the
    // phrase is "3 day(s) ago", with 5 it is "in 5 day(s)".
    const QString dayPhrase = expired ? QString::number(-static_cast<qint64>(daysLeft)) + QStringLiteral(" day(s) ago")
                                      : QStringLiteral("in ") + days + QStringLiteral(" day(s)");

    // The placeholders that don't depend on the expiry are filled first; {days} is left for the
    // two cases below.
    if (const auto stored = Settings::feeReminderTemplate.stored()) {
        QString text = applied(*stored, {
                                            {QStringLiteral("{gym}"), gymName},
                                            {QStringLiteral("{name}"), memberName},
                                            {QStringLiteral("{roll_no}"), rollNo},
                                            {QStringLiteral("{amount}"), amountText},
                                        });
        // Only the bare number goes in, as the template supplies the words around it. For an
        // expired member at -3, "expires in *{days} day(s)*" becomes "expired *3 day(s) ago*", and
        // a {days} elsewhere becomes "3 day(s) ago".
        if (!expired)
            return applied(text, {{QStringLiteral("{days}"), days}});
        // Turn the default wording around so it reads in the past tense.
        return applied(text, {
                                 {QStringLiteral("expires in *{days} day(s)*"),
                                  QStringLiteral("expired *") + dayPhrase + QLatin1Char('*')},
                                 {QStringLiteral("expires in {days} day(s)"), QStringLiteral("expired ") + dayPhrase},
                                 {QStringLiteral("{days}"), dayPhrase},
                             });
    }
    const QString status =
        (expired ? QStringLiteral("Your membership expired ") : QStringLiteral("Your membership expires ")) +
        dayPhrase + QLatin1Char('.');
    return QStringLiteral("⚠️ Fee Reminder — ") + gymName + QStringLiteral("\n\nHi ") + memberName +
           QStringLiteral(" (Roll No: ") + rollNo + QStringLiteral("),\n\n") + status +
           QStringLiteral("\nMonthly Fee: Rs ") + amountText +
           QStringLiteral("\n\nPlease renew to continue training!\nContact us anytime — ") + gymName;
}

QString WhatsAppService::inactiveMotivationMessage(const QString &gymName, const QString &memberName,
                                                   const QString &rollNo)
{
    const QString text = Settings::motivationTemplate.read();
    return applied(text, {
                             {QStringLiteral("{gym}"), gymName},
                             {QStringLiteral("{name}"), memberName},
                             {QStringLiteral("{roll_no}"), rollNo},
                         });
}

QString WhatsAppService::methodLabel(const QString &paymentMethod)
{
    // Text that is not recognised as a payment method, empty text included, counts as cash.
    return paymentMethodLabel(paymentMethodFromText(paymentMethod).value_or(PaymentMethod::Cash));
}
