/*
 * Lays out one reminder choice inside a ClickableCard and paints the card's background by hand.
 * The option is copied in, and its tag colour serves the icon, the box behind it, the badge, the
 * hover border and the focus ring. The child labels let the mouse through, so hovering and
 * pressing are states of the card, which paintEvent() reads on each repaint.
 */
#include "members/reminder_option_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/badge.h"

namespace {
constexpr int kIconBox = 40;
constexpr int kIcon = 22;
constexpr double kIconTint = 0.12;
} // namespace

ReminderOptionCard::ReminderOptionCard(const ProfileRules::ReminderOption &option, QWidget *parent)
    : ClickableCard(parent)
    , m_option(option)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // paintEvent() does not draw this text; the visible title is the label below.
    setText(option.title);
    // The tag is read out with the title, for example "Overdue Alert, 3d Overdue".
    setAccessibleName(option.title + QStringLiteral(", ") + option.tag.text);
    setAccessibleDescription(option.description);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(AppMetrics::kSpaceM);

    auto *icon = new QLabel(this);
    icon->setFixedSize(kIconBox, kIconBox);
    icon->setAlignment(Qt::AlignCenter);
    // Rendered for the pixel ratio the card has at construction. The 22-pixel icon in its 40-pixel
    // box leaves 9 pixels on each side.
    icon->setPixmap(
        AppIcons::pixmap(option.iconName, option.tag.color, kIcon, AppIcons::Style::Outlined, devicePixelRatioF()));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppColors::css(AppColors::tint(option.tag.color, kIconTint))));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppMetrics::kSpaceXs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppMetrics::kSpaceS);
    auto *title = new QLabel(option.title, this);
    AppTheme::applyTextStyle(title, TextStyle::TitleMedium);
    titleRow->addWidget(title);
    auto *tag = new Badge(option.tag.text, option.tag.color, this);
    tag->setObjectName(QStringLiteral("reminderTag"));
    titleRow->addWidget(tag, 0, Qt::AlignVCenter);
    // Takes the spare width, so the badge stays next to the title instead of drifting right.
    titleRow->addStretch(1);
    lines->addLayout(titleRow);
    auto *description = new QLabel(option.description, this);
    description->setWordWrap(true);
    // Its height follows the card's width; a taller minimum would make the
    // dialog scroll where everything fits.
    description->setMinimumHeight(1);
    AppTheme::applyTextStyle(description, TextStyle::BodySmall);
    lines->addWidget(description);
    row->addLayout(lines, 1);

    // The card takes every click, whatever part of it is under the mouse.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReminderOptionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse();
    const bool ring = showsFocusRing();
    painter.setBrush(hovered || isDown() ? AppColors::surfaceRaised() : AppColors::sidebar());
    // The focus ring replaces the border, so the two are not drawn together. Without the ring,
    // hovering changes the border from the neutral colour to a half tint of the accent.
    painter.setPen(ring ? QPen(Qt::NoPen)
                        : QPen(hovered ? AppColors::tint(m_option.tag.color, 0.5) : AppColors::border(), 1));
    // The inset keeps the antialiased outline inside the widget: a 100 by 60 card is filled from
    // (1, 1) at 98 by 58.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppMetrics::kRadiusTile, AppMetrics::kRadiusTile);
    // Painted last so that the fill does not cover it.
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusTile, m_option.tag.color);
}
