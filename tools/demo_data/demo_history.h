#pragma once

#include "demo_names.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>
#include <vector>

// The demo gym's history, shaped in memory before it is written: who joined
// when, on which plan, how many periods they paid, their status as
// yesterday's sweep left it, their payments, visits and alert markers.
// Internal to travik_demo_data.
namespace DemoHistory {

struct Plan
{
    QString name;
    int months = 1;
    double joiningFee = 0;
    double price = 0;
};

enum class Kind { Regular, Lapsed, Deactivated };

struct Payment
{
    int member = 0;
    double amount = 0;
    const char *type = "monthly";
    const char *method = "cash";
    QDate date;
    int monthsPaid = 0;
    bool receiptSent = false;
    QDateTime createdAt;
};

struct Visit
{
    int member = 0;
    int day = 0; // offset from the first day of the history
    qint16 in = 0;
    qint16 out = -1; // -1: never checked out
};

struct DemoMember
{
    DemoNames::Gender gender = DemoNames::Gender::Male;
    Kind kind = Kind::Regular;
    int plan = 0;
    int periods = 1; // periods paid, the first one at joining
    QDate join;
    QDate expiry;
    QDate lastVisitDay;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString status;
    int dismissed = 0;
    int reminded = 0;
    double visitRate = 0;
    bool evening = true;
    qint64 id = 0;
};

// Draws from the seeded generator only, so the data does not depend on the
// standard library's distributions.
class Dice final
{
public:
    explicit Dice(quint32 seed)
        : m_rng(seed)
    {}

    QRandomGenerator &rng() { return m_rng; }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(m_rng.bounded(static_cast<quint32>(n))); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool percent(int p) { return below(100) < p; }
    double real(double low, double high) { return low + (high - low) * m_rng.generateDouble(); }

private:
    QRandomGenerator m_rng;
};

struct Marker
{
    QString key;
    QDate date;
};

// Shapes one member: plan, join date within `days` before today, paid
// periods and hence expiry, status after yesterday's sweep with `grace` days.
DemoMember makeMember(Dice &dice, const QList<Plan> &plans, const QDate &today, int days, int grace);
// The joining payment (when the plan has a fee) and one per paid period.
std::vector<Payment> paymentsOf(Dice &dice, const DemoMember &m, int index, const Plan &plan, const QDate &today);
// Visits of every member, `wanted` in total when given, in the order the gym
// would have entered them. May move members' last visit day to today so that
// a large total fits; throws DatabaseError when it cannot.
std::vector<Visit> makeVisits(Dice &dice, std::vector<DemoMember> &members, const QDate &first,
                              const std::optional<qint64> &wanted);
// The alert markers a year of daily sweeps would have left behind (m.id set).
std::vector<Marker> markersOf(Dice &dice, const DemoMember &m, const std::vector<Payment> &payments,
                              const QDate &today);

} // namespace DemoHistory
