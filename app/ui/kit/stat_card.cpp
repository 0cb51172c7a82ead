/*
 * Draws the whole card by hand in one paint pass, with no child widgets: frame, focus ring,
 * optional icon square, then caption and value centred as one block. The setters store a value and
 * ask for a repaint. Hover, press and focus are read at paint time and show only while the card is
 * clickable. The size hints repeat the fonts, padding and line gap of the painting, so a change to
 * one has to be made in the other.
 */
#include "kit/stat_card.h"

#include <algorithm>

#include <QPainter>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

namespace {
constexpr int kPadding = 16;
constexpr int kIconBox = 40;
constexpr int kGap = 12;
} // namespace

StatCard::StatCard(QWidget *parent)
    : ClickableCard(parent)
    , m_color(AppColors::accent())
{
    ClickableCard::setClickable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

StatCard::StatCard(const QString &caption, const QString &value, const QColor &color, QWidget *parent)
    : StatCard(parent)
{
    m_caption = caption;
    m_value = value;
    m_color = color;
}

void StatCard::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void StatCard::setValue(const QString &value)
{
    m_value = value;
    update();
}

void StatCard::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void StatCard::setIconName(const QString &name)
{
    m_iconName = name;
    // sizeHint() depends on whether there is an icon, so the layout has to ask again. Caption and
    // value need only a repaint: the height comes from the fonts, not from the text.
    updateGeometry();
    update();
}

void StatCard::setArrangement(Arrangement arrangement)
{
    m_arrangement = arrangement;
    update();
}

void StatCard::setClickable(bool clickable)
{
    // The base goes first, so the Tab-only policy below has the last word.
    ClickableCard::setClickable(clickable);
    // A click leaves the keyboard where it was.
    if (clickable)
        setFocusPolicy(Qt::TabFocus);
}

QSize StatCard::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    const int text = QFontMetrics(theme.font(TextStyle::BodySmall)).height() + 4 +
                     QFontMetrics(theme.font(TextStyle::HeadlineMedium)).height();
    // With 36 px of text, a card with an icon is 2 * 16 + 40 = 72 high and one without is 68. Text
    // taller than 40 px decides the height in both cases.
    const int height = 2 * kPadding + std::max(text, m_iconName.isEmpty() ? 0 : kIconBox);
    return QSize(200, height);
}

QSize StatCard::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void StatCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::current();
    const bool clickable = isClickable();
    const QColor lit = AppColors::tint(m_color, 0.5);
    // A 1-px pen is centred on its path, so the half-pixel inset puts the line on whole pixels and
    // keeps it inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(clickable && underMouse() ? lit : AppColors::border(), 1));
    painter.setBrush(clickable && isDown() ? AppColors::surfaceRaised() : AppColors::surface());
    painter.drawRoundedRect(card, AppMetrics::kRadiusCard, AppMetrics::kRadiusCard);
    if (clickable && showsFocusRing())
        paintFocusRing(painter, rect(), AppMetrics::kRadiusCard, lit);

    QRectF content = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (!m_iconName.isEmpty()) {
        const QRectF box(content.left(), content.center().y() - kIconBox / 2.0, kIconBox, kIconBox);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::tint(m_color, 0.12));
        painter.drawRoundedRect(box, 12, 12);
        AppIcons::paint(painter, box.adjusted(9, 9, -9, -9), m_iconName, m_color);
        // With an icon the text starts at 16 + 40 + 12 = 68, without one at 16.
        content.setLeft(box.right() + kGap);
    }

    const QFont captionFont = theme.font(TextStyle::BodySmall);
    const QFont valueFont = theme.font(TextStyle::HeadlineMedium);
    const QFontMetrics captionMetrics(captionFont);
    const QFontMetrics valueMetrics(valueFont);
    const int gap = 4;
    const double block = captionMetrics.height() + gap + valueMetrics.height();
    double y = content.center().y() - block / 2;
    const int width = static_cast<int>(content.width());

    const auto drawCaption = [&](double top) {
        painter.setFont(captionFont);
        painter.setPen(theme.color(TextStyle::BodySmall));
        painter.drawText(QRectF(content.left(), top, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         captionMetrics.elidedText(m_caption, Qt::ElideRight, width));
    };
    const auto drawValue = [&](double top) {
        painter.setFont(valueFont);
        painter.setPen(m_color);
        painter.drawText(QRectF(content.left(), top, width, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         valueMetrics.elidedText(m_value, Qt::ElideRight, width));
    };
    // The second line is offset by the height of the line above it, so both arrangements fill the
    // same block.
    if (m_arrangement == Arrangement::CaptionAbove) {
        drawCaption(y);
        drawValue(y + captionMetrics.height() + gap);
    } else {
        drawValue(y);
        drawCaption(y + valueMetrics.height() + gap);
    }
}
