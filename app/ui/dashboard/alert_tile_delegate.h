#pragma once

#include "kit/tile_delegate.h"

// The notification center's tiles: a dismissed member's tile faded to 60 %,
// and the current tile outlined while its list has the keyboard focus and
// the keyboard is in use (not after a click).
class AlertTileDelegate final : public TileDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertTileDelegate)

public:
    static constexpr double kDismissedOpacity = 0.6;

    explicit AlertTileDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setFocusVisible(bool visible) { m_focusVisible = visible; }
    bool isFocusVisible() const { return m_focusVisible; }

private:
    bool m_focusVisible = false;
};
