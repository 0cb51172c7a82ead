/*
 * Lays out an icon, the day and a hint in one clickable bar and paints the bar's background
 * itself. setDay() turns an ISO date into the shown text and the accessible name together, and
 * dayText() reads the label back, so the label is the only place the text is kept. Hover, press
 * and keyboard focus change only the painting.
 */
#include "attendance/attendance_date_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "utils/formatters.h"

AttendanceDateBar::AttendanceDateBar(QWidget *parent)
    : ClickableCard(parent)
{
    setObjectName(QStringLiteral("attendanceDateBar"));
    // A click leaves the keyboard where it was (the roll field); Tab still reaches it.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("Change date (Page Up: day before, Page Down: day after)"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppMetrics::kSpaceL, 0, AppMetrics::kSpaceL, 0);
    row->setSpacing(AppMetrics::kSpaceM);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), AppColors::accent(), AppMetrics::kIconSize,
                                     AppIcons::Style::Outlined, devicePixelRatioF()));
    row->addWidget(icon);
    m_day = new QLabel(this);
    m_day->setObjectName(QStringLiteral("attendanceDay"));
    m_day->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_day, TextStyle::TitleMedium);
    // The day takes the spare width, which pushes "Change date" to the right edge.
    row->addWidget(m_day, 1);
    auto *change = new QLabel(QStringLiteral("Change date"), this);
    AppTheme::applyTextStyle(change, TextStyle::LabelLarge);
    AppTheme::setStyleProperty(change, "tone", QStringLiteral("accent"));
    row->addWidget(change);
}

void AttendanceDateBar::setDay(const QString &isoDate, bool isToday)
{
    const QString text = (isToday ? QStringLiteral("Today — ") : QString()) + DateHelper::toDisplay(isoDate);
    m_day->setText(text);
    // A screen reader hears the day and the action in one go: "Today — 05 Mar 2025, change date".
    setAccessibleName(text + QStringLiteral(", change date"));
}

QString AttendanceDateBar::dayText() const
{
    return m_day->text();
}

QSize AttendanceDateBar::sizeHint() const
{
    // The size policy lets the bar grow beyond 400 in width but fixes it at this height.
    return QSize(400, AppMetrics::kButtonHeight + AppMetrics::kSpaceS);
}

void AttendanceDateBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse();
    const bool ring = showsFocusRing();
    // The focus ring replaces the border, so the two are not drawn over each other.
    painter.setPen(ring ? QPen(Qt::NoPen) : QPen(hovered ? AppColors::borderStrong() : AppColors::border(), 1));
    painter.setBrush(hovered || isDown() ? AppColors::surfaceRaised() : AppColors::surface());
    // The inset of 1 on each side keeps the border's line inside the widget: a bar of 400 by 50
    // gets a rectangle of 398 by 48.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppMetrics::kRadiusInput, AppMetrics::kRadiusInput);
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusInput, AppColors::accent());
}
