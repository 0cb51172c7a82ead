/*
 * Draws one emoji string in the widget's font and answers size queries from a cache shared by all
 * instances, so a repeated pair of emoji and font is measured once.
 */
#include "kit/emoji_label.h"

#include <QHash>
#include <QPainter>

EmojiLabel::EmojiLabel(const QString &emoji, const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_emoji(emoji)
{
    setFont(font);
    setAccessibleName(emoji);
}

void EmojiLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize EmojiLabel::sizeHint() const
{
    ensurePolished();
    static QHash<QString, QSize> sizes;
    // The newline keeps the emoji apart from the font description, so two different pairs don't
    // run together into one key.
    const QString key = m_emoji + QLatin1Char('\n') + font().key();
    auto it = sizes.constFind(key);
    if (it == sizes.constEnd()) {
        // What QLabel measures for one line of plain text.
        it = sizes.insert(key, fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), 0, m_emoji).size());
    }
    return it.value();
}

void EmojiLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), int(m_alignment), m_emoji);
}
