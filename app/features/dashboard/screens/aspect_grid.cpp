/*
 * Computes a grid of equal cells from a column count and a width-to-height ratio. heightForWidth()
 * tells the parent layout the height needed, and placeCells() positions the cells with the same
 * arithmetic, so the two must change together. Changes to cells, shape or spacing call both
 * updateGeometry() and placeCells(), because the size given by the parent may stay the same and
 * bring no resize event.
 */
#include "features/dashboard/screens/aspect_grid.h"

#include <algorithm>
#include <cmath>

#include "core/theme/app_theme.h"

namespace {
// The narrowest a cell is measured at when the grid has no width yet.
constexpr int kMinCellWidth = 120;
} // namespace

AspectGrid::AspectGrid(QWidget *parent)
    : QWidget(parent)
    , m_spacing(AppMetrics::kSpaceM)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AspectGrid::addCell(QWidget *cell)
{
    cell->setParent(this);
    m_cells.append(cell);
    // A child added to a parent that is already visible stays hidden until shown.
    cell->show();
    updateGeometry();
    placeCells();
}

void AspectGrid::setShape(int columns, double widthToHeight)
{
    // At least one column and a ratio above zero keep the divisions below valid; a NaN ratio also
    // becomes 1.0.
    columns = std::max(1, columns);
    widthToHeight = widthToHeight > 0.0 ? widthToHeight : 1.0;
    if (columns == m_columns && widthToHeight == m_ratio)
        return;
    m_columns = columns;
    m_ratio = widthToHeight;
    updateGeometry();
    placeCells();
}

void AspectGrid::setSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    updateGeometry();
    placeCells();
}

int AspectGrid::rowCount() const
{
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    return (static_cast<int>(m_cells.size()) + m_columns - 1) / m_columns;
}

int AspectGrid::cellWidth(int width) const
{
    return std::max(0, (width - (m_columns - 1) * m_spacing) / m_columns);
}

int AspectGrid::heightForWidth(int width) const
{
    const int rows = rowCount();
    if (rows == 0)
        return 0;
    // With 7 cells, 3 columns, spacing 12 and ratio 2, a width of 500 gives cells 158 wide and 79
    // high, so 3 * 79 + 2 * 12 = 261.
    const int cellHeight = static_cast<int>(std::lround(cellWidth(width) / m_ratio));
    return rows * cellHeight + (rows - 1) * m_spacing;
}

QSize AspectGrid::sizeHint() const
{
    // Prefers cells twice the minimum width: 3 columns with spacing 12 ask for 744, against 384 in
    // minimumSizeHint().
    const int width = m_columns * kMinCellWidth * 2 + (m_columns - 1) * m_spacing;
    return QSize(width, heightForWidth(width));
}

QSize AspectGrid::minimumSizeHint() const
{
    const int width = m_columns * kMinCellWidth + (m_columns - 1) * m_spacing;
    return QSize(width, heightForWidth(width));
}

void AspectGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

void AspectGrid::placeCells()
{
    const int cell = cellWidth(width());
    const int cellHeight = static_cast<int>(std::lround(cell / m_ratio));
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        // The last column takes the pixels the division left over.
        const int x = column * (cell + m_spacing);
        // At width 500 with 3 columns and spacing 12, cells are 158 wide; the last starts at 340
        // and gets 160.
        const int w = column == m_columns - 1 ? width() - x : cell;
        m_cells.at(i)->setGeometry(x, row * (cellHeight + m_spacing), w, cellHeight);
    }
}
