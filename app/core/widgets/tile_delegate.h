#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

// Roles a model fills for tiles painted by TileDelegate. They start well
// above Qt::UserRole so a model's own data roles do not collide with them.
namespace TileRoles {
enum Role {
    Title = Qt::UserRole + 0x100, // QString; falls back to Qt::DisplayRole
    TitleMeta,                    // QString in small grey type right of the title (e.g. the roll number)
    Subtitle,                     // QString, one line, elided
    SubtitleColor,                // QColor, default muted
    AvatarPath,                   // QString photo file; with AvatarName, a round avatar leads the tile
    AvatarName,                   // QString whose initial shows when there is no photo
    AvatarColor,                  // QColor of the initial, default accent
    LeadingIcon,                  // QString Material icon in a tinted square (instead of an avatar)
    LeadingColor,                 // QColor of that icon, default accent
    BadgeText,                    // QString status pill, top right
    BadgeColor,                   // QColor of the pill
    TrailingText,                 // QString under the badge, right-aligned (e.g. the fee)
    TrailingColor,                // QColor, default primary text
    TrailingIcon,                 // QString Material icon at the far right (e.g. "check_circle")
    TrailingIconColor,            // QColor, default accent
    Actions,                      // QVariantList of QVariantMap {id, text, icon, variant}: buttons at the right
    Dimmed,                       // bool: draw the tile faded (e.g. an inactive package)
};
} // namespace TileRoles

// Paints a list row as a rounded card tile from the TileRoles of its index:
// leading avatar or icon, title with meta text, subtitle, and at the right a
// badge over a trailing text, a trailing icon, or action buttons. Paint
// only, no widget per row, so long lists scroll at frame rate.
class TileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kTileHeight = 76;
    static constexpr int kGap = 8;

    explicit TileDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Vertical: action buttons stacked at the right; horizontal: side by side.
    void setActionOrientation(Qt::Orientation orientation) { m_actionOrientation = orientation; }
    void setTileHeight(int height) { m_tileHeight = height; }
    int tileHeight() const { return m_tileHeight; }

    // The id of the action button at pos (view coordinates) in the tile of
    // option.rect, or an empty text.
    QString actionAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const;
    // The rects of the tile's action buttons, in the order of the Actions role.
    QList<QRect> actionRects(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Where the mouse is, for hover feedback on the buttons (set by TileListView).
    void setHoverPoint(const QPoint &pos) { m_hoverPoint = pos; }

protected:
    // The card inside the row, leaving the gap between tiles.
    QRect cardRect(const QRect &rowRect) const;

private:
    Qt::Orientation m_actionOrientation = Qt::Horizontal;
    int m_tileHeight = kTileHeight;
    QPoint m_hoverPoint{-1, -1};
};
