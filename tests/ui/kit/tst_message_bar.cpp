/*
 * Checks a message bar that floats over a window, shows one text at a time for a set duration and
 * keeps later ones in a queue. Messages are sent through static functions that take a widget and
 * find the window's single bar, creating it when needed. Timing is checked with signal spies and
 * waits with wide margins. Clicks are sent to the window's native handle, so that normal hit
 * testing decides whether the bar or the control below it receives them.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/message_bar.h"
#include "support/widget_fixture.h"

class TestMessageBar final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void showsForItsDurationThenHides();
    void queuedMessagesFollowInOrder();
    void dismissBringsTheNextOne();
    void colours_data();
    void colours();
    void floatsAtTheBottomCentre();
    void clickUnderTheBarReachesTheControl();
    void actionButtonRunsOnceThenClicksGoThroughAgain();
    void messageFromASheetOutlivesTheSheet();
    void oneBarPerWindow();

private:
    std::unique_ptr<WidgetFixture> m_ui;
    QWidget *m_window = nullptr;
    // A label inside the window. Most messages are sent through it, to show that a nested widget
    // is enough to find the window's bar.
    QWidget *m_child = nullptr;
};

void TestMessageBar::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    m_window = m_ui->openWindow(QSize(1000, 700));
    QVERIFY(m_window != nullptr);
    m_child = m_ui->add(new QLabel(QStringLiteral("page")));
}

void TestMessageBar::cleanup()
{
    m_window = nullptr;
    m_child = nullptr;
    m_ui.reset();
}

void TestMessageBar::showsForItsDurationThenHides()
{
    // Started before the message is shown, so the measured time cannot come out shorter than the
    // time the bar was up.
    QElapsedTimer clock;
    clock.start();
    // Durations leave a wide margin so a loaded machine cannot skip a state.
    MessageBar *bar = MessageBar::showSuccess(m_child, QStringLiteral("✅ Saved"), 1500);
    QVERIFY(bar != nullptr);
    QSignalSpy hidden(bar, &MessageBar::messageHidden);
    QVERIFY(bar->isShowing());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->currentText(), QStringLiteral("✅ Saved"));
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Success);

    // A tenth of the duration: long enough to catch a bar that hides at once, far too short for
    // the message to end.
    QTest::qWait(150);
    QVERIFY(bar->isShowing());
    QVERIFY(hidden.isEmpty());

    // The lower bound checked next is 1500 ms less 5 %, which is 1425 ms.
    QTRY_COMPARE_WITH_TIMEOUT(hidden.size(), 1, 6000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= 1425);
    QCOMPARE(hidden.first().first().toString(), QStringLiteral("✅ Saved"));
    QVERIFY(!bar->isShowing());
    QVERIFY(!bar->isVisible());
}

void TestMessageBar::queuedMessagesFollowInOrder()
{
    MessageBar *bar = MessageBar::showError(m_child, QStringLiteral("first"), 200);
    // The spies are attached when "first" is already up, so its messageShown is not counted. That
    // is why the test ends with two shown signals but three hidden ones.
    QSignalSpy shown(bar, &MessageBar::messageShown);
    QSignalSpy hidden(bar, &MessageBar::messageHidden);
    // The long duration keeps "second" on the bar while its text and kind are read below.
    MessageBar::showSuccess(m_child, QStringLiteral("second"), 2500);
    MessageBar::showInfo(m_child, QStringLiteral("third"), 200);

    // The second waits: the first keeps the bar until its time is up.
    QCOMPARE(bar->currentText(), QStringLiteral("first"));
    QCOMPARE(bar->pendingTexts(), QStringList({QStringLiteral("second"), QStringLiteral("third")}));
    QVERIFY(shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 3000);
    // By the time "second" is announced, "first" must already have been reported as hidden.
    QCOMPARE(hidden.size(), 1);
    QCOMPARE(hidden.at(0).at(0).toString(), QStringLiteral("first"));
    QCOMPARE(bar->currentText(), QStringLiteral("second"));
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Success);
    QTRY_COMPARE_WITH_TIMEOUT(hidden.size(), 3, 8000);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).at(0).toString(), QStringLiteral("third"));
    QVERIFY(bar->pendingTexts().isEmpty());
    QVERIFY(!bar->isShowing());
}

void TestMessageBar::dismissBringsTheNextOne()
{
    // A minute is far longer than the wait below, so only dismiss() can bring up the next message.
    MessageBar *bar = MessageBar::showInfo(m_child, QStringLiteral("long"), 60000);
    MessageBar::showInfo(m_child, QStringLiteral("next"), 60000);
    bar->dismiss();
    QTRY_COMPARE(bar->currentText(), QStringLiteral("next"));
    // Unlike dismiss(), this drops the current message and the queue together, and the checks
    // expect it to take effect at once.
    bar->clear();
    QVERIFY(!bar->isShowing());
    QVERIFY(bar->pendingTexts().isEmpty());
}

void TestMessageBar::colours_data()
{
    QTest::addColumn<MessageBar::Kind>("kind");
    QTest::addColumn<QColor>("background");
    QTest::newRow("success is accent green") << MessageBar::Kind::Success << AppColors::accent();
    QTest::newRow("error is red") << MessageBar::Kind::Error << AppColors::error();
    QTest::newRow("info is the surface") << MessageBar::Kind::Info << AppColors::surface();
}

void TestMessageBar::colours()
{
    QFETCH(MessageBar::Kind, kind);
    QFETCH(QColor, background);
    MessageBar *bar = MessageBar::show(m_child, QStringLiteral("note"), kind, 5000);
    // The bar is drawn into an image so that single pixels can be read. The colours are compared
    // by name(), which leaves out alpha.
    const QImage image = bar->grab().toImage();
    // Inside the rounded corner, away from the text.
    QCOMPARE(image.pixelColor(image.width() - 6, image.height() / 2).name(), background.name());
    // The corner itself is rounded: the very corner pixel is not painted.
    QVERIFY(image.pixelColor(0, 0).alpha() < 128);
}

void TestMessageBar::floatsAtTheBottomCentre()
{
    MessageBar *bar = MessageBar::showSuccess(m_child, QStringLiteral("✅ Member saved"), 5000);
    const QRect r = bar->geometry();
    // The message was sent through the label, but the bar must belong to the window, or it could
    // not float over the whole page.
    QCOMPARE(bar->parentWidget(), m_window);
    QVERIFY(r.bottom() < m_window->height());
    // In a window 700 high, the bar's bottom edge must lie between 661 and 699.
    QVERIFY(r.bottom() > m_window->height() - 40);
    // Whole-pixel centres are rounded, so one pixel of difference is allowed.
    QVERIFY(qAbs(r.center().x() - m_window->width() / 2) <= 1);
    QVERIFY(r.width() <= MessageBar::kMaxWidth);

    // A narrow window: the bar keeps a margin on each side and follows resizes.
    m_window->resize(300, 600);
    // The room left is 300 - 2 * 16 = 268 pixels. The check is retried because the bar may follow
    // the resize only after events have run.
    QTRY_VERIFY(bar->geometry().width() <= 300 - 2 * 16);
    QVERIFY(bar->geometry().bottom() > 600 - 40);
}

// The page's main button sits at the bottom centre, exactly where the bar
// floats; a click on it while a message shows must still confirm.
void TestMessageBar::clickUnderTheBarReachesTheControl()
{
    auto *confirm = new QPushButton(QStringLiteral("Confirm"), m_window);
    // In the 1000 by 700 window this is a button at x 350, y 640, 300 wide and 50 high, around the
    // place where the bar appears.
    confirm->setGeometry(m_window->width() / 2 - 150, m_window->height() - 60, 300, 50);
    confirm->show();
    QSignalSpy clicked(confirm, &QPushButton::clicked);

    MessageBar *bar = MessageBar::showSuccess(m_child, QStringLiteral("✅ Payment recorded"), 5000);
    QVERIFY(bar->isVisible());
    const QPoint spot = bar->geometry().center();
    QVERIFY(confirm->geometry().contains(spot));
    // The bar covers this spot, yet the lookup must return the button: hit testing has to pass
    // over the bar.
    QCOMPARE(m_window->childAt(spot), confirm);

    // Through the window system, as a real click arrives.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, spot);
    QTRY_COMPARE(clicked.size(), 1);
    // The click belongs to the button alone and must not dismiss the message as well.
    QVERIFY(bar->isShowing());
}

void TestMessageBar::actionButtonRunsOnceThenClicksGoThroughAgain()
{
    auto *confirm = new QPushButton(QStringLiteral("Confirm"), m_window);
    // Covers the full width and the lowest 90 pixels, so wherever the bar's own button ends up,
    // this control lies under it.
    confirm->setGeometry(0, m_window->height() - 90, m_window->width(), 90);
    confirm->show();
    QSignalSpy confirmed(confirm, &QPushButton::clicked);
    int ran = 0;
    MessageBar *bar = MessageBar::showSuccess(m_child, QStringLiteral("✅ Rs. 2,500 received"),
                                              {QStringLiteral("Print Receipt"), [&ran] {
                                                   ++ran;
                                               }});
    // Queued before the click, so its appearance later shows that the click ended the first
    // message. It carries no action.
    bar->enqueue(QStringLiteral("✅ Next"), MessageBar::Kind::Success, 5000);
    QVERIFY(bar->isVisible());
    QPushButton *button = bar->actionButton();
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Print Receipt"));
    // The button's geometry is in the bar's coordinates, so its centre is mapped to the window's
    // before it is compared with the bar's rectangle.
    QVERIFY(bar->geometry().contains(bar->mapToParent(button->geometry().center())));

    // The button takes the click (not the control under the bar) and the message goes.
    const QPoint onButton = m_window->mapFromGlobal(button->mapToGlobal(button->rect().center()));
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, onButton);
    QTRY_COMPARE(ran, 1);
    QCOMPARE(confirmed.size(), 0);

    // The next message offers nothing, and clicks reach the control again.
    QTRY_COMPARE(bar->currentText(), QStringLiteral("✅ Next"));
    // The same button object stays alive and is hidden; left visible, it would go on taking clicks
    // meant for the control below.
    QVERIFY(!button->isVisible());
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, bar->geometry().center());
    QTRY_COMPARE(confirmed.size(), 1);
    QCOMPARE(ran, 1);
}

void TestMessageBar::messageFromASheetOutlivesTheSheet()
{
    auto *sheet = new BottomSheet(m_child);
    auto *content = new QLabel(QStringLiteral("sheet content"));
    sheet->setContent(content);
    sheet->open();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    // The sender lives in the sheet, but the bar must attach to the main window. As a child of the
    // sheet it would be destroyed with it.
    MessageBar *bar = MessageBar::showSuccess(content, QStringLiteral("✅ Payment recorded"), 5000);
    QCOMPARE(bar->parentWidget(), m_window);
    sheet->accept();
    delete sheet;
    QVERIFY(bar->isShowing());
    // The lookup through the page must find the bar that was created from inside the sheet.
    QCOMPARE(MessageBar::forWindow(m_child), bar);
}

void TestMessageBar::oneBarPerWindow()
{
    // Looking up a bar does not create one: before the first message the result is null.
    QCOMPARE(MessageBar::forWindow(m_child), nullptr);
    MessageBar *first = MessageBar::showSuccess(m_child, QStringLiteral("a"), 5000);
    // Sent through the window itself this time, and as another kind; neither may lead to a second
    // bar.
    MessageBar *second = MessageBar::showError(m_window, QStringLiteral("b"), 5000);
    QCOMPARE(first, second);
    // findChildren() searches the whole widget tree, so a spare bar nested deeper would be counted
    // too.
    QCOMPARE(m_window->findChildren<MessageBar *>().size(), 1);
}

QTEST_MAIN(TestMessageBar)
#include "tst_message_bar.moc"
