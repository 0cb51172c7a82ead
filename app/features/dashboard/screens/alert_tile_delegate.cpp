/*
 * Draws an alert tile through TileDelegate, adding the fade and the focus outline around that
 * call. The fade is confined to the tile by save() and restore(), so the outline keeps full
 * strength.
 */
#include "features/dashboard/screens/alert_tile_delegate.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "features/dashboard/screens/alert_list_model.h"

AlertTileDelegate::AlertTileDelegate(QObject *parent)
    : TileDelegate(parent)
{}

void AlertTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (index.data(AlertListModel::DismissedRole).toBool())
        painter->setOpacity(kDismissedOpacity);
    TileDelegate::paint(painter, option, index);
    painter->restore();

    if (m_focusVisible && option.state.testFlag(QStyle::State_HasFocus)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(AppColors::accent(), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the stroke
        // inside the card.
        painter->drawRoundedRect(QRectF(cardRect(option.rect)).adjusted(1, 1, -1, -1), AppMetrics::kRadiusTile,
                                 AppMetrics::kRadiusTile);
        painter->restore();
    }
}
