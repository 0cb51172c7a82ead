/*
 * Opens BottomSheet and DialogFrame over a real window and checks how they close, how large they
 * get and what they paint. init() opens a 1200 by 800 window, and the expected sizes follow from
 * it or from a resize made in the test. openSheet() puts content in a sheet, opens it and waits
 * until it is on screen, so that geometry and clicks are meaningful. Closing only hides such a
 * sheet, so a test can still read its result and then deletes it.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/dialog_frame.h"
#include "kit/window_compositing.h"
#include "support/widget_fixture.h"

namespace {

// A content widget of a fixed preferred height.
QWidget *blockOfHeight(int height)
{
    // Made without a parent, for the caller to hand to setContent(). With zero margins the
    // preferred height is exactly the given one, so tests can calculate with it.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *block = new QWidget(content);
    block->setFixedHeight(height);
    layout->addWidget(block);
    return content;
}

} // namespace

class TestBottomSheet final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void dismissal_data();
    void dismissal();
    void barrierCanBeMadeModalOnly();
    void widthIsCappedAt600_data();
    void widthIsCappedAt600();
    void heightFollowsContentUpTo90Percent_data();
    void heightFollowsContentUpTo90Percent();
    void followsTheHostWhenItResizes();
    void dialogButtonsCloseWithTheirResult();
    void withoutCompositingTheWindowShowsDimmedBehind_data();
    void withoutCompositingTheWindowShowsDimmedBehind();

private:
    BottomSheet *openSheet(QWidget *content);

    std::unique_ptr<WidgetFixture> m_ui;
    QWidget *m_window = nullptr;
};

void TestBottomSheet::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    m_window = m_ui->openWindow(QSize(1200, 800));
    // If this fails, Qt Test skips the test function, so the tests use m_window without checking
    // it.
    QVERIFY(m_window != nullptr);
}

void TestBottomSheet::cleanup()
{
    // The forced value is static and outlives the fixture. It is cleared here because a failed
    // check leaves the test early and a later one would inherit it.
    WindowCompositing::setForced(std::nullopt);
    m_window = nullptr;
    m_ui.reset();
}

BottomSheet *TestBottomSheet::openSheet(QWidget *content)
{
    auto *sheet = new BottomSheet(m_window);
    sheet->setContent(content);
    sheet->open();
    // QVERIFY returns without a value and cannot be used here, so the failure is passed on as a
    // null pointer, which each caller checks.
    if (!QTest::qWaitForWindowExposed(sheet)) {
        return nullptr;
    }
    return sheet;
}

void TestBottomSheet::dismissal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc rejects") << "esc" << true << int(QDialog::Rejected);
    QTest::newRow("click on the scrim rejects") << "scrim" << true << int(QDialog::Rejected);
    QTest::newRow("click inside the sheet stays") << "inside" << false << -1;
    QTest::newRow("the content accepts") << "accept" << true << int(QDialog::Accepted);
    QTest::newRow("the content's own code") << "done3" << true << 3;
}

void TestBottomSheet::dismissal()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);
    QFETCH(int, result);
    auto *content = blockOfHeight(200);
    BottomSheet *sheet = openSheet(content);
    QVERIFY(sheet != nullptr);
    QSignalSpy finished(sheet, &QDialog::finished);
    const QRect panel = sheet->panel()->geometry();

    if (action == QLatin1String("esc")) {
        QTest::keyClick(sheet, Qt::Key_Escape);
    } else if (action == QLatin1String("scrim")) {
        // The 600 wide panel is centred in 1200, so its left edge is at 300 and this click lands
        // at x = 150, beside the panel.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(panel.left() / 2, 20));
    } else if (action == QLatin1String("inside")) {
        QTest::mouseClick(sheet, Qt::LeftButton, {}, panel.center());
        // The first click goes to the sheet at the panel's position, this one to the panel itself.
        // Mouse events a widget ignores travel up to its parent, so the sheet must not take this
        // one for a click on the scrim.
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(10, 10));
    } else if (action == QLatin1String("accept")) {
        sheet->accept();
    } else {
        sheet->done(3);
    }

    QCOMPARE(finished.size(), closes ? 1 : 0);
    QCOMPARE(sheet->isVisible(), !closes);
    if (closes) {
        QCOMPARE(finished.first().first().toInt(), result);
        QCOMPARE(sheet->result(), result);
    }
    delete sheet;
}

void TestBottomSheet::barrierCanBeMadeModalOnly()
{
    BottomSheet *sheet = openSheet(blockOfHeight(100));
    QVERIFY(sheet != nullptr);
    sheet->setBarrierDismissible(false);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(sheet->isVisible());
    sheet->reject();
    QVERIFY(!sheet->isVisible());
    delete sheet;
}

void TestBottomSheet::widthIsCappedAt600_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("sheetWidth");
    QTest::newRow("wide window") << 1600 << 600;
    QTest::newRow("exactly 600") << 600 << 600;
    QTest::newRow("narrow window") << 480 << 480;
}

void TestBottomSheet::widthIsCappedAt600()
{
    QFETCH(int, windowWidth);
    QFETCH(int, sheetWidth);
    m_window->resize(windowWidth, 800);
    BottomSheet *sheet = openSheet(blockOfHeight(120));
    QVERIFY(sheet != nullptr);
    QCOMPARE(sheet->size(), m_window->size());
    const QRect panel = sheet->panel()->geometry();
    QCOMPARE(panel.width(), sheetWidth);
    QCOMPARE(panel.center().x(), sheet->rect().center().x());
    QCOMPARE(panel.bottom(), sheet->rect().bottom());
    delete sheet;
}

void TestBottomSheet::heightFollowsContentUpTo90Percent_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("scrolls");
    // The limit is 90 % of 800 = 720 pixels. Content of 600 fits together with the panel's own
    // parts, while 2000 is cut to 720 and scrolls.
    QTest::newRow("short form") << 150 << false;
    QTest::newRow("just fits") << 600 << false;
    QTest::newRow("taller than the window") << 2000 << true;
}

void TestBottomSheet::heightFollowsContentUpTo90Percent()
{
    QFETCH(int, contentHeight);
    QFETCH(bool, scrolls);
    BottomSheet *sheet = openSheet(blockOfHeight(contentHeight));
    QVERIFY(sheet != nullptr);
    const int panelHeight = sheet->panel()->height();
    QVERIFY(panelHeight <= 800 * 0.9);
    QCOMPARE(sheet->isContentScrolling(), scrolls);
    if (scrolls) {
        QCOMPARE(panelHeight, 720);
    } else {
        // The panel adds some height of its own around the content, less than 100: for 150 it must
        // end up between 151 and 249.
        QVERIFY(panelHeight > contentHeight);
        QVERIFY(panelHeight < contentHeight + 100);
    }
    delete sheet;
}

void TestBottomSheet::followsTheHostWhenItResizes()
{
    auto *content = blockOfHeight(100);
    BottomSheet *sheet = openSheet(content);
    QVERIFY(sheet != nullptr);
    const int before = sheet->panel()->height();
    m_window->resize(500, 600);
    // The resize reaches the sheet through events, so this polls. The window is now narrower than
    // the 600 cap, so the panel takes all 500.
    QTRY_COMPARE(sheet->size(), QSize(500, 600));
    QCOMPARE(sheet->panel()->width(), 500);
    QCOMPARE(sheet->panel()->geometry().bottom(), 599);

    // Content that grows is measured again.
    content->findChild<QWidget *>()->setFixedHeight(300);
    // The block grows from 100 to 300, and the limit in this window is 540, so the panel has room
    // for the full 200 more.
    QTRY_VERIFY(sheet->panel()->height() >= before + 200);
    delete sheet;
}

void TestBottomSheet::dialogButtonsCloseWithTheirResult()
{
    DialogFrame dialog(m_window, QStringLiteral("Delete member?"));
    dialog.setContent(new QLabel(QStringLiteral("This cannot be undone.")));
    QPushButton *cancel = dialog.addRejectButton(QStringLiteral("Cancel"));
    QPushButton *remove = dialog.addAcceptButton(QStringLiteral("Delete"), QStringLiteral("danger"));
    QPushButton *other = dialog.addButton(QStringLiteral("Keep"), QStringLiteral("text"), 7);
    QCOMPARE(dialog.title(), QStringLiteral("Delete member?"));
    QCOMPARE(remove->property("variant").toString(), QStringLiteral("danger"));
    // Buttons in a dialog are autoDefault unless told otherwise, which would let Enter trigger the
    // deletion.
    QVERIFY(!remove->autoDefault());

    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.panel()->width() <= dialog.maxDialogWidth());
    QCOMPARE(dialog.panel()->geometry().center(), dialog.rect().center());
    QTest::mouseClick(remove, Qt::LeftButton);
    // The same dialog is opened again after each close; the spy collects all three results in
    // click order.
    dialog.open();
    QTest::mouseClick(cancel, Qt::LeftButton);
    dialog.open();
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(finished.size(), 3);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(finished.at(1).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(finished.at(2).at(0).toInt(), 7);
}

void TestBottomSheet::withoutCompositingTheWindowShowsDimmedBehind_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("bottom sheet") << false;
    QTest::newRow("dialog") << true;
}

void TestBottomSheet::withoutCompositingTheWindowShowsDimmedBehind()
{
    // A desktop without a compositor shows a translucent window's see-through
    // parts black: the overlay must paint the window behind it itself.
    QFETCH(bool, dialog);
    // Set before the overlay is constructed: the end of this test finds the choice already made on
    // a sheet that has not been opened.
    WindowCompositing::setForced(false);
    QPalette red = m_window->palette();
    red.setColor(QPalette::Window, QColor(200, 40, 40));
    m_window->setPalette(red);
    m_window->setAutoFillBackground(true);

    ModalOverlay *overlay = nullptr;
    if (dialog) {
        auto *frame = new DialogFrame(m_window, QStringLiteral("Delete?"));
        frame->setContent(blockOfHeight(80));
        overlay = frame;
    } else {
        auto *sheet = new BottomSheet(m_window);
        sheet->setContent(blockOfHeight(200));
        overlay = sheet;
    }
    // The reject() further down also schedules the overlay's deletion, so the pointer must not be
    // used after it.
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    overlay->open();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QVERIFY(overlay->drawsBackdrop());
    QVERIFY(!overlay->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(overlay->geometry(), QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));

    QTRY_VERIFY(overlay->panel()->geometry().bottom() <= overlay->height()); // opened
    const QImage shot = overlay->grab().toImage();
    // The scrim's corner: the red window, dimmed by 60 % black.
    const QColor corner = shot.pixelColor(QPoint(4, 4) * shot.devicePixelRatio());
    // Black at 60 % leaves 40 % of each channel: 200 becomes 80 and 40 becomes 16. The tolerance
    // of 6 allows for rounding.
    const QColor expected(80, 16, 16);
    QVERIFY2(qAbs(corner.red() - expected.red()) <= 6 && qAbs(corner.green() - expected.green()) <= 6 &&
                 qAbs(corner.blue() - expected.blue()) <= 6,
             qPrintable(corner.name()));
    QCOMPARE(corner.alpha(), 255);
    overlay->reject();

    // With a compositor the overlay stays see-through, for the desktop to blend.
    WindowCompositing::setForced(true);
    auto *sheet = new BottomSheet(m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(!sheet->drawsBackdrop());
    QVERIFY(sheet->testAttribute(Qt::WA_TranslucentBackground));
    // This sheet was not opened, so no close will delete it and WA_DeleteOnClose alone is not
    // enough.
    sheet->deleteLater();
}

QTEST_MAIN(TestBottomSheet)
#include "tst_bottom_sheet.moc"
