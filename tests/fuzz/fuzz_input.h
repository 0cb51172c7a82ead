#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

// Cuts a fuzzer's bytes into the pieces one call needs: small integers from
// the front, then texts split at a separator byte, so that mutations of one
// piece leave the others in place and the corpus stays readable.
class FuzzInput final
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))
    {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    std::uint8_t byte()
    {
        if (atEnd())
            return 0;
        return static_cast<std::uint8_t>(m_bytes.at(m_pos++));
    }

    std::int32_t int32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return static_cast<std::int32_t>(value);
    }

    double real()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The bytes up to the next separator (or the end), as UTF-8.
    QByteArray bytesPiece(char separator = '\x1f')
    {
        const qsizetype end = m_bytes.indexOf(separator, m_pos);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        QByteArray piece = m_bytes.mid(m_pos, stop - m_pos);
        m_pos = end < 0 ? m_bytes.size() : end + 1;
        return piece;
    }
    QString text(char separator = '\x1f') { return QString::fromUtf8(bytesPiece(separator)); }

    // Everything not yet taken.
    QByteArray rest()
    {
        QByteArray tail = m_bytes.mid(m_pos);
        m_pos = m_bytes.size();
        return tail;
    }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// A broken invariant: print it and abort, which libFuzzer records as a crash.
[[noreturn]] inline void fuzzFailure(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzzFailure(#condition, detail);                                                                           \
    } while (false)
