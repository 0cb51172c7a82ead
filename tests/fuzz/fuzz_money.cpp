// Amounts as typed: every reading is finite and within its field's range, and
// a field's message is empty exactly when its reading succeeds.
#include "fuzz_input.h"
#include "utils/money.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const auto number = Money::parseNumber(text);
    const auto amount = Money::parseAmount(text);
    const auto fee = Money::parseFee(text);
    const auto bound = Money::parseBound(text);

    if (number)
        FUZZ_CHECK(std::isfinite(*number), text);
    if (amount) {
        FUZZ_CHECK(std::isfinite(*amount) && *amount > 0, text);
        FUZZ_CHECK(number && *number == *amount, text);
    }
    if (fee) {
        FUZZ_CHECK(std::isfinite(*fee) && *fee >= 0, text);
        FUZZ_CHECK(number && *number == *fee, text);
    }
    if (bound)
        FUZZ_CHECK(std::isfinite(*bound), text);

    FUZZ_CHECK(Money::amountError(text).isEmpty() == amount.has_value(), text);
    FUZZ_CHECK(Money::feeError(text).isEmpty() == fee.has_value(), text);
    if (!text.trimmed().isEmpty())
        FUZZ_CHECK(Money::boundError(text).isEmpty() == bound.has_value(), text);
    return 0;
}
