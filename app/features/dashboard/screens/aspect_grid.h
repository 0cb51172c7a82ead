#pragma once

#include <QList>
#include <QWidget>

// Lays its children out in rows of equal cells, each cell as high as its
// width divided by the ratio; the grid is as high as its rows. The caller
// picks the columns and the ratio (the dashboard by the window's width).
class AspectGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AspectGrid)

public:
    explicit AspectGrid(QWidget *parent = nullptr);

    // Takes ownership; cells fill in the order added.
    void addCell(QWidget *cell);
    const QList<QWidget *> &cells() const { return m_cells; }

    void setShape(int columns, double widthToHeight);
    int columns() const { return m_columns; }
    double widthToHeight() const { return m_ratio; }
    void setSpacing(int spacing);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int cellWidth(int width) const;
    int rowCount() const;
    void placeCells();

    QList<QWidget *> m_cells;
    int m_columns = 1;
    double m_ratio = 1.0;
    int m_spacing = 0;
};
