/*
 * Draws one line of text, a title with a count such as "Title (3)", in a given colour. Sizing,
 * painting and the accessible name all take their string from text(), and the first two share
 * textFont(), so what is measured is what is drawn.
 */
#include "dashboard/alert_section_header.h"

#include <QPainter>

#include "kit/app_theme.h"

namespace {
constexpr int kPaddingV = AppMetrics::kSpaceS;
} // namespace

AlertSectionHeader::AlertSectionHeader(const QString &title, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Goes through the setter so that the accessible name is there before the first real count
    // arrives.
    setCount(0);
}

void AlertSectionHeader::setCount(int count)
{
    m_count = count;
    setAccessibleName(text());
    update();
}

QString AlertSectionHeader::text() const
{
    return m_title + QStringLiteral(" (") + QString::number(m_count) + QStringLiteral(")");
}

// Built anew on each call from the current theme, so a changed font size shows at the next paint
// or size query.
QFont AlertSectionHeader::textFont() const
{
    const AppTheme &theme = AppTheme::current();
    QFont font = theme.font(theme.fontSize(TextStyle::LabelSmall), QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, AppMetrics::kSectionLetterSpacing);
    return font;
}

QSize AlertSectionHeader::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 2 * kPaddingV);
}

void AlertSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The title's own mark (🔴, ⚠️) leads it; a painted dot beside it would
    // show the mark twice.
    painter.setPen(m_color);
    painter.setFont(textFont());
    const QRect textRect = rect();
    // Elided to the width at hand, so a header squeezed below its hint ends in an ellipsis rather
    // than a cut letter.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(textFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}
