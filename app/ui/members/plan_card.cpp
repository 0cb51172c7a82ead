/*
 * Draws a selectable package card by hand and eases it between its unchosen and chosen looks. A
 * change of the checked state emits toggled, animateTo moves m_selection towards 0 or 1, and
 * paintEvent derives the colours, the border width and the check mark from that value.
 * contentHeight adds up the lines that paintEvent draws, so a change to one needs the same change
 * in the other. Arrow keys are only reported through stepRequested, and the owner decides where
 * the focus goes.
 */
#include "members/plan_card.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/badge.h"
#include "utils/formatters.h"

namespace {

constexpr int kPadding = 16;
constexpr int kFocusInset = 4; // the keyboard focus ring, inside the border
constexpr int kLineGap = 4;
constexpr int kCheckSize = 20;
constexpr int kRightColumnMin = 120;

// Blends each channel in a straight line, alpha included: t = 0 gives from, t = 1 gives to, and a
// channel going from 0.2 to 0.6 is 0.3 at t = 0.25.
QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QString joiningPill(const Plan &plan)
{
    return QStringLiteral("Joining: ") + CurrencyFormatter::format(plan.joiningFee);
}

QString monthlyPill(const Plan &plan)
{
    return QStringLiteral("Monthly: ") + CurrencyFormatter::format(plan.price);
}

} // namespace

PlanCard::PlanCard(const Plan &plan, QWidget *parent)
    : ClickableCard(parent)
    , m_plan(plan)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent draws the name from m_plan, not from this text.
    setText(plan.name);
    setAccessibleName(plan.name);
    setAccessibleDescription(durationText(plan.durationMonths) + QStringLiteral(", ") +
                             CurrencyFormatter::format(plan.price) + QStringLiteral(" /month"));
    // A description of nothing but spaces counts as none, here as in contentHeight and paintEvent;
    // all three tests must agree.
    if (!plan.description.trimmed().isEmpty())
        setToolTip(plan.description);

    // toggled, not checkStateSet: a click changes the state without the latter.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) { animateTo(checked ? 1.0 : 0.0); });
    // The tween works on m_selection, the value paintEvent reads. animateTo uses m_animation
    // without a null check, so nothing may check the card before this line has run.
    m_animation = AppMotion::tween(this, &m_selection);
}

QString PlanCard::durationText(int months)
{
    return QString::number(months) + (months >= 2 ? QStringLiteral(" months") : QStringLiteral(" month"));
}

// Takes the taller of the two columns, measured with the fonts paintEvent uses. The check mark's
// 20 px count even when the card is unchosen, so choosing it never changes the height.
int PlanCard::contentHeight() const
{
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics name(theme.font(TextStyle::TitleLarge));
    const QFontMetrics small(theme.font(TextStyle::BodySmall));
    int left = name.height() + kLineGap + small.height();
    if (!m_plan.description.trimmed().isEmpty())
        left += kLineGap + small.height();
    // The joining pill sits in the same row as the monthly one, so one badge height is enough for
    // both.
    left += AppMetrics::kSpaceS + Badge::sizeFor(monthlyPill(m_plan)).height();

    const QFontMetrics price(theme.font(TextStyle::HeadlineSmall));
    int right = price.height() + small.height() + kLineGap + kCheckSize;
    if (m_plan.joiningFee > 0)
        right += small.height();
    return std::max(left, right);
}

QSize PlanCard::sizeHint() const
{
    // The padding counts above and below: a content height of 100 gives 132.
    return {360, contentHeight() + 2 * kPadding};
}

QSize PlanCard::minimumSizeHint() const
{
    return {240, sizeHint().height()};
}

void PlanCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_selection;
    const QRectF card = rect();
    // The border grows from 1 px to 2 px with the selection. Halfway it is 1.5 px wide and inset
    // by 0.75, which keeps the whole stroke inside the widget, as a pen is centred on its outline.
    const double borderWidth = 1.0 + t;
    const QColor border = underMouse() && t < 1.0 ? AppColors::borderStrong() : AppColors::border();
    painter.setPen(QPen(mix(border, AppColors::accent(), t), borderWidth));
    painter.setBrush(mix(AppColors::surface(), AppColors::tint(AppColors::accent(), 0.06), t));
    const double inset = borderWidth / 2.0;
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), AppMetrics::kRadiusCard,
                            AppMetrics::kRadiusCard);

    // Inside the border, which is the accent already when chosen.
    if (showsFocusRing()) {
        // 4 - 1 puts the ring's rectangle 3 px in from the edge, clear of the 2 px border of a
        // chosen card.
        const double ring = kFocusInset - 1;
        paintFocusRing(painter, card.adjusted(ring, ring, -ring, -ring), AppMetrics::kRadiusCard - kFocusInset,
                       AppColors::secondary());
    }

    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QColor ink = mix(AppColors::textPrimary(), AppColors::accent(), t);

    // Right column first: the left one gets what remains.
    const QFont priceFont = theme.font(TextStyle::HeadlineSmall);
    const QFont smallFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics priceMetrics(priceFont);
    const QFontMetrics smallMetrics(smallFont);
    const QString price = CurrencyFormatter::format(m_plan.price);
    const QString joining = QStringLiteral("+ ") + CurrencyFormatter::format(m_plan.joiningFee);
    // The widest of the three wins: a 90 px price with a 140 px joining fee gives 140. When both
    // fit in 120 the column stays at 120, so short prices leave the left column the same width
    // from card to card.
    const int rightWidth = std::max({kRightColumnMin, priceMetrics.horizontalAdvance(price),
                                     m_plan.joiningFee > 0 ? smallMetrics.horizontalAdvance(joining) : 0});
    const QRectF right(inner.right() - rightWidth, inner.top(), rightWidth, inner.height());
    double y = right.top();
    if (m_plan.joiningFee > 0) {
        painter.setFont(smallFont);
        painter.setPen(AppColors::amber());
        painter.drawText(QRectF(right.left(), y, right.width(), smallMetrics.height()), Qt::AlignRight, joining);
        y += smallMetrics.height();
    }
    painter.setFont(priceFont);
    painter.setPen(ink);
    painter.drawText(QRectF(right.left(), y, right.width(), priceMetrics.height()), Qt::AlignRight, price);
    y += priceMetrics.height();
    painter.setFont(smallFont);
    painter.setPen(AppColors::textMuted());
    painter.drawText(QRectF(right.left(), y, right.width(), smallMetrics.height()), Qt::AlignRight,
                     QStringLiteral("/month"));
    y += smallMetrics.height() + kLineGap;
    // The check mark fades in with the selection. Opacity is painter state, so it must go back to
    // 1 or the left column, drawn next, would fade too.
    if (t > 0.0) {
        painter.setOpacity(t);
        AppIcons::paint(painter, QRectF(right.right() - kCheckSize, y, kCheckSize, kCheckSize),
                        QStringLiteral("check_circle"), AppColors::accent(), AppIcons::Style::Filled);
        painter.setOpacity(1.0);
    }

    // The clamp keeps the width from going negative when the card is too narrow for the right
    // column and the gap.
    const QRectF left(inner.left(), inner.top(), std::max(0.0, right.left() - AppMetrics::kSpaceL - inner.left()),
                      inner.height());
    const QFont nameFont = theme.font(TextStyle::TitleLarge);
    const QFontMetrics nameMetrics(nameFont);
    y = left.top();
    painter.setFont(nameFont);
    painter.setPen(ink);
    painter.drawText(QRectF(left.left(), y, left.width(), nameMetrics.height()), Qt::AlignLeft,
                     nameMetrics.elidedText(m_plan.name, Qt::ElideRight, int(left.width())));
    y += nameMetrics.height() + kLineGap;
    painter.setFont(smallFont);
    painter.setPen(AppColors::textMuted());
    painter.drawText(QRectF(left.left(), y, left.width(), smallMetrics.height()), Qt::AlignLeft,
                     durationText(m_plan.durationMonths));
    y += smallMetrics.height();
    if (!m_plan.description.trimmed().isEmpty()) {
        y += kLineGap;
        // Works on a copy, so m_plan keeps its line breaks. They become spaces here because the
        // text gets the height of a single line.
        QString description = m_plan.description;
        description.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter.setPen(AppColors::textHint());
        painter.drawText(QRectF(left.left(), y, left.width(), smallMetrics.height()), Qt::AlignLeft,
                         smallMetrics.elidedText(description, Qt::ElideRight, int(left.width())));
        y += smallMetrics.height();
    }
    y += AppMetrics::kSpaceS;
    double x = left.left();
    // Draws one pill at x and then moves x past it, so the calls run from left to right: after an
    // 80 px pill the next starts 80 px plus kSpaceS further on.
    const auto pill = [&](const QString &text, const QColor &color) {
        const QSize size = Badge::sizeFor(text);
        Badge::paint(painter, QRectF(x, y, size.width(), size.height()), text, color);
        x += size.width() + AppMetrics::kSpaceS;
    };
    if (m_plan.joiningFee > 0)
        pill(joiningPill(m_plan), AppColors::amber());
    pill(monthlyPill(m_plan), AppColors::accent());
}

// The arrows are handled before the base class sees them, because QAbstractButton would move the
// focus within the button group itself and could check the next card as well.
void PlanCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        emit stepRequested(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        emit stepRequested(1);
        return;
    default:
        ClickableCard::keyPressEvent(event);
    }
}

void PlanCard::animateTo(double target)
{
    // Stopping first keeps a running tween from overwriting m_selection after the direct jump
    // below.
    m_animation->stop();
    const int duration = AppMotion::duration(kSelectionMs);
    // With no duration, or while the card is hidden, there is nothing to watch, so the value goes
    // straight to the target.
    if (duration <= 0 || !isVisible()) {
        m_selection = target;
        update();
        return;
    }
    m_animation->setDuration(duration);
    // Starting from the current value avoids a jump when the choice is reversed midway: a card
    // unchecked at 0.6 eases from 0.6 to 0.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(target);
    m_animation->start();
}
