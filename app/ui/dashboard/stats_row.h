#pragma once

#include <QWidget>

#include "members/member_repository.h"

class CellGrid;
class StatCard;

// The dashboard's four headline numbers: total members, active members, due
// fees (dismissed members included) and today's revenue, in a grid of four
// across on wide windows, two across on narrow ones.
class StatsRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatsRow)

public:
    explicit StatsRow(QWidget *parent = nullptr);

    void setValues(const MemberStats &stats, double todayRevenue);
    // Four cards across (wide windows) or two.
    void setFourAcross(bool fourAcross);

    CellGrid *grid() const { return m_grid; }
    StatCard *totalCard() const { return m_total; }
    StatCard *activeCard() const { return m_active; }
    StatCard *dueCard() const { return m_due; }
    StatCard *revenueCard() const { return m_revenue; }

private:
    CellGrid *m_grid = nullptr;
    StatCard *m_total = nullptr;
    StatCard *m_active = nullptr;
    StatCard *m_due = nullptr;
    StatCard *m_revenue = nullptr;
};
