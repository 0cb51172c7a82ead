/*
 * Builds a screen's frame, a title bar over an empty body, and connects the bar's buttons to
 * reloading, settings and closing. Each load goes through reload(), which calls the virtual
 * load(). The constructor does not start one, as a subclass's load() cannot be reached from there;
 * it has to be called for once the screen is built.
 */
#include "shell/screen_scaffold.h"

#include "kit/app_theme.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

ScreenScaffold::ScreenScaffold(const QString &title, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new ScreenTitleBar(title, this);
    column->addWidget(m_titleBar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("screenBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body, 1);

    m_titleBar->settingsButton()->setVisible(options.settingsButton);
    connect(m_titleBar->refreshButton(), &QToolButton::clicked, this, &ScreenScaffold::reload);
    connect(m_titleBar->settingsButton(), &QToolButton::clicked, this, &ScreenScaffold::openSettings);
    // Closes this screen and any page above it. A screen that is not itself a page on the stack
    // stays, as close() then returns false.
    connect(m_titleBar->backButton(), &QToolButton::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this))
            stack->close(this);
    });
    updateForWidth();
}

ScreenScaffold::~ScreenScaffold() = default;

bool ScreenScaffold::isWideWindow() const
{
    // Without a parent, window() is the screen itself, so the answer can change once it is placed
    // in a window; showEvent() therefore checks again.
    return AppTheme::isWide(window()->width());
}

void ScreenScaffold::setShownAsPage(bool page)
{
    m_shownAsPage = page;
    m_titleBar->backButton()->setVisible(page);
}

void ScreenScaffold::reload()
{
    // Counted before load() runs, so load() already sees its own number.
    ++m_reloadCount;
    load();
    emit reloaded();
}

void ScreenScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateForWidth();
}

void ScreenScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateForWidth();
}

void ScreenScaffold::updateForWidth()
{
    const bool wide = isWideWindow();
    m_titleBar->refreshButton()->setVisible(m_options.refreshButton && wide);
    m_titleBar->setTitleCentred(m_options.centreTitleWhenNarrow && !wide);
}

bool ScreenScaffold::openPage(const std::function<QWidget *()> &makePage, bool reloadOnClose)
{
    PageStack *stack = PageStack::of(this);
    if (stack == nullptr)
        return false;
    PageStack::OnClosed onClosed;
    // The callback may outlive this screen, so it holds the guarded reloader() rather than a plain
    // pointer.
    if (reloadOnClose)
        onClosed = [reload = reloader()](const QVariant &) {
            reload();
        };
    stack->push(makePage(), std::move(onClosed));
    return true;
}

std::function<void()> ScreenScaffold::reloader()
{
    return [self = QPointer<ScreenScaffold>(this)] {
        if (self)
            self->reload();
    };
}
