// Message templates: any stored template filled with any member's details
// composes without a crash, and a template without placeholders comes back
// as stored.
#include "database/settings.h"
#include "fuzz_input.h"
#include "fuzz_main.h"
#include "messaging/whatsapp_service.h"
#include "support/test_env.h"

namespace {
// Built after Qt's own globals (the SQL connections), so that it is taken
// down before them when the fuzzer exits.
TestEnv &testEnv()
{
    static TestEnv env;
    return env;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzStartQt(argc, argv);
    testEnv();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t which = input.byte() % 4;
    const int days = input.int32();
    const double money = input.real();
    const QString stored = input.text();
    const QString gym = input.text();
    const QString name = input.text();
    const QString roll = input.text();
    const QString other = input.text();

    const Settings::Template *templates[] = {&Settings::welcomeTemplate, &Settings::receiptTemplate,
                                             &Settings::feeReminderTemplate, &Settings::motivationTemplate};
    const Settings::Template &chosen = *templates[which];
    chosen.write(stored);

    QString message;
    switch (which) {
    case 0:
        message = WhatsAppService::welcomeMessage(gym, name, roll, other, money, money, other);
        break;
    case 1:
        message = WhatsAppService::paymentReceiptMessage(gym, name, roll, money, other, other, other);
        break;
    case 2:
        message = WhatsAppService::feeReminderMessage(gym, name, roll, money, days);
        break;
    default:
        message = WhatsAppService::inactiveMotivationMessage(gym, name, roll);
        break;
    }
    const auto kept = chosen.stored();
    // A template is kept exactly as typed (NUL characters, lone surrogates
    // made U+FFFD by the UTF-8 round trip and all).
    const QString typed = QString::fromUtf8(stored.toUtf8());
    if (!typed.trimmed().isEmpty())
        FUZZ_CHECK(kept && *kept == typed, stored);
    else
        FUZZ_CHECK(!kept, stored);
    if (kept && !kept->contains(QLatin1Char('{')))
        FUZZ_CHECK(message == *kept, stored + QStringLiteral(" -> ") + message);
    return 0;
}
