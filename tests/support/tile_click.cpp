/*
 * Turns a row and an action id into a point in the list's viewport and sends a left click there.
 * The model's actions and the delegate's rectangles are paired by position, after the row has been
 * scrolled into view.
 */
#include "support/tile_click.h"

#include <QStyleOptionViewItem>
#include <QTest>

#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"

namespace TileClick {

namespace {
// visualRect() depends on the scroll position, so callers get their index here before they measure
// anything.
QModelIndex shown(TileListView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    return index;
}

QList<QRect> buttonRects(TileListView *list, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.rect = list->visualRect(index);
    return list->tileDelegate()->actionRects(option, index);
}
} // namespace

QPoint actionPoint(TileListView *list, int row, int action)
{
    const QModelIndex index = shown(list, row);
    const QList<QRect> rects = buttonRects(list, index);
    const TileActions actions = index.data(TileRoles::Actions).value<TileActions>();
    // Action i belongs to rectangle i: if the wanted id is second in the model, the second
    // rectangle is the answer. Checking both sizes keeps an action without a rectangle from being
    // read.
    for (int i = 0; i < actions.size() && i < rects.size(); ++i) {
        if (actions.at(i).id == action)
            return rects.at(i).center();
    }
    return {};
}

QPoint tilePoint(TileListView *list, int row)
{
    return list->visualRect(shown(list, row)).center();
}

bool clickAction(TileListView *list, int row, int action)
{
    const QPoint point = actionPoint(list, row, action);
    // QPoint(0, 0) is the null point, which actionPoint() returns when it finds no match.
    if (point.isNull())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    return true;
}

bool clickOnlyAction(TileListView *list, int row)
{
    const QList<QRect> rects = buttonRects(list, shown(list, row));
    if (rects.size() != 1)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rects.first().center());
    return true;
}

void clickTile(TileListView *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tilePoint(list, row));
}

} // namespace TileClick
