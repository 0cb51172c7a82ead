#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStackedLayout;

// The root navigator: the start-up screen (and the shell it turns into) at
// the bottom, pages opened over it on top. Each page fills the window until
// it is closed; whoever opened it gets the page's result back.
class PageStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageStack)

public:
    using OnClosed = std::function<void(const QVariant &result)>;

    explicit PageStack(QWidget *parent = nullptr);

    // The stack the widget is shown in (its own, for a page), else the
    // application's stack (see setMain).
    static PageStack *of(const QWidget *widget);
    // The application's stack, for widgets shown outside every stack (sheets
    // and dialogs are windows of their own). The stack is forgotten when it
    // is destroyed.
    static void setMain(PageStack *stack);
    static PageStack *main();

    // The bottom widget, which is never closed. Takes ownership.
    void setRoot(QWidget *root);
    QWidget *root() const;

    // Shows page over everything below it and takes ownership. onClosed runs
    // once, after the page has left the stack, with the result it closed with.
    void push(QWidget *page, OnClosed onClosed = {});
    // Closes the top page; false when only the root is left.
    bool pop(const QVariant &result = {});
    // Closes page and every page above it; the pages above close without a
    // result. False when page is not on the stack.
    bool close(QWidget *page, const QVariant &result = {});

    int depth() const { return static_cast<int>(m_pages.size()); }
    // The top page, or the root when no page is open.
    QWidget *top() const;

signals:
    void depthChanged(int depth);
    // After page was put on top.
    void pushed(QWidget *page);

private:
    struct Entry
    {
        QPointer<QWidget> page;
        OnClosed onClosed;
    };

    void closeTop(const QVariant &result);

    QStackedLayout *m_layout = nullptr;
    QPointer<QWidget> m_root;
    QList<Entry> m_pages;
};
