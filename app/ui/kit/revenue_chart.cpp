/*
 * Draws monthly totals as bars against a value axis with rounded steps, and turns mouse positions
 * into a hovered bar with a tooltip. New data goes through setMonths, which freezes the heights
 * and range on screen as the start of a transition; painting then blends from those to the new
 * ones by m_progress. The axis steps, the plot area and the bar columns are worked out afresh from
 * m_months and the widget size on each call, so there is no cached layout to keep in step.
 * Painting and hit testing share barLeft and so agree on where a bar stands.
 */
#include "kit/revenue_chart.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVariantAnimation>

#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {

constexpr int kTopPadding = 8;
constexpr int kTipPadding = 8;
constexpr int kTipGap = 6;
constexpr double kHoverShadeWidth = 56;

// Totals that cannot be drawn (a negative or non-finite amount) stand at 0.
double drawable(double total)
{
    return std::isfinite(total) && total > 0 ? total : 0.0;
}

} // namespace

RevenueChart::RevenueChart(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_transition = AppMotion::tween(this, &m_progress);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
}

RevenueChart::~RevenueChart() = default;

void RevenueChart::setMonths(const QList<Month> &months)
{
    // Setting equal data again neither restarts the transition nor drops the hover.
    if (months == m_months)
        return;
    // The bars rise or fall from where they stand now, mid-transition too.
    QList<double> from;
    from.reserve(months.size());
    // Bars are matched by position, not by month: slot 2 starts from whatever slot 2 showed
    // before. Slots beyond the old list rise from 0.
    for (int i = 0; i < months.size(); ++i)
        from.append(i < m_months.size() ? shownValue(i) : 0.0);
    // The shown range depends on the old m_months, m_fromRange and m_progress, as the shown values
    // do on m_fromValues, so both are read before any of these is replaced.
    m_fromRange = shownRange();
    m_fromValues = from;
    m_months = months;
    // The old index could now point at another month or past the end.
    m_hovered = -1;

    m_transition->stop();
    const int duration = AppMotion::duration(AppMotion::kShort);
    // A hidden chart, or a duration of 0, goes straight to the final heights.
    if (duration > 0 && isVisible()) {
        m_progress = 0.0;
        m_transition->setDuration(duration);
        m_transition->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

QList<RevenueChart::Month> RevenueChart::everyMonth(const QList<Month> &rows, const QDate &first, const QDate &last)
{
    const auto monthOf = [](const QString &text) {
        // The added day makes "2025-03" a full date, 2025-03-01. Text that does not fit gives an
        // invalid date, which sends the row to unplaced.
        return QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    };
    QDate from = first.isValid() ? QDate(first.year(), first.month(), 1) : QDate();
    QDate to = last.isValid() ? QDate(last.year(), last.month(), 1) : QDate();
    QList<Month> unplaced;
    for (const Month &row : rows) {
        const QDate month = monthOf(row.month);
        if (!month.isValid()) {
            unplaced.append(row);
            continue;
        }
        // An invalid bound is taken from the first readable row, so the rows alone can set the
        // span.
        if (!from.isValid() || month < from)
            from = month;
        if (!to.isValid() || month > to)
            to = month;
    }
    QList<Month> result;
    if (from.isValid() && to.isValid()) {
        // Both ends are the first of a month, so adding months lands on each one once: 2024-11 to
        // 2025-02 gives four slots.
        for (QDate month = from; month <= to; month = month.addMonths(1)) {
            const QString key = month.toString(QStringLiteral("yyyy-MM"));
            double total = 0;
            // Several rows of the same month are added into one slot.
            for (const Month &row : rows) {
                if (row.month == key)
                    total += row.total;
            }
            result.append({key, total});
        }
    }
    // A row whose month cannot be read keeps its own slot at the end.
    result.append(unplaced);
    return result;
}

QList<double> RevenueChart::axisTicks(const QList<Month> &months)
{
    double largest = 0;
    for (const Month &month : months)
        largest = std::max(largest, drawable(month.total));
    // Keeps log10 away from 0. The fallback of 1000 gives the ticks 250, 500, 750 and 1000.
    if (largest <= 0)
        largest = kEmptyRange;
    // The smallest round step that reaches the largest total in at most four;
    // the steps grow at most twofold, so it takes at least three.
    const double power = std::pow(10.0, std::floor(std::log10(largest)) - 1);
    // The power lies one decade below the largest total's own. For 3700 it is 100; steps up to 500
    // need eight or more ticks, 1000 needs four, so the ticks are 1000 to 4000.
    double step = power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0}) {
        step = factor * power;
        // The small allowance stops a division that lands a hair above a whole number from costing
        // an extra tick.
        if (std::ceil(largest / step - 1e-9) <= 4)
            break;
    }
    const int count = std::max(3, static_cast<int>(std::ceil(largest / step - 1e-9)));
    QList<double> ticks;
    for (int i = 1; i <= count; ++i)
        ticks.append(step * i);
    return ticks;
}

double RevenueChart::rangeFor(const QList<Month> &months)
{
    // axisTicks returns at least three entries, so there is a last one.
    return axisTicks(months).constLast();
}

QString RevenueChart::axisLabel(double amount)
{
    const auto compact = [](double value, const char *unit) {
        // One decimal where the step needs it: 2.5k, not 3k.
        const double rounded = std::round(value * 10) / 10;
        // Drops a needless ".0": 40000 reads "40k" while 2500 reads "2.5k".
        const bool whole = std::abs(rounded - std::round(rounded)) < 1e-9;
        return QStringLiteral("Rs. ") + QString::number(rounded, 'f', whole ? 0 : 1) + QLatin1String(unit);
    };
    // The unit is chosen per amount, so one axis can mix them: 500 stays "Rs. 500" next to "Rs.
    // 1k".
    if (amount >= 1e6)
        return compact(amount / 1e6, "M");
    if (amount >= 1e3)
        return compact(amount / 1e3, "k");
    return compact(amount, "");
}

QString RevenueChart::labelFor(const QString &month)
{
    const QStringList parts = month.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return month;
    bool ok = false;
    // A month part that is not a number, or one without an abbreviation, falls back to the whole
    // text.
    const QString abbr = DateHelper::monthAbbr(parts.at(1).toInt(&ok));
    return ok && !abbr.isEmpty() ? abbr : month;
}

QString RevenueChart::labelAt(int index) const
{
    return index >= 0 && index < m_months.size() ? labelFor(m_months.at(index).month) : QString();
}

// Formats the stored total, not the drawable one: a month at -200 has no bar, yet its tooltip
// gives the -200.
QString RevenueChart::toolTipText(int index) const
{
    return index >= 0 && index < m_months.size() ? CurrencyFormatter::format(m_months.at(index).total) : QString();
}

// Measured with the same font paintEvent uses for the axis, and from the final ticks, so the plot
// does not shift sideways during a transition.
double RevenueChart::axisWidth() const
{
    const QFontMetrics metrics(AppTheme::current().font(TextStyle::LabelSmall));
    int widest = 0;
    for (const double tick : axisTicks(m_months))
        widest = std::max(widest, metrics.horizontalAdvance(axisLabel(tick)));
    return widest + kAxisGap;
}

QRectF RevenueChart::plotArea() const
{
    const double left = axisWidth();
    // A widget 220 high leaves 220 - 8 - 24 = 188 px for the bars. The floors at 0 keep the area
    // from turning negative in a small widget.
    return QRectF(left, kTopPadding, std::max(0.0, width() - left), std::max(0, height() - kTopPadding - kLabelSpace));
}

double RevenueChart::barLeft(int index) const
{
    // Equal gaps between the bars and at both ends of the plot.
    const QRectF plot = plotArea();
    const double count = static_cast<double>(m_months.size());
    // Seven bars on a 300 px plot leave (300 - 140) / 8 = 20 px per gap, so the bars start at 20,
    // 60, 100 and so on from the plot's left edge.
    const double gap = (plot.width() - count * kBarWidth) / (count + 1);
    return plot.left() + gap * (index + 1) + kBarWidth * index;
}

QRectF RevenueChart::barRectFor(int index, double value, double range) const
{
    const QRectF plot = plotArea();
    // On a 188 px plot, 500 in a range of 1000 stands 94 px high.
    const double height = range > 0 ? plot.height() * std::clamp(value / range, 0.0, 1.0) : 0.0;
    return QRectF(barLeft(index), plot.bottom() - height, kBarWidth, height);
}

QRectF RevenueChart::barRect(int index) const
{
    if (index < 0 || index >= m_months.size())
        return {};
    return barRectFor(index, drawable(m_months.at(index).total), range());
}

int RevenueChart::barAt(const QPointF &pos) const
{
    if (m_months.isEmpty() || !rect().contains(pos.toPoint()))
        return -1;
    // Each bar owns the column halfway to its neighbours.
    const double slot = plotArea().width() / static_cast<double>(m_months.size());
    const double spread = std::max<double>(slot, kBarWidth);
    for (int i = 0; i < m_months.size(); ++i) {
        const double centre = barLeft(i) + kBarWidth / 2.0;
        // Only x counts, so the space above a bar and its label below react too. With seven bars
        // on 300 px the columns are 42.9 px wide but 40 apart; where they overlap the left bar
        // wins.
        if (std::abs(pos.x() - centre) <= spread / 2.0)
            return i;
    }
    return -1;
}

// The index must be valid. Going from 200 to 600, a progress of 0.25 shows 300; without a start
// value the bar stands at its target.
double RevenueChart::shownValue(int index) const
{
    const double to = drawable(m_months.at(index).total);
    const double from = index < m_fromValues.size() ? m_fromValues.at(index) : to;
    return from + (to - from) * m_progress;
}

double RevenueChart::shownRange() const
{
    // Blended by the same progress as the values, so bars and scale move together.
    return m_fromRange + (range() - m_fromRange) * m_progress;
}

void RevenueChart::setHovered(int index)
{
    // Moves within one column cause no repaint.
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void RevenueChart::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(barAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void RevenueChart::mousePressEvent(QMouseEvent *event)
{
    // A tap shows the total as hovering does.
    setHovered(barAt(event->position()));
    QWidget::mousePressEvent(event);
}

void RevenueChart::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void RevenueChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::current();
    const double range = shownRange();
    const QRectF plot = plotArea();

    // The value axis: faint lines at the rounded amounts, named on the left.
    // They stand for the range the chart settles at, not mid-transition.
    const QFont axisFont = theme.font(TextStyle::LabelSmall);
    const QFontMetrics axisMetrics(axisFont);
    painter.setFont(axisFont);
    for (const double tick : axisTicks(m_months)) {
        // The final ticks are placed on the blended range, so the lines slide into place. Growing
        // from 1000 to 4000, the 4000 line first sits clamped at the top. Rounding plus 0.5
        // centres the 1 px line on a pixel row and keeps it sharp.
        const double y = std::round(plot.bottom() - plot.height() * std::clamp(tick / range, 0.0, 1.0)) + 0.5;
        painter.setPen(QPen(AppColors::border(), 1, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(AppColors::textHint());
        const QRectF label(0, y - axisMetrics.height() / 2.0, plot.left() - kAxisGap, axisMetrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, axisLabel(tick));
    }
    painter.setPen(QPen(AppColors::border(), 1));
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));

    const QFont labelFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics labelMetrics(labelFont);
    const double slot = m_months.isEmpty() ? 0.0 : plot.width() / static_cast<double>(m_months.size());
    for (int i = 0; i < m_months.size(); ++i) {
        const QRectF bar = barRectFor(i, shownValue(i), range);
        // Drawn before the bar so that the shade lies behind it.
        if (i == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::tint(AppColors::accent(), 0.06));
            const double shade = std::min(slot - 4, kHoverShadeWidth);
            painter.drawRoundedRect(QRectF(bar.center().x() - shade / 2, plot.top(), shade, plot.height()), 8, 8);
        }
        if (bar.height() > 0) {
            // Rounded top corners only; a bar lower than the radius is cut off square.
            const double radius = std::min<double>(kBarRadius, bar.height());
            // The path reaches one radius below the bar and the clip cuts that off, taking the
            // rounded bottom corners with it. A 94 px bar gets a 100 px path.
            QPainterPath path;
            path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
            // Without the restore the clip would also cut off the month label and the next bars.
            painter.save();
            painter.setClipRect(bar);
            painter.fillPath(path, AppColors::accent());
            painter.restore();
        }
        const int labelWidth = static_cast<int>(std::max(slot, static_cast<double>(kBarWidth)));
        const QRectF label(bar.center().x() - labelWidth / 2.0, plot.bottom(), labelWidth, kLabelSpace);
        painter.setFont(labelFont);
        painter.setPen(i == m_hovered ? AppColors::textPrimary() : AppColors::textMuted());
        painter.drawText(label, Qt::AlignCenter, labelMetrics.elidedText(labelAt(i), Qt::ElideRight, labelWidth));
    }

    // Comes after the loop so that no bar or label covers the tooltip; it uses the blended height
    // and so rides along with a moving bar.
    if (m_hovered >= 0 && m_hovered < m_months.size())
        paintToolTip(painter, barRectFor(m_hovered, shownValue(m_hovered), range));
}

void RevenueChart::paintToolTip(QPainter &painter, const QRectF &bar) const
{
    const QFont font = AppTheme::current().font(TextStyle::TitleSmall);
    const QFontMetrics metrics(font);
    const QString text = toolTipText(m_hovered);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * kTipPadding, metrics.height() + kTipPadding);
    // Above the bar, kept inside the chart.
    const double left = std::clamp(bar.center().x() - size.width() / 2, 0.0, std::max(0.0, width() - size.width()));
    // Over a tall bar the tooltip stops at the top edge and overlaps the bar. Sideways, a tooltip
    // wider than the chart starts at 0.
    const double top = std::max(0.0, bar.top() - kTipGap - size.height());
    const QRectF tip(QPointF(left, top), size);
    painter.setPen(QPen(AppColors::border(), 1));
    painter.setBrush(AppColors::surfaceRaised());
    painter.drawRoundedRect(tip.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setFont(font);
    painter.setPen(AppColors::textPrimary());
    painter.drawText(tip, Qt::AlignCenter, text);
}
