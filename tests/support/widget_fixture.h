#pragma once

#include "support/test_env.h"

#include <QSize>
#include <QWidget>

#include <memory>

// What every widget test starts from: a TestEnv, animations off, screens'
// reads on the calling thread (BackgroundReader::setInline), the theme
// installed (text scale 1) and, when asked, a plain window that is shown,
// exposed and active. Everything is undone when the fixture goes, the text
// scale and the animations included. Offscreen unless QT_QPA_PLATFORM says
// otherwise.
//
//   class TestMembersScreen final : public QObject
//   {
//       Q_OBJECT
//   public:
//       static void initMain() { WidgetFixture::initMain(); }
//
//   private slots:
//       void init() { m_ui = std::make_unique<WidgetFixture>(); }
//       void cleanup() { m_ui.reset(); }
//       void searchFilters()
//       {
//           QVERIFY(m_ui->openWindow({1280, 800}));
//           auto *screen = m_ui->add(new MembersScreen);
//           QTest::keyClicks(screen->searchField(), QStringLiteral("ali"));
//           ...
//       }
//
//   private:
//       std::unique_ptr<WidgetFixture> m_ui;
//   };
//   QTEST_MAIN(TestMembersScreen)
class WidgetFixture final
{
public:
    static constexpr QSize kWindowSize{1000, 800};

    // Called by Qt Test before the QApplication exists (the test class's
    // static initMain()): selects the offscreen platform.
    static void initMain();

    WidgetFixture();
    ~WidgetFixture();
    Q_DISABLE_COPY_MOVE(WidgetFixture)

    TestEnv &env() { return m_env; }

    // The fixture's window at size, with a column layout without margins:
    // shown and active, or nullptr when it never became so. A second call
    // resizes the same window.
    QWidget *openWindow(const QSize &size = kWindowSize);
    QWidget *window() const { return m_window.get(); }

    // Puts widget into the window's column (opening the window at its
    // default size first when needed) and shows it; the window owns it.
    template<typename Widget> Widget *add(Widget *widget)
    {
        addToWindow(widget);
        return widget;
    }

    // Shows a top-level widget and waits until it is exposed and active, so
    // mouse and keys reach it. False when it never is.
    [[nodiscard]] static bool show(QWidget *widget);

private:
    void addToWindow(QWidget *widget);

    TestEnv m_env;
    std::unique_ptr<QWidget> m_window;
};
