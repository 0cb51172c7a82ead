#include "shell/travik_app.h"

#include "kit/app_theme.h"
#include "shell/app_startup.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/screen_scaffold.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>

namespace {
// Sheets and dialogs are top-level overlays of their own over our window.
bool belongsTo(const QObject *object, const QWidget *window)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (widget == nullptr)
        return false;
    const QWidget *top = widget->window();
    return top == window ||
           (top != nullptr && top->parentWidget() != nullptr && top->parentWidget()->window() == window);
}
} // namespace

TravikApp::TravikApp(MainNav::ScreenFactory screens, QWidget *parent)
    : QWidget(parent)
    , m_pages(new PageStack(this))
{
    setObjectName(QStringLiteral("travikApp"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::background());
    setPalette(background);

    // Before anything is built, so it is built at the window's text scale.
    syncTheme();
    if (!PageStack::main())
        PageStack::setMain(m_pages);
    m_startup = new AppStartup(std::move(screens), m_pages);
    m_pages->setRoot(m_startup);
    // A page's settings button asks the shell below it, as a screen's does.
    connect(m_pages, &PageStack::pushed, this, [this](QWidget *page) {
        auto *scaffold = qobject_cast<ScreenScaffold *>(page);
        if (scaffold == nullptr)
            return;
        connect(scaffold, &ScreenScaffold::settingsRequested, this, [this, scaffold] {
            if (MainNav *nav = m_startup->mainNav())
                nav->openSettings(scaffold);
        });
    });

    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *result = new QShortcut(keys, this);
        result->setContext(Qt::WindowShortcut);
        connect(result, &QShortcut::activated, this, slot);
        return result;
    };
    shortcut(QKeySequence(Qt::Key_F5), &TravikApp::reloadShownScreen);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &TravikApp::reloadShownScreen);
    shortcut(QKeySequence(Qt::Key_Escape), &TravikApp::closeTopPage);
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Back))
        shortcut(keys, &TravikApp::back);
    for (int index = 0; index < MainNav::kScreenCount; ++index) {
        auto *select = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + index)), this);
        select->setContext(Qt::WindowShortcut);
        connect(select, &QShortcut::activated, this, [this, index] { selectMainScreen(index); });
    }
    // The mouse's back button reaches whichever widget is under the pointer.
    qApp->installEventFilter(this);
}

TravikApp::~TravikApp()
{
    qApp->removeEventFilter(this);
}

PageStack *TravikApp::navigatorKey()
{
    return PageStack::main();
}

void TravikApp::reloadShownScreen()
{
    if (m_pages->depth() > 0) {
        if (auto *page = qobject_cast<ScreenScaffold *>(m_pages->top()))
            page->reload();
        return;
    }
    if (MainNav *nav = m_startup->mainNav()) {
        if (ScreenScaffold *screen = nav->shownScreen())
            screen->reload();
    }
}

void TravikApp::selectMainScreen(int index)
{
    MainNav *nav = m_startup->mainNav();
    if (nav == nullptr || m_pages->depth() > 0)
        return;
    if (index == MainNav::kSettingsIndex && !nav->isWide())
        nav->openSettings(nav->shownScreen());
    else
        nav->setTab(index);
}

bool TravikApp::closeTopPage()
{
    return m_pages->pop();
}

bool TravikApp::back()
{
    if (m_pages->pop())
        return true;
    MainNav *nav = m_startup->mainNav();
    return nav != nullptr && nav->handleBack();
}

void TravikApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The theme first: the shell swaps its bar when it sees the same resize,
    // and the new bar must be built with the new text scale.
    syncTheme();
    m_pages->setGeometry(rect());
}

bool TravikApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton &&
        belongsTo(watched, window())) {
        const QWidget *top = static_cast<QWidget *>(watched)->window();
        if (top != window()) {
            // A sheet or dialog over our window: the back action dismisses it.
            if (auto *dialog = qobject_cast<QDialog *>(const_cast<QWidget *>(top)))
                dialog->reject();
        } else {
            back();
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Back) &&
        belongsTo(watched, window())) {
        // Our own window's back key is a shortcut; over a sheet or dialog
        // (a window of its own) it dismisses that.
        QWidget *top = static_cast<QWidget *>(watched)->window();
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog != nullptr && top != window()) {
            dialog->reject();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TravikApp::syncTheme()
{
    const int width = window()->width();
    const AppTheme wanted = AppTheme::dark(width);
    if (!qFuzzyCompare(wanted.textScale(), AppTheme::current().textScale()))
        AppTheme::setCurrent(wanted);
}
