/*
 * Paints a settings category as one clickable button, without child widgets. The kind picks the
 * sizes, the title font and the arrow; setBadge() and setSelected() store their values and ask for
 * a repaint. paintEvent() works from both edges inwards: the icon box from the left, the arrow and
 * the badge from the right, and the title and wrapped subtitle get the width left between them.
 */
#include "settings/category_button.h"

#include <algorithm>

#include <QPainter>
#include <QTextLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/badge.h"

namespace {
constexpr int kTileHeight = 76;
constexpr int kCardHeight = 84;
constexpr int kPadding = 14;
constexpr int kGap = 12;
constexpr int kChevron = 20;
constexpr int kSubtitleLines = 2;

// The subtitle broken at words into at most kSubtitleLines lines of the given
// width; only a text longer than that is elided, at the end of the last line.
QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before textLength() is read, as it decides where the line
        // breaks.
        line.setLineWidth(width);
        // On the last permitted line the text taken runs to the end of the subtitle, not to the
        // end of that line, so elidedText() can tell whether something has to be cut. A rest that
        // fits comes back unchanged.
        if (lines.size() == kSubtitleLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

CategoryButton::CategoryButton(Kind kind, const QString &icon, const QColor &color, const QString &title,
                               const QString &subtitle, QWidget *parent)
    : ClickableCard(parent)
    , m_kind(kind)
    , m_icon(icon)
    , m_color(color)
    , m_title(title)
    , m_subtitle(subtitle)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // The height stays at that of sizeHint(), 84 for a Card and 76 for a Tile; only the width
    // grows with the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CategoryButton::setBadge(const QString &text, const QColor &color)
{
    m_badge = text;
    m_badgeColor = color;
    update();
}

void CategoryButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

int CategoryButton::boxSize() const
{
    return m_kind == Kind::Card ? 48 : 40;
}

QSize CategoryButton::sizeHint() const
{
    return QSize(300, m_kind == Kind::Card ? kCardHeight : kTileHeight);
}

QSize CategoryButton::minimumSizeHint() const
{
    return QSize(160, sizeHint().height());
}

void CategoryButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline, one pixel wide, falls on whole pixels and
    // isn't cut at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_kind == Kind::Card ? AppMetrics::kRadiusCard : AppMetrics::kRadiusTile;
    const bool hovered = underMouse();
    QColor fill = hovered ? AppColors::surfaceRaised() : AppColors::surface();
    QColor outline = hovered ? AppColors::borderStrong() : AppColors::border();
    // Selection replaces the hover colours, so a selected button keeps its fill and outline under
    // the mouse.
    if (m_selected) {
        fill = AppColors::tint(m_color, 0.10);
        outline = AppColors::tint(m_color, 0.55);
    }
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, radius, radius);
    if (showsFocusRing())
        paintFocusRing(painter, rect(), radius, AppColors::accent());

    const int box = boxSize();
    const QRectF iconBox(kPadding, (height() - box) / 2.0, box, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::tint(m_color, 0.14));
    painter.drawRoundedRect(iconBox, box * 0.28, box * 0.28);
    const double inset = box * 0.24;
    AppIcons::paint(painter, iconBox.adjusted(inset, inset, -inset, -inset), m_icon, m_color,
                    m_selected ? AppIcons::Style::Filled : AppIcons::Style::Outlined);

    // right is the edge of the space still free. In a Tile 300 wide it starts at 286, the arrow
    // takes 266 to 286 and right becomes 254; a badge 50 wide then takes 204 to 254 and leaves
    // 192. With the text starting at 66, its width is 188 without the badge and 126 with it.
    int right = width() - kPadding;
    const QRectF chevron(right - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
    AppIcons::paint(painter, chevron,
                    m_kind == Kind::Card ? QStringLiteral("arrow_forward") : QStringLiteral("chevron_right"),
                    m_selected ? m_color : AppColors::textHint());
    right -= kChevron + kGap;
    if (!m_badge.isEmpty()) {
        const QSize badge = Badge::sizeFor(m_badge);
        Badge::paint(painter,
                     QRectF(right - badge.width(), (height() - badge.height()) / 2.0, badge.width(), badge.height()),
                     m_badge, m_badgeColor);
        right -= badge.width() + kGap;
    }

    const int left = kPadding + box + kGap;
    const int textWidth = std::max(0, right - left);
    const QFont titleFont = theme.font(m_kind == Kind::Card ? TextStyle::TitleLarge : TextStyle::TitleMedium);
    const QFont subtitleFont = theme.font(TextStyle::BodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int gap = 3;
    const QStringList subtitle = wrappedLines(m_subtitle, subtitleFont, textWidth);
    // Counts the subtitle lines in use, so title and subtitle are centred as one block with one
    // line or two. A text width of zero gives no subtitle lines.
    const int block = titleMetrics.height() + gap + subtitleMetrics.height() * static_cast<int>(subtitle.size());
    const int top = (height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(AppColors::textPrimary());
    painter.drawText(QRect(left, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(AppColors::textMuted());
    int lineTop = top + titleMetrics.height() + gap;
    for (const QString &line : subtitle) {
        painter.drawText(QRect(left, lineTop, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        lineTop += subtitleMetrics.height();
    }
}
