#pragma once

#include <QColor>

#include "kit/clickable_card.h"

// A settings category to open: its icon in a square tinted in the
// category's colour, the title, the subtitle and, at the right, an optional
// badge and a chevron. Tile (the wide layout's list) is compact and shows
// its selection tinted and outlined in the category's colour; Card (the
// narrow layout) is larger, with a forward arrow.
class CategoryButton final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryButton)

public:
    enum class Kind { Tile, Card };

    CategoryButton(Kind kind, const QString &icon, const QColor &color, const QString &title, const QString &subtitle,
                   QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // The trailing badge; empty for none.
    void setBadge(const QString &text, const QColor &color);
    QString badgeText() const { return m_badge; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int boxSize() const;

    Kind m_kind;
    QString m_icon;
    QColor m_color;
    QString m_title;
    QString m_subtitle;
    QString m_badge;
    QColor m_badgeColor;
    bool m_selected = false;
};
