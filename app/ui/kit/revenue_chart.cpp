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
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_transition = AppMotion::tween(this, &m_progress);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
}

RevenueChart::~RevenueChart() = default;

void RevenueChart::setMonths(const QList<Month> &months)
{
    if (months == m_months)
        return;
    // The bars rise or fall from where they stand now, mid-transition too.
    QList<double> from;
    from.reserve(months.size());
    for (int i = 0; i < months.size(); ++i)
        from.append(i < m_months.size() ? shownValue(i) : 0.0);
    m_fromRange = shownRange();
    m_fromValues = from;
    m_months = months;
    m_hovered = -1;

    m_transition->stop();
    const int duration = AppMotion::duration(AppMotion::kShort);
    if (duration > 0 && isVisible()) {
        m_progress = 0.0;
        m_transition->setDuration(duration);
        m_transition->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

double RevenueChart::rangeFor(const QList<Month> &months)
{
    double largest = 0;
    for (const Month &month : months)
        largest = std::max(largest, drawable(month.total));
    return largest > 0 ? largest * kHeadroom : kEmptyRange;
}

QString RevenueChart::labelFor(const QString &month)
{
    const QStringList parts = month.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return month;
    bool ok = false;
    const QString abbr = DateHelper::monthAbbr(parts.at(1).toInt(&ok));
    return ok && !abbr.isEmpty() ? abbr : month;
}

QString RevenueChart::labelAt(int index) const
{
    return index >= 0 && index < m_months.size() ? labelFor(m_months.at(index).month) : QString();
}

QString RevenueChart::toolTipText(int index) const
{
    return index >= 0 && index < m_months.size() ? CurrencyFormatter::format(m_months.at(index).total) : QString();
}

QRectF RevenueChart::plotArea() const
{
    return QRectF(0, kTopPadding, width(), std::max(0, height() - kTopPadding - kLabelSpace));
}

double RevenueChart::barLeft(int index) const
{
    // Equal gaps between the bars and at both ends.
    const double count = static_cast<double>(m_months.size());
    const double gap = (width() - count * kBarWidth) / (count + 1);
    return gap * (index + 1) + kBarWidth * index;
}

QRectF RevenueChart::barRectFor(int index, double value, double range) const
{
    const QRectF plot = plotArea();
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
    const double slot = static_cast<double>(width()) / m_months.size();
    const double spread = std::max<double>(slot, kBarWidth);
    for (int i = 0; i < m_months.size(); ++i) {
        const double centre = barLeft(i) + kBarWidth / 2.0;
        if (std::abs(pos.x() - centre) <= spread / 2.0)
            return i;
    }
    return -1;
}

double RevenueChart::shownValue(int index) const
{
    const double to = drawable(m_months.at(index).total);
    const double from = index < m_fromValues.size() ? m_fromValues.at(index) : to;
    return from + (to - from) * m_progress;
}

double RevenueChart::shownRange() const
{
    return m_fromRange + (range() - m_fromRange) * m_progress;
}

void RevenueChart::setHovered(int index)
{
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

    const QFont labelFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics labelMetrics(labelFont);
    const double slot = m_months.isEmpty() ? 0.0 : static_cast<double>(width()) / m_months.size();
    for (int i = 0; i < m_months.size(); ++i) {
        const QRectF bar = barRectFor(i, shownValue(i), range);
        if (i == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::tint(AppColors::accent(), 0.06));
            const double shade = std::min(slot - 4, kHoverShadeWidth);
            painter.drawRoundedRect(QRectF(bar.center().x() - shade / 2, plot.top(), shade, plot.height()), 8, 8);
        }
        if (bar.height() > 0) {
            // Rounded top corners only; a bar lower than the radius is cut off square.
            const double radius = std::min<double>(kBarRadius, bar.height());
            QPainterPath path;
            path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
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
    const double top = std::max(0.0, bar.top() - kTipGap - size.height());
    const QRectF tip(QPointF(left, top), size);
    painter.setPen(QPen(AppColors::border(), 1));
    painter.setBrush(AppColors::surfaceRaised());
    painter.drawRoundedRect(tip.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setFont(font);
    painter.setPen(AppColors::textPrimary());
    painter.drawText(tip, Qt::AlignCenter, text);
}
