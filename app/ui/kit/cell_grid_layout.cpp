/*
 * Lays out items in rows of equally wide cells, with the height taken from a ratio or from the
 * content. place() does all the arithmetic; heightForWidth(), cellGeometry() and setGeometry()
 * read its result, so the height asked for matches the cells set. Setters limit their values and
 * invalidate the layout.
 */
#include "kit/cell_grid_layout.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

CellGridLayout::CellGridLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

CellGridLayout::~CellGridLayout()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void CellGridLayout::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    invalidate();
}

void CellGridLayout::setMinimumCellWidth(int width)
{
    m_minCellWidth = std::max(0, width);
    invalidate();
}

int CellGridLayout::columnsAt(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::min(width - margins.left() - margins.right(), m_maxWidth);
    // Without a minimum cell width the column count is fixed.
    if (m_minCellWidth <= 0)
        return m_columns;
    const int gap = std::max(0, spacing());
    // n cells need n * minimum + (n - 1) * gap, so one gap is added before dividing. For 500
    // inside, a minimum of 150 and a gap of 12, 512 / 162 gives 3 columns. At least one column
    // stays, however narrow the space.
    return std::clamp((inner + gap) / (m_minCellWidth + gap), 1, m_columns);
}

void CellGridLayout::setCellRatio(std::optional<double> ratio)
{
    // No ratio, or one not above zero, means rows as high as their content.
    m_ratio = ratio && *ratio > 0 ? ratio : std::nullopt;
    invalidate();
}

void CellGridLayout::setMaximumContentWidth(int width)
{
    m_maxWidth = std::max(1, width);
    invalidate();
}

void CellGridLayout::setMinimumCellHeight(int height)
{
    m_minCellHeight = std::max(0, height);
    invalidate();
}

void CellGridLayout::setMaximumCellHeight(int height)
{
    m_maxCellHeight = std::max(1, height);
    invalidate();
}

void CellGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *CellGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The caller takes over the item and has to delete it.
QLayoutItem *CellGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> CellGridLayout::visibleItems() const
{
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items) {
        // Items of hidden widgets count as empty, so the cells after them move up and leave no
        // hole.
        if (!item->isEmpty())
            visible.append(item);
    }
    return visible;
}

CellGridLayout::Placement CellGridLayout::place(const QRect &rect) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int width = std::max(0, std::min(area.width(), m_maxWidth));
    const int left = area.left() + (area.width() - width) / 2;
    // spacing() can be negative when none is set.
    const int gap = std::max(0, spacing());
    const int columns = columnsAt(rect.width());
    // Kept fractional, since rounding here would add up across the row.
    const double cellWidth = std::max(0.0, (width - gap * (columns - 1)) / static_cast<double>(columns));

    Placement placement;
    const QList<QLayoutItem *> items = visibleItems();
    int top = area.top();
    for (qsizetype first = 0; first < items.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, items.size());
        int rowHeight = 0;
        if (m_ratio) {
            // The maximum height applies only to rows sized by the ratio. The minimum below
            // applies to both kinds and wins over the maximum.
            rowHeight = std::min(static_cast<int>(std::lround(cellWidth / *m_ratio)), m_maxCellHeight);
        } else {
            for (qsizetype i = first; i < last; ++i) {
                QLayoutItem *item = items.at(i);
                const int w = static_cast<int>(cellWidth);
                rowHeight = std::max(rowHeight,
                                     item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height());
            }
        }
        rowHeight = std::max(rowHeight, m_minCellHeight);
        for (qsizetype i = first; i < last; ++i) {
            const int column = static_cast<int>(i - first);
            const int x = left + static_cast<int>(std::lround(column * (cellWidth + gap)));
            // Both edges are rounded from exact positions, so the last cell ends at the full
            // width. With 400 for 3 columns and a gap of 10, cells are 126.67 wide and span 0 to
            // 127, 137 to 263 and 273 to 400.
            const int right = left + static_cast<int>(std::lround(column * (cellWidth + gap) + cellWidth));
            placement.cells.append(QRect(x, top, right - x, rowHeight));
        }
        top += rowHeight + gap;
    }
    // The loop adds a gap after the last row too; it is taken off here.
    const int content = items.isEmpty() ? 0 : top - gap - area.top();
    placement.height = content + margins.top() + margins.bottom();
    return placement;
}

// The index counts visible items only, so it can differ from the one for itemAt().
QRect CellGridLayout::cellGeometry(int index, const QRect &rect) const
{
    const Placement placement = place(rect);
    return index >= 0 && index < placement.cells.size() ? placement.cells.at(index) : QRect();
}

int CellGridLayout::heightForWidth(int width) const
{
    // The height of 0 does no harm, as place() sizes the cells by the width alone.
    return place(QRect(0, 0, width, 0)).height;
}

QSize CellGridLayout::sizeHint() const
{
    const int width = std::min(m_maxWidth, 600);
    return QSize(width, heightForWidth(width));
}

QSize CellGridLayout::minimumSize() const
{
    // The height comes from heightForWidth at the width given.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void CellGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Placement placement = place(rect);
    const QList<QLayoutItem *> items = visibleItems();
    // place() makes one cell for each visible item in the same order, so the indexes match.
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(placement.cells.at(i));
}
