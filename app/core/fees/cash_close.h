#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The day's takings at the desk, by payment method: what was received, what
// was voided that day (whenever the voided payment was taken), and what is
// left, which is what the drawer and the wallets should hold. Sums are plain
// sums of the payments dated that day, so they agree with every other total.
struct CashCloseLine
{
    QString method; // as stored ("cash"); empty for a payment without one
    QString label;  // as shown ("Cash"); the stored text for a method this build does not know
    int payments = 0;
    double received = 0.0; // payments that are not voids
    int voids = 0;
    double voided = 0.0; // the voids' amounts, 0 or below
    double net() const { return received + voided; }

    friend bool operator==(const CashCloseLine &, const CashCloseLine &) = default;
};

struct CashClose
{
    QString date; // "yyyy-MM-dd"
    // Every known method in the screens' order (zeros included), then any
    // other stored method by name.
    QList<CashCloseLine> lines;

    int payments() const;
    double received() const;
    int voids() const;
    double voided() const;
    double net() const { return received() + voided(); }

    // Reads the day on db (expiry adjustments, which took no money, left
    // out). Throws DatabaseError.
    static CashClose forDay(const QSqlDatabase &db, const QString &date);
    static CashClose forDay(const QString &date);
};
