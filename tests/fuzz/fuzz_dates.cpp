// Date texts: whatever is typed or stored, reading never crashes, a date read
// is a valid one, and the helpers built on the reader agree with it.
#include "fuzz_input.h"
#include "utils/clock.h"
#include "utils/formatters.h"

#include <QDateTime>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Clock::pin(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int months = input.int32();
    const QString text = input.text();

    const std::optional<QDateTime> parsed = DateHelper::parseDateTime(text);
    if (parsed)
        FUZZ_CHECK(parsed->isValid(), text);

    const QString display = DateHelper::toDisplay(text);
    const int days = DateHelper::daysUntil(text);
    const bool today = DateHelper::isToday(text);
    if (today)
        FUZZ_CHECK(parsed.has_value(), text);
    const QString later = DateHelper::addMonths(text, months);
    if (parsed && !later.isEmpty())
        FUZZ_CHECK(DateHelper::parseDateTime(later).has_value(), text + QStringLiteral(" -> ") + later);
    if (parsed) {
        // A date written back reads as the same day.
        const QString iso = DateHelper::toIso(parsed->date());
        const auto again = DateHelper::parseDateTime(iso);
        FUZZ_CHECK(again && again->date() == parsed->date(), text + QStringLiteral(" -> ") + iso);
    }
    Q_UNUSED(display);
    Q_UNUSED(days);
    return 0;
}
