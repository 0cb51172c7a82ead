#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date texts as stored and shown: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// "dd MMM yyyy" and "HH:mm", all in local time with English month names.
class DateHelper final
{
public:
    DateHelper() = delete;

    static QString nowIso();
    static QString nowFull();
    static QString currentTime();
    static QString toIso(const QDateTime &moment);
    static QString toIso(const QDate &date);
    static QString toDisplay(const QString &dateText);
    static bool isToday(const QString &dateText);
    static int daysUntil(const QString &dateText);
    static QString addMonths(const QString &dateText, int months);

    // The general ISO-8601 reader behind daysUntil and addMonths: a date alone
    // (local midnight), or a date and time separated by a blank or "T", with
    // an optional zone suffix.
    static std::optional<QDateTime> parseDateTime(const QString &text);
    // Whole days between two instants on the local wall clock (so a
    // daylight-saving shift does not count), truncated toward zero.
    static qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to);
    // Today's local date at 00:00:00.000.
    static QDateTime todayMidnight();

    // "Jan" … "Dec" for 1 … 12; empty outside.
    static QString monthAbbr(int month);
};

// Money on screen: "Rs. " and the whole amount grouped in threes.
class CurrencyFormatter final
{
public:
    CurrencyFormatter() = delete;

    static QString format(double amount);
};

// Pieces of on-screen text that must read the same everywhere.
class TextFormat final
{
public:
    TextFormat() = delete;

    // User text (a name, a path) wrapped in U+2068 FIRST STRONG ISOLATE …
    // U+2069 POP DIRECTIONAL ISOLATE: an Urdu name inside an English message
    // keeps its own direction and the message keeps its own.
    static QString isolate(const QString &userText);
    // "1 day", "2 days", "0 days", "-1 days"; many defaults to one + "s".
    static QString plural(qint64 count, const QString &one, const QString &many = {});
    static QString days(qint64 count) { return plural(count, QStringLiteral("day")); }
    // Sizes in one system everywhere: 1024-based, "bytes", "kB", "MB", "GB".
    static QString fileSize(qint64 bytes);
    // Clock times on screen: "HH:mm", and "dd MMM yyyy, HH:mm" for a moment.
    static QString clockTime(const QDateTime &moment);
    static QString moment(const QDateTime &moment);
};
