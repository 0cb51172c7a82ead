#include "shell/screen_tabs.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

#include "kit/app_theme.h"

ScreenTabs::ScreenTabs(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppMetrics::kSpaceM, 0, AppMetrics::kSpaceM, 0);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // A click on a tab leaves the keyboard where it was; Tab still reaches them.
    m_tabs->setFocusPolicy(Qt::TabFocus);
    for (const QString &label : labels)
        m_tabs->addTab(label);
    // The bar's own arrows, shown only when the tabs do not fit.
    for (QToolButton *arrow : m_tabs->findChildren<QToolButton *>()) {
        const bool left = arrow->objectName() == QLatin1String("ScrollLeftButton");
        arrow->setToolTip(left ? tr("Previous tab") : tr("Next tab"));
        arrow->setAccessibleName(arrow->toolTip());
    }
    row->addWidget(m_tabs);
    row->addStretch(1);
}
