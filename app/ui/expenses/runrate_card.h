#pragma once

#include <QDate>
#include <QFrame>

class QBoxLayout;
class QLabel;
class StatCard;
struct FinancialSummary;

// This month's revenue, expenses and their difference, side by side.
class RunrateCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunrateCard)

public:
    explicit RunrateCard(QWidget *parent = nullptr);

    void setSummary(const FinancialSummary &summary, const QDate &today);

    QString headingText() const;
    StatCard *revenueTile() const { return m_revenue; }
    StatCard *expensesTile() const { return m_expenses; }
    StatCard *netTile() const { return m_net; }

    // "RUNRATE IN MARCH 2025".
    static QString heading(const QDate &today);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Side by side while the amounts fit, else one above the other.
    void arrange();

    QBoxLayout *m_row = nullptr;
    QLabel *m_heading = nullptr;
    StatCard *m_revenue = nullptr;
    StatCard *m_expenses = nullptr;
    StatCard *m_net = nullptr;
};
