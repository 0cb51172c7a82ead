#pragma once

#include <QColor>
#include <QWidget>

// A Material icon in a rounded square tinted in its colour, leading the
// settings cards. A circle when round is set.
class IconTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconTile)

public:
    IconTile(const QString &icon, const QColor &color, int size = 44, QWidget *parent = nullptr);

    // An emoji instead of the icon (the hub's header).
    void setEmoji(const QString &emoji);
    void setRound(bool round);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_emoji;
    QColor m_color;
    int m_size = 44;
    bool m_round = false;
};
