#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QVBoxLayout;
struct FinancialSummary;

// Where the money went: one row per category that had spending, largest
// first, with its amount, its share and a bar in the category's colour.
class CategoryBreakdownCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryBreakdownCard)

public:
    explicit CategoryBreakdownCard(QWidget *parent = nullptr);

    void setSummary(const FinancialSummary &summary);

    QString totalText() const;
    QString emptyText() const;
    // Each row as "label|amount (share%)", top to bottom.
    QStringList rowTexts() const { return m_rowTexts; }

private:
    QLabel *m_total = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QStringList m_rowTexts;
};
