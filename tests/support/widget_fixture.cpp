#include "support/widget_fixture.h"

#include "kit/app_theme.h"
#include "kit/background_reader.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

void WidgetFixture::initMain()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

WidgetFixture::WidgetFixture()
{
    // Geometry and state settle at once, without waiting for an animation.
    AppMotion::setEnabled(false);
    // Screens read on the calling thread and show before reload() returns;
    // a test of the worker path switches this off.
    BackgroundReader::setInline(true);
    if (!AppTheme::isInstalled())
        AppTheme::install(*qApp);
}

WidgetFixture::~WidgetFixture()
{
    // No read may still hold the data folder that goes next.
    BackgroundReader::waitForIdle();
    m_window.reset();
    // A test that crossed the breakpoint or animated leaves the next one as
    // it found it.
    AppTheme::setCurrent(AppTheme::dark());
    AppMotion::setEnabled(false);
}

QWidget *WidgetFixture::openWindow(const QSize &size)
{
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    m_window->resize(size);
    return show(m_window.get()) ? m_window.get() : nullptr;
}

bool WidgetFixture::show(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    return QTest::qWaitForWindowActive(widget);
}

void WidgetFixture::addToWindow(QWidget *widget)
{
    if (!m_window)
        openWindow();
    m_window->layout()->addWidget(widget);
    // A layout shows a new child only on the event loop's next turn.
    widget->show();
}
