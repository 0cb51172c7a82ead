#pragma once

#include <QListView>

#include <functional>

class TileDelegate;

// A QListView set up for card tiles: a TileDelegate, per-pixel scrolling,
// uniform row heights, no frame, no selection and no focus rectangle. A
// click on a tile emits tileClicked; a click on one of its action buttons
// (TileRoles::Actions) emits actionClicked with that button's id instead,
// and hovering one shows its tool tip. With an empty model it shows the
// empty text.
class TileListView final : public QListView
{
    Q_OBJECT
public:
    explicit TileListView(QWidget *parent = nullptr);

    TileDelegate *tileDelegate() const { return m_delegate; }
    // A delegate of a TileDelegate subclass in place of the plain one; the
    // view takes it.
    void setTileDelegate(TileDelegate *delegate);
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    // Runs change, which replaces the model's rows, and puts the view back
    // where it was: the same scroll position and, when idRole is given, the
    // current row on the row whose idRole value the current one had.
    void keepPlace(const std::function<void()> &change, int idRole = -1);

signals:
    void tileClicked(const QModelIndex &index);
    void actionClicked(const QModelIndex &index, int actionId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    TileDelegate *m_delegate = nullptr;
    QString m_emptyText;
    QPersistentModelIndex m_pressed;
};
