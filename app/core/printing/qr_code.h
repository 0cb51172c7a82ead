#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// A QR code's modules, made by libqrencode (byte mode, error correction
// level M, the smallest version that holds the data). A value: libqrencode's
// own symbol is freed as soon as its modules are copied.
class QrMatrix final
{
public:
    // nullopt for an empty text or one too long for any QR version.
    static std::optional<QrMatrix> encode(const QByteArray &utf8);

    // Modules per side (21 for version 1, four more per version).
    int size() const { return m_size; }
    // x and y from 0 to size() - 1; false outside.
    bool isDark(int x, int y) const;
    // Blank modules a reader needs round the symbol.
    static constexpr int kQuietZoneModules = 4;

private:
    QrMatrix(int size, std::vector<bool> modules);

    int m_size = 0;
    std::vector<bool> m_modules; // row by row
};
