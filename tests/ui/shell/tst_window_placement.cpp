// The main window on screens from 1024 x 768 up: never larger than the
// available area, never partly off it, centred when nothing is kept.

#include "shell/window_placement.h"

#include <QTest>

class TestWindowPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void TestWindowPlacement::fitsTheScreen_data()
{
    QTest::addColumn<QRect>("available"); // the screen less its panels
    QTest::addColumn<QRect>("saved");     // null: the first run
    QTest::addColumn<QRect>("expected");

    const QRect none;
    // The first run: 1280 x 800 where it fits, else the whole available area.
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 728) << none << QRect(0, 0, 1024, 728);
    QTest::newRow("1366x768") << QRect(0, 0, 1366, 728) << none << QRect(43, 0, 1280, 728);
    QTest::newRow("1280x800") << QRect(0, 0, 1280, 760) << none << QRect(0, 0, 1280, 760);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << none << QRect(320, 120, 1280, 800);
    QTest::newRow("panel at the top") << QRect(0, 32, 1366, 736) << none << QRect(43, 32, 1280, 736);
    QTest::newRow("second screen, right") << QRect(1920, 0, 1366, 768) << none << QRect(1963, 0, 1280, 768);
    QTest::newRow("screen left of the primary") << QRect(-1280, 0, 1280, 1024) << none << QRect(-1280, 112, 1280, 800);

    // A kept place: as it was when it fits, else shrunk and moved inside.
    const QRect fhd(0, 0, 1920, 1040);
    QTest::newRow("kept, fits") << fhd << QRect(100, 50, 1100, 700) << QRect(100, 50, 1100, 700);
    QTest::newRow("kept, past the right edge") << fhd << QRect(1500, 50, 1100, 700) << QRect(820, 50, 1100, 700);
    QTest::newRow("kept, above the top") << fhd << QRect(100, -30, 1100, 700) << QRect(100, 0, 1100, 700);
    QTest::newRow("kept on a larger screen, now 1366x768")
        << QRect(0, 0, 1366, 728) << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1366, 728);
    QTest::newRow("kept on a screen unplugged since")
        << QRect(0, 0, 1366, 728) << QRect(2000, 100, 1280, 800) << QRect(43, 0, 1280, 728);
    QTest::newRow("no screen known") << QRect() << none << QRect(0, 0, 1280, 800);
}

void TestWindowPlacement::fitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    const QRect fitted = WindowPlacement::fit(available, QSize(1280, 800), saved);
    QCOMPARE(fitted, expected);
    if (!available.isEmpty())
        QVERIFY(available.contains(fitted));
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
