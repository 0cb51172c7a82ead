#pragma once

#include <QPoint>

class TileListView;

// Drives a tile's buttons the way a pointer does: by where the delegate
// paints them, so a button drawn in the wrong place fails the test.
namespace TileClick {

// The centre of the button with that action id on the tile at row, in the
// list's viewport (scrolled into view first); a null point when the tile has
// no such button.
QPoint actionPoint(TileListView *list, int row, int action);
// The centre of the tile at row itself, scrolled into view.
QPoint tilePoint(TileListView *list, int row);

// Clicks that button; false when the tile has none.
[[nodiscard]] bool clickAction(TileListView *list, int row, int action);
// Clicks the only button of the tile; false unless it has exactly one.
[[nodiscard]] bool clickOnlyAction(TileListView *list, int row);
// Clicks the tile itself.
void clickTile(TileListView *list, int row);

} // namespace TileClick
