/*
 * Encodes bytes into a QR symbol through libqrencode and copies its modules into a vector that
 * isDark() reads.
 */
#include "printing/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace {

// The symbol is allocated by a C library and must go back through QRcode_free(), not delete. The
// deleter does this on each way out of encode(), even if allocating the vector throws.
struct QrCodeFree
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

} // namespace

QrMatrix::QrMatrix(int size, std::vector<bool> modules)
    : m_size(size)
    , m_modules(std::move(modules))
{}

std::optional<QrMatrix> QrMatrix::encode(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return std::nullopt;
    // The length is passed along, so zero bytes inside the data are kept. Version 0 lets the
    // library choose the size, and a failure comes back as null.
    const QrCodePtr code(QRcode_encodeData(static_cast<int>(utf8.size()),
                                           reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0)
        return std::nullopt;
    const int size = code->width;
    std::vector<bool> modules(static_cast<size_t>(size) * static_cast<size_t>(size));
    // Bit 0 of each byte is the module's colour; the others are libqrencode's notes.
    for (size_t i = 0; i < modules.size(); ++i)
        modules[i] = (code->data[i] & 1) != 0;
    return QrMatrix(size, std::move(modules));
}

bool QrMatrix::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    // Row y starts at y * m_size: in a symbol 21 modules wide, x = 3 and y = 2 give element 45.
    return m_modules[static_cast<size_t>(y) * static_cast<size_t>(m_size) + static_cast<size_t>(x)];
}
