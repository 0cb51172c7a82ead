#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

// One button at the right of a tile. The model hands a tile's buttons over
// as TileActions in the Actions role; a click on one comes back from
// TileListView::actionClicked with its id.
struct TileAction
{
    Q_GADGET

public:
    enum class Variant {
        Filled,     // accent fill, dark text
        Outlined,   // accent outline and text
        Text,       // accent text only
        Danger,     // error fill, white text
        DangerText, // error text only (a quiet delete)
    };
    Q_ENUM(Variant)

    int id = 0; // the screen's own action enum, as an int
    QString text;
    QString icon; // Material icon name before the text; empty for none
    Variant variant = Variant::Filled;
    QColor color = {};    // ink of a Text or Outlined button; invalid: the accent
    QString toolTip = {}; // shown on hover; the name of an icon-only button
};
Q_DECLARE_METATYPE(TileAction)

using TileActions = QList<TileAction>;

// A small pill at the right of a tile (e.g. "In: 07:10"). Pills stack one
// under the other, below the badge and above the trailing text.
struct TilePill
{
    QString text;
    QColor color;
};
Q_DECLARE_METATYPE(TilePill)

using TilePills = QList<TilePill>;

// Roles a model answers for tiles painted by TileDelegate. A model that
// needs roles of its own starts them at FirstFreeRole.
namespace TileRoles {
enum Role {
    Title = Qt::UserRole, // QString; falls back to Qt::DisplayRole
    TitleMeta,            // QString in small grey type right of the title (e.g. the roll number)
    Subtitle,             // QString, one line, elided
    SubtitleColor,        // QColor, default muted
    AvatarPath,           // QString photo file; with AvatarName, a round avatar leads the tile
    AvatarName,           // QString whose initial shows when there is no photo
    AvatarColor,          // QColor of the initial, default accent
    LeadingIcon,          // QString Material icon in a tinted square (instead of an avatar)
    LeadingColor,         // QColor of that icon, default accent
    BadgeText,            // QString status pill, top right
    BadgeColor,           // QColor of the pill
    TrailingText,         // QString under the badge, right-aligned (e.g. the fee)
    TrailingColor,        // QColor, default primary text
    TrailingIcon,         // QString Material icon at the far right (e.g. "check_circle")
    TrailingIconColor,    // QColor, default accent
    Actions,              // TileActions: buttons at the right
    Dimmed,               // bool: draw the tile faded (e.g. an inactive package)
    Detail,               // QString third line under the subtitle (e.g. check-in times)
    DetailColor,          // QColor, default muted
    BorderColor,          // QColor of the tile's border (e.g. a state), default the divider colour
    Pills,                // TilePills stacked at the right, under the badge
    StruckOut,            // bool: the title and the trailing text struck through (e.g. a voided payment)
    FirstFreeRole,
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
    // option.rect, if there is one.
    std::optional<int> actionAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const;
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
