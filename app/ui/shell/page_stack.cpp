/*
 * Shows one widget at a time through a QStackedLayout: the last page pushed, or the root when
 * there is none. m_pages holds the order and each page's callback, and pop() and close() both end
 * in closeTop(). Pages are held by QPointer, so one deleted elsewhere leaves an entry with a null
 * page that still closes and calls back.
 */
#include "shell/page_stack.h"

#include "shell/screen_scaffold.h"

#include <QStackedLayout>

PageStack::PageStack(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// The search starts at the widget itself and the nearest stack wins. It follows parents across
// windows, so a dialog parented to a page finds that page's stack.
PageStack *PageStack::of(const QWidget *widget)
{
    for (const QWidget *at = widget; at != nullptr; at = at->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(const_cast<QWidget *>(at)))
            return stack;
    }
    return main();
}

namespace {
QPointer<PageStack> &mainStack()
{
    static QPointer<PageStack> stack;
    return stack;
}
} // namespace

void PageStack::setMain(PageStack *stack)
{
    mainStack() = stack;
}

PageStack *PageStack::main()
{
    return mainStack();
}

void PageStack::setRoot(QWidget *root)
{
    if (m_root)
        delete m_root.data();
    m_root = root;
    // The root takes layout index 0, and is made current only when no page is open, so replacing
    // it leaves an open page on show.
    m_layout->insertWidget(0, root);
    if (m_pages.isEmpty())
        m_layout->setCurrentWidget(root);
}

QWidget *PageStack::root() const
{
    return m_root;
}

void PageStack::push(QWidget *page, OnClosed onClosed)
{
    if (page == nullptr)
        return;
    if (auto *scaffold = qobject_cast<ScreenScaffold *>(page))
        scaffold->setShownAsPage(true);
    m_pages.append({page, std::move(onClosed)});
    m_layout->addWidget(page);
    m_layout->setCurrentWidget(page);
    page->setFocus(Qt::OtherFocusReason);
    emit depthChanged(depth());
    emit pushed(page);
}

bool PageStack::pop(const QVariant &result)
{
    if (m_pages.isEmpty())
        return false;
    closeTop(result);
    return true;
}

bool PageStack::close(QWidget *page, const QVariant &result)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i).page == page)
            at = i;
    }
    if (at < 0)
        return false;
    // With A, B, C open, close(A) first closes C and B, each with an empty result, then A with the
    // given one.
    while (m_pages.size() > at + 1)
        closeTop({});
    closeTop(result);
    return true;
}

QWidget *PageStack::top() const
{
    return m_pages.isEmpty() ? m_root.data() : m_pages.constLast().page.data();
}

void PageStack::closeTop(const QVariant &result)
{
    // The entry leaves the list first and its callback runs last, so the callback sees the new
    // depth and top widget and can push another page.
    Entry entry = m_pages.takeLast();
    if (entry.page) {
        m_layout->removeWidget(entry.page);
        entry.page->hide();
        // Later: the page may be closing itself from one of its own slots.
        entry.page->deleteLater();
    }
    if (QWidget *shown = top())
        m_layout->setCurrentWidget(shown);
    emit depthChanged(depth());
    if (entry.onClosed)
        entry.onClosed(result);
}
