#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

#include <optional>

// Lays its items out in rows of equal columns. With a cell ratio every
// cell is width / ratio high; without one each row is as high as its
// tallest item wants at the column's width (a list, for one column). The
// whole grid is at most the maximum content width wide, centred.
class CellGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CellGridLayout)

public:
    explicit CellGridLayout(QWidget *parent = nullptr);
    ~CellGridLayout() override;

    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Fewer columns than set, down to one, where the set number would make a
    // cell narrower than this.
    void setMinimumCellWidth(int width);
    // The columns used at a width (margins included).
    int columnsAt(int width) const;
    // Width over height of each cell; absent: the items' own heights.
    void setCellRatio(std::optional<double> ratio);
    std::optional<double> cellRatio() const { return m_ratio; }
    void setMaximumContentWidth(int width);
    // Bounds on a cell's height, whatever the ratio gives: a ratio chosen
    // for narrow cells would make wide ones needlessly tall.
    void setMinimumCellHeight(int height);
    void setMaximumCellHeight(int height);

    // Where item index lands for a grid of width (margins included).
    QRect cellGeometry(int index, const QRect &rect) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Placement
    {
        QList<QRect> cells; // one per visible item, in order
        int height = 0;     // of the whole grid, margins included
    };
    Placement place(const QRect &rect) const;
    QList<QLayoutItem *> visibleItems() const;

    QList<QLayoutItem *> m_items;
    int m_columns = 1;
    std::optional<double> m_ratio;
    int m_maxWidth = QWIDGETSIZE_MAX;
    int m_minCellWidth = 0;
    int m_minCellHeight = 0;
    int m_maxCellHeight = QWIDGETSIZE_MAX;
};
