#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// Takings per calendar month as bars: one accent bar per month, 20 wide with
// rounded tops, spread evenly, its month's abbreviation below; no grid, no
// axes but the labels. The vertical range is 1.2 x the largest total (1000
// when there is none above 0). Hovering a bar shows its formatted total.
// A change of data moves the bars to their new heights over 150 ms.
class RevenueChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueChart)

public:
    struct Month
    {
        QString month; // "yyyy-MM"
        double total = 0;

        friend bool operator==(const Month &, const Month &) = default;
    };

    static constexpr int kBarWidth = 20;
    static constexpr int kBarRadius = 6;
    static constexpr int kLabelSpace = 24;
    static constexpr double kHeadroom = 1.2;
    static constexpr double kEmptyRange = 1000;

    explicit RevenueChart(QWidget *parent = nullptr);
    ~RevenueChart() override;

    // One bar per entry, in order; months without takings have no entry.
    void setMonths(const QList<Month> &months);
    QList<Month> months() const { return m_months; }

    // The top of the vertical axis for these months.
    static double rangeFor(const QList<Month> &months);
    double range() const { return rangeFor(m_months); }
    // "Mar" for "2025-03"; the text itself when it is not a year and a month.
    static QString labelFor(const QString &month);
    QString labelAt(int index) const;

    // Bar index once any transition has ended, in widget coordinates.
    QRectF barRect(int index) const;
    // The bar whose column holds pos, or -1.
    int barAt(const QPointF &pos) const;
    int hoveredBar() const { return m_hovered; }
    // What hovering bar index shows: its total as money.
    QString toolTipText(int index) const;

    QSize sizeHint() const override { return QSize(480, 220); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF plotArea() const;
    double barLeft(int index) const;
    QRectF barRectFor(int index, double value, double range) const;
    double shownValue(int index) const;
    double shownRange() const;
    void setHovered(int index);
    void paintToolTip(QPainter &painter, const QRectF &bar) const;

    QList<Month> m_months;
    QList<double> m_fromValues;
    double m_fromRange = kEmptyRange;
    double m_progress = 1.0;
    int m_hovered = -1;
    QVariantAnimation *m_transition = nullptr;
};
