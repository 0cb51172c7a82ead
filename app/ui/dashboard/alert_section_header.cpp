#include "dashboard/alert_section_header.h"

#include <QPainter>

#include "kit/app_theme.h"

namespace {
constexpr int kDot = 8;
constexpr int kGap = AppMetrics::kSpaceS;
constexpr int kPaddingV = AppMetrics::kSpaceS;
} // namespace

AlertSectionHeader::AlertSectionHeader(const QString &title, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    return QSize(kDot + kGap + metrics.horizontalAdvance(text()), metrics.height() + 2 * kPaddingV);
}

void AlertSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double centre = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(0, centre - kDot / 2.0, kDot, kDot));
    painter.setPen(m_color);
    painter.setFont(textFont());
    const QRect textRect(kDot + kGap, 0, width() - kDot - kGap, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(textFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
}
