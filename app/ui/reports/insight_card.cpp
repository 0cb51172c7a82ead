/*
 * Draws a key-figure tile by hand, with no child widgets: the setters store text and ask for a
 * repaint, and paintEvent() lays out the title row, value and subtitle from the current theme each
 * time. The title is kept as the base class's text and the link state as its clickable flag, so
 * neither has a field here. minimumSizeHint() and paintEvent() add up the same line heights and
 * gaps, so a change to one belongs in the other too, or the text no longer fits the height asked
 * for.
 */
#include "reports/insight_card.h"

#include <algorithm>

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

namespace {
constexpr int kPadding = 14;
constexpr int kIcon = 18;
constexpr int kMark = 14;
constexpr int kGap = 6;
} // namespace

InsightCard::InsightCard(const QString &iconName, const QString &title, const QColor &color, QWidget *parent)
    : ClickableCard(parent)
    , m_iconName(iconName)
    , m_color(color)
{
    setText(title);
    setAccessibleName(title);
    setClickable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InsightCard::setValue(const QString &value)
{
    m_value = value;
    // Both setters rebuild the whole description from the two fields, so they can be called in
    // either order and the spoken text stays complete.
    setAccessibleDescription(m_value + QLatin1Char(' ') + m_subtitle);
    update();
}

void InsightCard::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(m_value + QLatin1Char(' ') + m_subtitle);
    update();
}

void InsightCard::setLeadsSomewhere(bool leads)
{
    setClickable(leads);
}

QSize InsightCard::sizeHint() const
{
    return QSize(200, minimumSizeHint().height());
}

QSize InsightCard::minimumSizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    // With line heights of 20, 32 and 16 this gives 28 + max(18, 20) + 6 + 32 + 2 + 16 = 104. The
    // texts themselves play no part, so cards under the same theme ask for the same height.
    const int height = 2 * kPadding + std::max(kIcon, QFontMetrics(theme.font(TextStyle::TitleSmall)).height()) + kGap +
                       QFontMetrics(theme.font(TextStyle::HeadlineSmall)).height() + 2 +
                       QFontMetrics(theme.font(TextStyle::BodySmall)).height();
    return QSize(120, height);
}

void InsightCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::current();
    const bool leads = isClickable();
    const bool ring = leads && showsFocusRing();
    const QColor lit = AppColors::tint(m_color, 0.5);
    // The outline gives way to the focus ring when there is one; hover and press colours show only
    // on a card that leads somewhere.
    painter.setPen(ring ? QPen(Qt::NoPen) : QPen(leads && underMouse() ? lit : AppColors::border(), 1));
    painter.setBrush(leads && isDown() ? AppColors::surfaceRaised() : AppColors::surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppMetrics::kRadiusTile, AppMetrics::kRadiusTile);
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusTile, lit);

    const QFont titleFont = theme.font(TextStyle::TitleSmall);
    const QFont valueFont = theme.font(TextStyle::HeadlineSmall);
    const QFont subtitleFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics valueMetrics(valueFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const QRectF content = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const double lineHeight = std::max<double>(kIcon, titleMetrics.height());
    const double block = lineHeight + kGap + valueMetrics.height() + 2 + subtitleMetrics.height();
    // Centres the three lines: a 120 high card with a 76 high block starts at 14 + (92 - 76) / 2 =
    // 22. On a card that is too short the clamp keeps the title at the top padding, and the
    // overflow goes to the bottom.
    double y = content.top() + std::max(0.0, (content.height() - block) / 2);
    const int width = static_cast<int>(content.width());

    AppIcons::paint(painter, QRectF(content.left(), y + (lineHeight - kIcon) / 2, kIcon, kIcon), m_iconName, m_color);
    double titleRight = content.right();
    if (leads) {
        AppIcons::paint(painter, QRectF(content.right() - kMark, y + (lineHeight - kMark) / 2, kMark, kMark),
                        QStringLiteral("open_in_new"), AppColors::textHint());
        // Keeps the title clear of the mark: on a 200 wide card it then runs from 38 to 166
        // instead of to 186.
        titleRight -= kMark + kGap;
    }
    const double titleLeft = content.left() + kIcon + kGap;
    painter.setFont(titleFont);
    painter.setPen(theme.color(TextStyle::TitleSmall));
    painter.drawText(QRectF(titleLeft, y, titleRight - titleLeft, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, static_cast<int>(titleRight - titleLeft)));
    y += lineHeight + kGap;

    painter.setFont(valueFont);
    painter.setPen(m_color);
    painter.drawText(QRectF(content.left(), y, width, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     valueMetrics.elidedText(m_value, Qt::ElideRight, width));
    y += valueMetrics.height() + 2;

    painter.setFont(subtitleFont);
    painter.setPen(AppColors::textHint());
    painter.drawText(QRectF(content.left(), y, width, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, width));
}
