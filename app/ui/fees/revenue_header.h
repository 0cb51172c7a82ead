#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class StatCard;

// Today's takings in three boxes: "Today's Total" (joining and monthly
// together), "Joining" and "Monthly". Other payment types are not shown.
class RevenueHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueHeader)

public:
    explicit RevenueHeader(QWidget *parent = nullptr);

    // Today's sum per payment type, as PaymentRepository::getTodayRevenueByType.
    void setTotals(const QMap<QString, double> &byType);
    // The joining sum plus the monthly sum.
    static double todayTotal(const QMap<QString, double> &byType);

    StatCard *totalCard() const { return m_total; }
    StatCard *joiningCard() const { return m_joining; }
    StatCard *monthlyCard() const { return m_monthly; }

private:
    StatCard *m_total = nullptr;
    StatCard *m_joining = nullptr;
    StatCard *m_monthly = nullptr;
};
