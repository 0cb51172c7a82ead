#pragma once

#include <QStringList>
#include <QWidget>

class QTabBar;

// The row of tabs under a screen's title (ScreenTitleBar::setBottom), lined
// up with the title.
//
//   auto *tabs = new ScreenTabs({tr("Members"), tr("Log")});
//   titleBar()->setBottom(tabs);
//   connect(tabs->tabBar(), &QTabBar::currentChanged, ...);
class ScreenTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenTabs)

public:
    explicit ScreenTabs(const QStringList &labels, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }

private:
    QTabBar *m_tabs = nullptr;
};
