/*
 * Paints a dashboard button by hand, emoji and label, on top of what the card base class supplies
 * for clicks and focus. The size hints and the painting measure with the same two fonts, so a
 * change to either font moves the layout and the requested size together. Painting goes from fill
 * and outline to the focus ring, then picks a stacked or a side-by-side arrangement from the
 * height it was given.
 */
#include "dashboard/quick_action_button.h"

#include <QPainter>

#include "kit/app_theme.h"

namespace {
constexpr int kPadding = AppMetrics::kSpaceM;
constexpr int kLineGap = AppMetrics::kSpaceXs;
} // namespace

QuickActionButton::QuickActionButton(const QString &emoji, const QString &label, QWidget *parent)
    : ClickableCard(parent)
    , m_emoji(emoji)
{
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QFont QuickActionButton::emojiFont() const
{
    // The emoji family comes first so that its glyphs win; the text family stands behind it for
    // characters it lacks.
    QFont font = AppTheme::current().font(TextStyle::HeadlineMedium);
    font.setFamilies({AppTheme::emojiFamily(), AppTheme::fontFamily()});
    return font;
}

QFont QuickActionButton::labelFont() const
{
    const AppTheme &theme = AppTheme::current();
    return theme.font(theme.fontSize(TextStyle::TitleMedium), QFont::Bold);
}

QSize QuickActionButton::sizeHint() const
{
    // Asks for the stacked form: the wider of the two lines, and both heights with the gap between
    // them. An emoji 30 wide over a label 80 wide asks for 80 plus the padding on both sides.
    const QFontMetrics emoji(emojiFont());
    const QFontMetrics label(labelFont());
    return QSize(2 * kPadding + std::max(emoji.horizontalAdvance(m_emoji), label.horizontalAdvance(text())),
                 2 * kPadding + emoji.height() + kLineGap + label.height());
}

QSize QuickActionButton::minimumSizeHint() const
{
    // Half the label's width is enough because painting elides the text, and one label line of
    // height because the emoji can move beside it.
    const QFontMetrics label(labelFont());
    return QSize(2 * kPadding + label.horizontalAdvance(text()) / 2, 2 * kPadding + label.height());
}

void QuickActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ring = showsFocusRing();
    const QColor outline = underMouse() ? AppColors::tint(AppColors::accent(), 0.5) : AppColors::border();
    // The ring replaces the outline, so the two are not drawn together.
    painter.setPen(ring ? QPen(Qt::NoPen) : QPen(outline, 1));
    painter.setBrush(isDown() ? AppColors::surfaceRaised() : AppColors::surface());
    const double inset = ring ? 1.0 : 0.5; // under the ring, the fill ends where the ring's line is centred
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppMetrics::kRadiusCard,
                            AppMetrics::kRadiusCard);
    if (ring)
        paintFocusRing(painter, rect(), AppMetrics::kRadiusCard, AppColors::accent());

    const QFont emoji = emojiFont();
    const QFont label = labelFont();
    const QFontMetrics emojiMetrics(emoji);
    const QFontMetrics labelMetrics(label);
    // Vertical padding is halved here but counted whole in sizeHint(), so a button at its hinted
    // height has room to spare for the stacked form.
    const QRect content = rect().adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);
    const int stacked = emojiMetrics.height() + kLineGap + labelMetrics.height();
    painter.setPen(AppColors::textPrimary());
    if (content.height() >= stacked) {
        const int top = content.top() + (content.height() - stacked) / 2;
        painter.setFont(emoji);
        painter.drawText(QRect(content.left(), top, content.width(), emojiMetrics.height()), Qt::AlignCenter, m_emoji);
        painter.setFont(label);
        painter.drawText(
            QRect(content.left(), top + emojiMetrics.height() + kLineGap, content.width(), labelMetrics.height()),
            Qt::AlignCenter, labelMetrics.elidedText(text(), Qt::ElideRight, content.width()));
        return;
    }
    // Too low for two lines: the emoji beside the label, centred together.
    const int emojiWidth = emojiMetrics.horizontalAdvance(m_emoji);
    const int gap = AppMetrics::kSpaceS;
    const QString shown = labelMetrics.elidedText(text(), Qt::ElideRight, content.width() - emojiWidth - gap);
    const int total = emojiWidth + gap + labelMetrics.horizontalAdvance(shown);
    // The clamp keeps the emoji from starting left of the content when even the elided row is
    // wider than the space.
    const int left = content.left() + std::max(0, (content.width() - total) / 2);
    painter.setFont(emoji);
    painter.drawText(QRect(left, content.top(), emojiWidth, content.height()), Qt::AlignCenter, m_emoji);
    painter.setFont(label);
    // QRect::right() is left plus width minus 1, hence the + 1: content starting at 10 and 100
    // wide has right() 109, and the label must reach the full width.
    painter.drawText(
        QRect(left + emojiWidth + gap, content.top(), content.right() - left - emojiWidth - gap + 1, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, shown);
}
