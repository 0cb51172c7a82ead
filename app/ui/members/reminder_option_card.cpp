#include "members/reminder_option_card.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    : QAbstractButton(parent)
    , m_option(option)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(option.title);
    setAccessibleName(option.title + QStringLiteral(", ") + option.tag.text);
    setAccessibleDescription(option.description);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(AppMetrics::kSpaceM);

    auto *icon = new QLabel(this);
    icon->setFixedSize(kIconBox, kIconBox);
    icon->setAlignment(Qt::AlignCenter);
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
    const bool ring = hasFocus() && m_keyboardFocus;
    painter.setBrush(m_hovered || isDown() ? AppColors::surfaceRaised() : AppColors::sidebar());
    painter.setPen(
        QPen(ring ? m_option.tag.color : (m_hovered ? AppColors::tint(m_option.tag.color, 0.5) : AppColors::border()),
             ring ? 2 : 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppMetrics::kRadiusTile, AppMetrics::kRadiusTile);
}

void ReminderOptionCard::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ReminderOptionCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ReminderOptionCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ReminderOptionCard::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}
