/*
 * Turns mouse, keyboard and tool-tip events over painted rows into tile and button signals. A tile
 * has no widgets of its own, so each handler that needs a button finds the row with indexAt, gives
 * a style option that row's visualRect, and asks the delegate which button lies under the point. A
 * press remembers its row, and the release on the same row chooses between the two signals. The
 * hover point is kept in the delegate, and the move and leave handlers update it before they ask
 * for a repaint.
 */
#include "kit/tile_list_view.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "kit/app_theme.h"
#include "kit/tile_delegate.h"

TileListView::TileListView(QWidget *parent)
    : QListView(parent)
{
    m_delegate = new TileDelegate(this);
    setItemDelegate(m_delegate);
    setProperty("tileList", true);
    // The view may take one row's size for all rows, so a replacement delegate must give every row
    // the same height too.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events come only while a button is held, and the hover point and
    // cursor would not follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

void TileListView::setTileDelegate(TileDelegate *delegate)
{
    // The current delegate has to be turned away here, or the delete below would free the one just
    // installed.
    if (delegate == nullptr || delegate == m_delegate)
        return;
    delegate->setParent(this);
    setItemDelegate(delegate);
    // setItemDelegate does not delete the previous delegate. It goes only after the new one is
    // installed, so the view never points at a freed object.
    delete m_delegate;
    m_delegate = delegate;
}

void TileListView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

void TileListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!m_emptyText.isEmpty() && (model() == nullptr || model()->rowCount(rootIndex()) == 0)) {
        QPainter painter(viewport());
        painter.setFont(AppTheme::current().font(TextStyle::BodyMedium));
        painter.setPen(AppColors::textMuted());
        painter.drawText(viewport()->rect().adjusted(AppMetrics::kSpaceXl, 0, -AppMetrics::kSpaceXl, 0),
                         Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
    }
}

void TileListView::mousePressEvent(QMouseEvent *event)
{
    // Kept as a persistent index, so it follows its row if rows are inserted or removed before the
    // release, and turns invalid if that row goes.
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void TileListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Press and release must hit the same row: pressing row 3 and letting go over row 4 emits
    // nothing.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (!click) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Exactly one signal goes out per click, and a button wins over the tile it sits on.
    if (const std::optional<int> action = m_delegate->actionAt(option, index, pos)) {
        emit actionClicked(index, *action);
    } else {
        emit tileClicked(index);
    }
}

void TileListView::mouseMoveEvent(QMouseEvent *event)
{
    m_delegate->setHoverPoint(event->position().toPoint());
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        const bool overAction = m_delegate->actionAt(option, index, event->position().toPoint()).has_value();
        // With nobody connected to tileClicked, the hand cursor shows over the buttons only.
        const bool clickable = overAction || isSignalConnected(QMetaMethod::fromSignal(&TileListView::tileClicked));
        viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update(visualRect(index));
    } else {
        viewport()->unsetCursor();
    }
    QListView::mouseMoveEvent(event);
}

void TileListView::leaveEvent(QEvent *event)
{
    // The same value the delegate starts with, meaning that the mouse is over no tile.
    m_delegate->setHoverPoint(QPoint(-1, -1));
    viewport()->update();
    QListView::leaveEvent(event);
}

void TileListView::keyPressEvent(QKeyEvent *event)
{
    // Enter counts as a click on the tile, never on one of its buttons. Returning here keeps the
    // base class from handling the key as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit tileClicked(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

bool TileListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            const QList<QRect> rects = m_delegate->actionRects(option, index);
            const TileActions actions = index.data(TileRoles::Actions).value<TileActions>();
            // Rect i belongs to action i. Both sizes are checked because the two lists are fetched
            // separately.
            for (int i = 0; i < rects.size() && i < actions.size(); ++i) {
                if (rects.at(i).contains(help->pos()) && !actions.at(i).toolTip.isEmpty()) {
                    QToolTip::showText(help->globalPos(), actions.at(i).toolTip, viewport(), rects.at(i));
                    return true;
                }
            }
        }
    }
    return QListView::viewportEvent(event);
}

// The current row is found again by value, since replacing the rows can leave the old index
// useless. If no row has the old id, the current index is left as change() made it.
void TileListView::keepPlace(const std::function<void()> &change, int idRole)
{
    const int scroll = verticalScrollBar()->value();
    const QModelIndex current = currentIndex();
    // Read before change() runs, while the index still refers to the old row.
    const QVariant currentId = idRole >= 0 && current.isValid() ? current.data(idRole) : QVariant();
    change();
    // Lay the rows out now, so the old position is within range again.
    doItemsLayout();
    if (currentId.isValid() && model() != nullptr) {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (index.data(idRole) == currentId) {
                setCurrentIndex(index);
                break;
            }
        }
    }
    // Comes last because setCurrentIndex can scroll to its row. If the list got shorter, the
    // scroll bar limits the value to its new range.
    verticalScrollBar()->setValue(scroll);
}
