#pragma once

#include <QFrame>
#include <QList>

#include "attendance/attendance_repository.h"
#include "fees/payment_history_row.h"

class QLabel;
class QVBoxLayout;

// Two cards of the member profile: the member's payments, newest first
// (a voided one struck through with "Voided: reason", each that can be
// voided with its "Void…" button), and the latest visits.
class ProfilePaymentsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfilePaymentsCard)

public:
    explicit ProfilePaymentsCard(QWidget *parent = nullptr);

    void setPayments(const QList<PaymentHistoryRow> &payments);
    const QList<PaymentHistoryRow> &payments() const { return m_payments; }

    // "12 Dec 2026 • Monthly Fee • Cash • R-000123"; a void's names the receipt it voids.
    static QString lineOf(const PaymentHistoryRow &row);

signals:
    void voidRequested(const PaymentHistoryRow &row);

private:
    QList<PaymentHistoryRow> m_payments;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
};

class ProfileVisitsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileVisitsCard)

public:
    static constexpr int kShown = 30;

    explicit ProfileVisitsCard(QWidget *parent = nullptr);

    void setVisits(const QList<AttendanceRepository::MemberVisit> &visits);
    QStringList lines() const { return m_lines; }

    // "12 Dec 2026 — in 07:30, out 09:05".
    static QString lineOf(const AttendanceRepository::MemberVisit &visit);

private:
    QStringList m_lines;
    QLabel *m_list = nullptr;
};
