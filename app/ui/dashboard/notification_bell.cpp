/*
 * Draws a tool button with a bell icon and, while its count is above zero, a bubble with the
 * number over it. setCount() stores the count and asks for a repaint; paintEvent() then gets
 * place, text and font from the bubble helpers, so measuring and drawing agree.
 */
#include "dashboard/notification_bell.h"

#include <algorithm>

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {
constexpr int kBubblePadding = 4;
} // namespace

NotificationBell::NotificationBell(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("notificationBell"));
    setIcon(AppIcons::icon(QStringLiteral("notifications"), AppColors::textMuted()));
    setIconSize(QSize(AppMetrics::kIconSize, AppMetrics::kIconSize));
    setToolTip(tr("Notifications"));
    setAccessibleName(tr("Notifications"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCount(0);
}

void NotificationBell::setCount(int count)
{
    // A negative count is stored as 0, so the other methods need to tell only zero from positive.
    m_count = std::max(0, count);
    // The verb is part of both forms because it changes with the number as well.
    setAccessibleDescription(m_count > 0 ? TextFormat::plural(m_count, tr("membership needs"), tr("memberships need")) +
                                               tr(" attention")
                                         : tr("No pending alerts"));
    update();
}

QString NotificationBell::bubbleText() const
{
    return m_count > 0 ? QString::number(m_count) : QString();
}

QFont NotificationBell::bubbleFont() const
{
    const AppTheme &theme = AppTheme::current();
    return theme.font(theme.fontSize(TextStyle::LabelSmall), QFont::Bold);
}

QRect NotificationBell::bubbleRect() const
{
    if (m_count <= 0)
        return {};
    const QFontMetrics metrics(bubbleFont());
    const int height = metrics.height() + 2;
    // At least as wide as high, so a short number gives a circle. With a height of 16, a text 7
    // wide needs 7 + 8 = 15 and gets 16; a text 21 wide gets 29.
    const int width = std::max(height, metrics.horizontalAdvance(bubbleText()) + 2 * kBubblePadding);
    // Over the bell's upper right, kept inside the button.
    const int right = rect().right() - 1;
    // In a button 40 wide, right is 38, so a bubble 20 wide starts at 19 and leaves one pixel
    // free.
    return QRect(std::max(0, right - width + 1), 1, width, height);
}

void NotificationBell::paintEvent(QPaintEvent *event)
{
    // The button is painted first, so that the bubble lies on top of the icon.
    QToolButton::paintEvent(event);
    const QRect bubble = bubbleRect();
    if (bubble.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::error());
    const double radius = bubble.height() / 2.0;
    painter.drawRoundedRect(QRectF(bubble), radius, radius);
    painter.setPen(AppColors::onError());
    painter.setFont(bubbleFont());
    painter.drawText(bubble, Qt::AlignCenter, bubbleText());
}
