#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// An emoji in large type (the start-up views, the sidebar's brand): sized
// and painted as a QLabel with the same text, font and alignment would be,
// but measured once per emoji and font. The colour emoji font decodes a
// bitmap for every layout of its text, and a QLabel lays its text out three
// times each time it sizes itself.
class EmojiLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmojiLabel)

public:
    EmojiLabel(const QString &emoji, const QFont &font, QWidget *parent = nullptr);

    QString text() const { return m_emoji; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter; // as QLabel's
};
