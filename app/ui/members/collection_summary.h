#pragma once

#include <QFrame>

class QLabel;

// "Today's Collection Summary" of a registration: the joining fee (only when
// above 0), the plan's fee with its months, and their total. The amounts
// are exactly the payments the registration books: J and P, total J + P.
// Under them, what is booked on which day by which method, and the days the
// membership runs: the money is dated the day it is taken, the membership
// from its start date.
class CollectionSummary final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectionSummary)

public:
    explicit CollectionSummary(QWidget *parent = nullptr);

    void setAmounts(double joiningFee, double price, int durationMonths);
    // Dates as "yyyy-MM-dd"; the method as shown.
    void setBooking(const QString &bookedOn, const QString &method, const QString &start, const QString &expiry);

    QString joiningText() const;
    bool isJoiningShown() const;
    QString monthlyLabel() const;
    QString monthlyText() const;
    QString totalText() const;
    QString bookingText() const;

private:
    QWidget *m_joiningRow = nullptr;
    QLabel *m_joining = nullptr;
    QLabel *m_monthlyLabel = nullptr;
    QLabel *m_monthly = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_booking = nullptr;
    double m_totalAmount = 0;
};
