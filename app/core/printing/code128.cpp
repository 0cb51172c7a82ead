/*
 * Encodes text as the dark and light modules of a Code 128 barcode. encode() turns characters into
 * symbol values and adds the checksum and stop, widths() looks up a value's pattern, and modules()
 * spreads the patterns into one flag per module. modulesFor() runs the whole chain and passes on a
 * refusal.
 */
#include "printing/code128.h"

#include <array>

namespace {

// Bar and space widths of the 107 symbol values, bar first.
constexpr std::array<const char *, 107> kWidths{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211",  "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",  "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113",  "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113",  "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",  "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112",  "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112",  "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",  "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

} // namespace

namespace Code128 {

std::optional<QList<int>> encode(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QList<int> values{kStartB};
    int checksum = kStartB;
    int position = 1;
    for (const QChar c : text) {
        // Beyond these limits the subtraction would give a value below 0 or above 94, which is no
        // printable character in set B. One such character refuses the whole text.
        if (c.unicode() < 32 || c.unicode() > 126)
            return std::nullopt;
        const int value = c.unicode() - 32;
        values.append(value);
        // Positions count from 1 at the first character. For "A" the value is 65 - 32 = 33, the
        // sum 104 + 33 * 1 = 137, and 137 % 103 gives the checksum 34.
        checksum += value * position++;
    }
    values.append(checksum % 103);
    values.append(kStop);
    return values;
}

QByteArray widths(int value)
{
    if (value < 0 || value >= static_cast<int>(kWidths.size()))
        return {};
    return QByteArray(kWidths[static_cast<size_t>(value)]);
}

// For "#0007" the start, five characters and checksum take 7 * 11 = 77 modules and the stop 13, so
// 90 in all. A value outside the table adds none.
QList<bool> modules(const QList<int> &values)
{
    QList<bool> result;
    for (const int value : values) {
        // Each symbol begins with a bar. The six-width patterns end in a space, so neighbouring
        // symbols do not merge; the stop has seven widths and closes with a bar.
        bool dark = true;
        for (const char width : widths(value)) {
            for (int i = 0; i < width - '0'; ++i)
                result.append(dark);
            dark = !dark;
        }
    }
    return result;
}

std::optional<QList<bool>> modulesFor(QStringView text)
{
    const std::optional<QList<int>> values = encode(text);
    if (!values)
        return std::nullopt;
    return modules(*values);
}

} // namespace Code128
