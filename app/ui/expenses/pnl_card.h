#pragma once

#include <QFrame>

class Badge;
class QLabel;
struct FinancialSummary;

// The lifetime profit and loss: the net in large type, the margin, and the
// earnings beside the expenses; green while the net is 0 or more, red below.
class PnlCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PnlCard)

public:
    explicit PnlCard(QWidget *parent = nullptr);

    void setSummary(const FinancialSummary &summary);

    QString netText() const;
    QString marginText() const;
    QString badgeText() const;
    bool showsLoss() const { return m_loss; }

    // "Lifetime Profit Margin: 12.5%" or "Lifetime Loss Margin: -25.0%".
    static QString marginLine(const FinancialSummary &summary);

private:
    Badge *m_badge = nullptr;
    QLabel *m_net = nullptr;
    QLabel *m_margin = nullptr;
    QLabel *m_earnings = nullptr;
    QLabel *m_expenses = nullptr;
    bool m_loss = false;
};
