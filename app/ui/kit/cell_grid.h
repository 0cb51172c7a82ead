#pragma once

#include <QList>
#include <QWidget>

class CellGridLayout;

// A widget of equal cells in rows, each cell as high as its width divided by
// the ratio, on a CellGridLayout. The owner picks the columns and the ratio
// (the dashboard by the window's width).
class CellGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellGrid)

public:
    explicit CellGrid(QWidget *parent = nullptr);

    // Takes ownership; cells fill in the order added.
    void addCell(QWidget *cell);
    const QList<QWidget *> &cells() const { return m_cells; }

    void setShape(int columns, double widthToHeight);
    int columns() const;

private:
    CellGridLayout *m_layout = nullptr;
    QList<QWidget *> m_cells;
};
