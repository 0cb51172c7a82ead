#pragma once

#include <QString>
#include <QWidget>

class Chip;
class QButtonGroup;
class QToolButton;

// Above the payment history: "Filter: " with the type chips "All",
// "📅 Monthly" and "🎟 Joining" and the "Advanced Filters" button (amber
// while advanced filters are set, green otherwise); under it, while they
// are set, "High-efficiency filter active" and a red "Clear Filters" chip.
class HistoryFilterBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryFilterBar)

public:
    explicit HistoryFilterBar(QWidget *parent = nullptr);

    // "all", "monthly" or "joining".
    void setType(const QString &type);
    QString type() const;
    void setFiltersActive(bool active);

    Chip *typeChip(const QString &type) const;
    QToolButton *advancedButton() const { return m_advanced; }
    QWidget *activeRow() const { return m_activeRow; }
    Chip *clearChip() const { return m_clear; }

signals:
    void typeChosen(const QString &type);
    void advancedRequested();
    void clearRequested();

private:
    QButtonGroup *m_types = nullptr;
    QToolButton *m_advanced = nullptr;
    QWidget *m_activeRow = nullptr;
    Chip *m_clear = nullptr;
};
