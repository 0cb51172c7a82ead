/*
 * Paints the panel and every entry itself, and leaves layout, keys and mouse to QMenu.
 * addToneAction stores the icon name and the tone as dynamic properties on the action, and
 * paintEvent reads them back and draws at the place actionGeometry gives. State such as enabled,
 * visible or active is read from the action or the menu at each paint.
 */
#include "kit/tone_menu.h"

#include <QPaintEvent>
#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

namespace {
constexpr auto kToneProperty = "tone";
constexpr auto kIconProperty = "iconName";
constexpr int kRadius = 12;
constexpr int kIconBox = 18;
constexpr int kItemPadding = 12;
} // namespace

ToneMenu::ToneMenu(QWidget *parent)
    : QMenu(parent)
{
    // Rounded corners need the window behind them to be see-through.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(AppTheme::current().font(TextStyle::BodyMedium));
}

QAction *ToneMenu::addToneAction(const QString &text, const QString &iconName, const QColor &tone)
{
    QAction *action = addAction(text);
    // The icon makes the style reserve its room; it is painted here in the tone.
    action->setIcon(AppIcons::icon(iconName, tone.isValid() ? tone : AppColors::textPrimary()));
    action->setProperty(kIconProperty, iconName);
    action->setProperty(kToneProperty, tone);
    return action;
}

// An action added without addToneAction has no such property. That reads as an invalid colour and
// so gives the primary text colour.
QColor ToneMenu::toneOf(const QAction *action)
{
    const QColor tone = action->property(kToneProperty).value<QColor>();
    return tone.isValid() ? tone : AppColors::textPrimary();
}

void ToneMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::border(), 1));
    painter.setBrush(AppColors::surface());
    // The half-pixel inset puts the 1 px pen on whole pixels and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    painter.setFont(font());
    for (QAction *action : actions()) {
        if (!action->isVisible())
            continue;
        const QRect item = actionGeometry(action);
        if (action->isSeparator()) {
            painter.fillRect(QRect(item.left() + kItemPadding, item.center().y(), item.width() - 2 * kItemPadding, 1),
                             AppColors::border());
            continue;
        }
        // A disabled entry loses its tone and is never highlighted, even when it is the active
        // one.
        const QColor tone = action->isEnabled() ? toneOf(action) : AppColors::textHint();
        if (action == activeAction() && action->isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::tint(tone, 0.12));
            painter.drawRoundedRect(QRectF(item).adjusted(2, 1, -2, -1), 8, 8);
        }
        const QRectF icon(item.left() + kItemPadding, item.center().y() - kIconBox / 2.0 + 0.5, kIconBox, kIconBox);
        AppIcons::paint(painter, icon, action->property(kIconProperty).toString(), tone);
        painter.setPen(tone);
        // The text starts 12 + 18 + 12 = 42 px from the item's left edge, past the icon and the
        // padding on both sides of it.
        const QRect text = item.adjusted(kItemPadding + kIconBox + kItemPadding, 0, -kItemPadding, 0);
        QString label = action->text();
        // QMenu takes "&" as the mark of a shortcut letter, but drawText with these flags would
        // print it.
        label.remove(QLatin1Char('&'));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}
