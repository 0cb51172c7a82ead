#pragma once

#include <QFrame>
#include <QList>

#include "kit/clickable_card.h"

class QButtonGroup;

// One navigation destination: its index, the Material icon name (outlined
// when unselected, filled when selected) and its label.
struct NavDestination
{
    int index = 0;
    QString icon;
    QString label;
};

// A sidebar item (icon 22, label 14, tinted and outlined when selected) or a
// bottom bar item (icon over a short label, accent when selected).
class NavItem final : public ClickableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavItem)

public:
    enum class Kind {
        Sidebar,
        BottomBar,
    };

    NavItem(Kind kind, const NavDestination &destination, QWidget *parent = nullptr);

    int index() const { return m_destination.index; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSidebar(QPainter &painter);
    void paintBottomBar(QPainter &painter);

    Kind m_kind;
    NavDestination m_destination;
};

// Shared by both bars: the exclusive group of items and the selection.
class NavBar : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavBar)

public:
    explicit NavBar(QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const;
    NavItem *item(int index) const;

signals:
    void indexClicked(int index);

protected:
    NavItem *addItem(NavItem *item);

private:
    QButtonGroup *m_group = nullptr;
    QList<NavItem *> m_items;
};

// The wide layout's 240-pixel sidebar: brand, items 0-5, a divider, the
// Settings item, and "Powered by" / "Quillmarsh" at the bottom.
class Sidebar final : public NavBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sidebar)

public:
    explicit Sidebar(const QList<NavDestination> &destinations, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The narrow layout's bottom bar with the first six destinations.
class BottomNavBar final : public NavBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomNavBar)

public:
    explicit BottomNavBar(const QList<NavDestination> &destinations, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
