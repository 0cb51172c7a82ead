/*
 * Wraps a CellGridLayout in a widget and keeps its own list of the cells in the order added.
 */
#include "kit/cell_grid.h"

#include "kit/app_theme.h"
#include "kit/cell_grid_layout.h"

CellGrid::CellGrid(QWidget *parent)
    : QWidget(parent)
    , m_layout(new CellGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppMetrics::kSpaceM);
    m_layout->setCellRatio(1.0);
}

void CellGrid::addCell(QWidget *cell)
{
    m_cells.append(cell);
    m_layout->addWidget(cell);
}

void CellGrid::setShape(int columns, double widthToHeight)
{
    m_layout->setColumns(columns);
    // A ratio of zero or less becomes square, so the layout's rows sized by content are not
    // reachable from here.
    m_layout->setCellRatio(widthToHeight > 0.0 ? widthToHeight : 1.0);
    // The cells move now, not at the next layout pass.
    m_layout->activate();
}

int CellGrid::columns() const
{
    return m_layout->columns();
}
