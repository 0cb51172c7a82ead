// Phone numbers: any text gives a number of digits only, and every number the
// check accepts turns into the one "923XXXXXXXXX" form a chat link carries.
#include "fuzz_input.h"
#include "messaging/whatsapp_service.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString phone = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const bool valid = WhatsAppService::isValidPakistaniPhone(phone);
    const QString international = WhatsAppService::toInternational(phone);
    for (const QChar c : international)
        FUZZ_CHECK(c >= QLatin1Char('0') && c <= QLatin1Char('9'), phone + QStringLiteral(" -> ") + international);
    if (valid) {
        static const QRegularExpression form(QStringLiteral("^923[0-9]{9}$"));
        FUZZ_CHECK(form.match(international).hasMatch(), phone + QStringLiteral(" -> ") + international);
        // The international form is itself a valid number and stays as it is.
        FUZZ_CHECK(WhatsAppService::isValidPakistaniPhone(international), international);
        FUZZ_CHECK(WhatsAppService::toInternational(international) == international, international);
    }
    return 0;
}
