/*
 * Adjusts the focus state and the opacity, then leaves the drawing of the tile to TileDelegate.
 */
#include "dashboard/alert_tile_delegate.h"

#include <QPainter>

#include "dashboard/alert_list_model.h"

AlertTileDelegate::AlertTileDelegate(QObject *parent)
    : TileDelegate(parent)
{}

void AlertTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem shown(option);
    // The ring of the keyboard's tile waits for the keyboard.
    if (!m_focusVisible)
        shown.state &= ~QStyle::State_HasFocus;
    // The view paints its tiles with one shared painter, so without save and restore a dismissed
    // tile's opacity would carry over to the tiles after it.
    painter->save();
    if (index.data(AlertListModel::DismissedRole).toBool())
        painter->setOpacity(kDismissedOpacity);
    TileDelegate::paint(painter, shown, index);
    painter->restore();
}
