#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// Takings per calendar month as bars: one accent bar per month, 20 wide with
// rounded tops, spread evenly, its month's abbreviation below. A value axis
// on the left names three or four rounded amounts with faint lines; its top
// is the highest of them (1000 when there is nothing above 0). Hovering a
// bar shows its formatted total. A change of data moves the bars to their
// new heights over 150 ms.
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
    static constexpr double kEmptyRange = 1000;
    static constexpr int kAxisGap = 8;

    explicit RevenueChart(QWidget *parent = nullptr);
    ~RevenueChart() override;

    // One bar per entry, in order (everyMonth gives each month its slot).
    void setMonths(const QList<Month> &months);
    QList<Month> months() const { return m_months; }

    // One entry per calendar month from first's month to last's, in order,
    // with the totals of rows (a month without a row at 0); a row outside
    // those months widens them, so no total is dropped.
    static QList<Month> everyMonth(const QList<Month> &rows, const QDate &first, const QDate &last);

    // The amounts the value axis names, bottom to top, without 0: three or
    // four equal steps of 1, 2, 2.5 or 5 times a power of ten, the last at
    // or above the largest total.
    static QList<double> axisTicks(const QList<Month> &months);
    // The top of the vertical axis for these months: the last tick.
    static double rangeFor(const QList<Month> &months);
    // "Rs. 250", "Rs. 2.5k", "Rs. 40k", "Rs. 1.2M".
    static QString axisLabel(double amount);
    double range() const { return rangeFor(m_months); }
    // "Mar" for "2025-03"; the text itself when it is not a year and a month.
    static QString labelFor(const QString &month);
    QString labelAt(int index) const;

    // Bar index once any transition has ended, in widget coordinates.
    QRectF barRect(int index) const;
    // The bar whose column holds pos, or -1.
    int barAt(const QPointF &pos) const;
    int hoveredBar() const { return m_hovered; }
    // Where the bars stand: right of the value axis, above the month labels.
    QRectF plotArea() const;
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
    double axisWidth() const;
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
