/*
 * A clickable box that draws its date, icon and "Change" itself, without child widgets. setDate()
 * stores the date and brings the button's text, its accessible description and the picture up to
 * date together. paintEvent() works out the positions from the current size each time. A click
 * does not alter the date here; whoever handles it must call setDate().
 */
#include "members/start_date_field.h"

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {
constexpr int kHeight = 54;
constexpr int kIcon = 20;
} // namespace

StartDateField::StartDateField(QWidget *parent)
    : ClickableCard(parent)
{
    // The box grows in width only; its height stays at the 54 pixels of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Membership Start Date"));
    setToolTip(QStringLiteral("Change the start date"));
}

void StartDateField::setDate(const QDate &date)
{
    m_date = date;
    setText(displayText());
    setAccessibleDescription(displayText());
    update();
}

QString StartDateField::displayText() const
{
    // toDisplay() takes a date as text, hence the detour through the ISO form.
    return DateHelper::toDisplay(DateHelper::toIso(m_date));
}

QSize StartDateField::sizeHint() const
{
    return {320, kHeight};
}

void StartDateField::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ring = showsFocusRing();
    const double line = ring ? 2.0 : 1.0; // under the ring, the fill ends where the ring's line is centred
    painter.setPen(ring ? QPen(Qt::NoPen) : QPen(underMouse() ? AppColors::borderStrong() : AppColors::border(), 1));
    painter.setBrush(AppColors::sidebar());
    // Inset by half the line's width: 0.5 for the one-pixel border, which keeps its whole stroke
    // inside the widget, and 1 when the ring is shown.
    painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), AppMetrics::kRadiusInput,
                            AppMetrics::kRadiusInput);
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusInput, AppColors::accent());

    const int pad = AppMetrics::kSpaceL;
    // Centred vertically: at a height of 54 the 20-pixel icon starts at 17.
    AppIcons::paint(painter, QRectF(pad, (height() - kIcon) / 2.0, kIcon, kIcon), QStringLiteral("calendar_today"),
                    AppColors::accent());
    const QFont change = theme.font(TextStyle::LabelLarge);
    const QString changeText = QStringLiteral("Change");
    // Measured before drawing, because both the place of "Change" and the room left for the date
    // depend on it.
    const int changeWidth = QFontMetrics(change).horizontalAdvance(changeText);
    painter.setFont(change);
    painter.setPen(AppColors::accent());
    painter.drawText(QRect(width() - pad - changeWidth, 0, changeWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                     changeText);
    painter.setFont(theme.font(TextStyle::BodyLarge));
    painter.setPen(AppColors::textPrimary());
    const int left = pad + kIcon + AppMetrics::kSpaceM;
    // The date gets what remains after the icon, "Change" and two pads, one at the right edge and
    // one as the gap between the texts. In a very narrow box that would go below zero, so it stops
    // at 0.
    painter.drawText(QRect(left, 0, std::max(0, width() - left - changeWidth - 2 * pad), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, displayText());
}
