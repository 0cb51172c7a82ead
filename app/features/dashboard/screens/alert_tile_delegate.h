#pragma once

#include "core/widgets/tile_delegate.h"

// The notification center's tiles: a dismissed member's tile faded to 60 %,
// and the current tile outlined while its list has the keyboard focus.
class AlertTileDelegate final : public TileDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertTileDelegate)

public:
    static constexpr double kDismissedOpacity = 0.6;

    explicit AlertTileDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
