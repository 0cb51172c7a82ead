/*
 * Checks the kit's look against fixed numbers: text scale, text styles, colours, fonts, letter
 * spacing and icons. Some tests ask a locally built AppTheme for its values; others style real
 * widgets or render images and read pixels back. AppTheme::setCurrent() changes state the whole
 * application shares, so each row runs between an init() that builds a new WidgetFixture and a
 * cleanup() that destroys it. Data functions run before init(), which matters where a table reads
 * live application state.
 */
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "support/widget_fixture.h"

class TestAppTheme final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void textScale_data();
    void textScale();
    void textStyles_data();
    void textStyles();
    void palette_data();
    void palette();

    void bundledFontIsLoaded();
    void fontsCarryTheEmojiFallback();
    void labelsFollowTheScale();
    void labelsKeepTheLetterSpacing_data();
    void labelsKeepTheLetterSpacing();
    void buttonVariantsDiffer();

    void iconsRender_data();
    void iconsRender();
    void toggleIconDrawsFilledWhenOn();
    void unknownIconIsEmpty();

private:
    std::unique_ptr<WidgetFixture> m_ui;
};

void TestAppTheme::init()
{
    m_ui = std::make_unique<WidgetFixture>();
}

void TestAppTheme::cleanup()
{
    // Destroying the fixture here, and not by the assignment in init(), means the old one is gone
    // before the next is built. Qt Test runs cleanup() after a failed row too.
    m_ui.reset();
}

void TestAppTheme::textScale_data()
{
    QTest::addColumn<std::optional<int>>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("bodyMedium");
    // The wide scale starts strictly above 900: 900 still gives 14.0, while 901 gives 14 * 1.12 =
    // 15.68. Without a window width the scale is 1.0.
    QTest::newRow("no window") << std::optional<int>() << 1.0 << 14.0;
    QTest::newRow("narrow 600") << std::optional<int>(600) << 1.0 << 14.0;
    QTest::newRow("breakpoint 900") << std::optional<int>(900) << 1.0 << 14.0;
    QTest::newRow("just wide 901") << std::optional<int>(901) << 1.12 << 15.68;
    QTest::newRow("wide 1000") << std::optional<int>(1000) << 1.12 << 15.68;
    QTest::newRow("full hd 1920") << std::optional<int>(1920) << 1.12 << 15.68;
}

void TestAppTheme::textScale()
{
    QFETCH(std::optional<int>, width);
    QFETCH(double, scale);
    QFETCH(double, bodyMedium);
    const AppTheme theme = AppTheme::dark(width);
    QCOMPARE(theme.textScale(), scale);
    QCOMPARE(theme.fontSize(TextStyle::BodyMedium), bodyMedium);
    // Fonts take whole pixels, so the fractional size is rounded to the nearest: 15.68 becomes 16,
    // while fontSize() keeps the fraction.
    QCOMPARE(theme.pixelSize(TextStyle::BodyMedium), qRound(bodyMedium));
    QCOMPARE(theme.font(TextStyle::BodyMedium).pixelSize(), qRound(bodyMedium));
}

void TestAppTheme::textStyles_data()
{
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QColor>("color");
    const QColor primary = AppColors::textPrimary();
    QTest::newRow("headline large") << TextStyle::HeadlineLarge << 28.0 << int(QFont::ExtraBold) << primary;
    QTest::newRow("headline medium") << TextStyle::HeadlineMedium << 22.0 << int(QFont::Bold) << primary;
    QTest::newRow("headline small") << TextStyle::HeadlineSmall << 18.0 << int(QFont::Bold) << primary;
    QTest::newRow("title large") << TextStyle::TitleLarge << 16.0 << int(QFont::Bold) << primary;
    QTest::newRow("title medium") << TextStyle::TitleMedium << 14.0 << int(QFont::DemiBold) << primary;
    QTest::newRow("title small") << TextStyle::TitleSmall << 13.0 << int(QFont::DemiBold) << AppColors::textMuted();
    QTest::newRow("body large") << TextStyle::BodyLarge << 16.0 << int(QFont::Normal) << primary;
    QTest::newRow("body medium") << TextStyle::BodyMedium << 14.0 << int(QFont::Normal) << primary;
    QTest::newRow("body small") << TextStyle::BodySmall << 12.0 << int(QFont::Normal) << AppColors::textMuted();
    QTest::newRow("label large") << TextStyle::LabelLarge << 13.0 << int(QFont::Bold) << primary;
    QTest::newRow("label small") << TextStyle::LabelSmall << 11.0 << int(QFont::DemiBold) << AppColors::textHint();
}

void TestAppTheme::textStyles()
{
    QFETCH(TextStyle, style);
    QFETCH(double, size);
    QFETCH(int, weight);
    QFETCH(QColor, color);
    const AppTheme plain = AppTheme::dark();
    // 1280 is above the 900 breakpoint, so the styles must all grow by the same factor: 28.0
    // becomes 31.36 and 11.0 becomes 12.32.
    const AppTheme wide = AppTheme::dark(1280);
    QCOMPARE(plain.fontSize(style), size);
    QCOMPARE(wide.fontSize(style), size * 1.12);
    QCOMPARE(plain.font(style).weight(), QFont::Weight(weight));
    QCOMPARE(plain.color(style), color);
    QVERIFY(plain.font(style).families().contains(AppTheme::fontFamily()));
}

void TestAppTheme::palette_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("hex");
    QTest::newRow("background") << AppColors::background() << "#07070d";
    QTest::newRow("sidebar") << AppColors::sidebar() << "#0c0c14";
    QTest::newRow("surface") << AppColors::surface() << "#101018";
    QTest::newRow("border") << AppColors::border() << "#1a1a28";
    QTest::newRow("primary text") << AppColors::textPrimary() << "#eeeef8";
    QTest::newRow("muted text") << AppColors::textMuted() << "#9898b8";
    QTest::newRow("hint") << AppColors::textHint() << "#5a5a7a";
    QTest::newRow("accent") << AppColors::accent() << "#00e5a0";
    QTest::newRow("on accent") << AppColors::onAccent() << "#07070d";
    QTest::newRow("secondary") << AppColors::secondary() << "#4d9fff";
    QTest::newRow("error") << AppColors::error() << "#ff4d6d";
    QTest::newRow("amber") << AppColors::amber() << "#ffb830";
    // These three rows read the palette while the table is built, once and before init() runs for
    // the first row. They show what the application palette holds at that moment, not after a
    // later theme change.
    QTest::newRow("application window") << qApp->palette().color(QPalette::Window) << "#07070d";
    QTest::newRow("application text") << qApp->palette().color(QPalette::Text) << "#eeeef8";
    QTest::newRow("application input fill") << qApp->palette().color(QPalette::Base) << "#0c0c14";
}

void TestAppTheme::palette()
{
    QFETCH(QColor, color);
    QFETCH(QString, hex);
    QCOMPARE(color.name(), hex);
    // name() gives only #rrggbb, so a translucent colour would pass the comparison above; the
    // alpha has to be checked separately.
    QCOMPARE(color.alpha(), 255);
}

void TestAppTheme::bundledFontIsLoaded()
{
    QVERIFY(QFile::exists(QStringLiteral(":/travik/fonts/DMSans-Regular.ttf")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DM Sans")));
    const QStringList styles = QFontDatabase::styles(QStringLiteral("DM Sans"));
    for (const char *style : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"}) {
        QVERIFY2(styles.contains(QLatin1String(style)), style);
    }
    // The fonts the theme hands out resolve to the bundled faces, weight and all.
    const QFontInfo heavy(AppTheme::current().font(TextStyle::HeadlineLarge));
    // QFontInfo describes the font that was actually matched, whereas QFont only repeats the
    // request. A missing face would show here as another family or weight.
    QVERIFY2(heavy.family().startsWith(QStringLiteral("DM Sans")), qPrintable(heavy.family()));
    QCOMPARE(heavy.weight(), int(QFont::ExtraBold));
    const QFontInfo semi(AppTheme::current().font(TextStyle::TitleMedium));
    QCOMPARE(semi.weight(), int(QFont::DemiBold));
    QVERIFY(qApp->font().families().contains(QStringLiteral("DM Sans")));
}

void TestAppTheme::fontsCarryTheEmojiFallback()
{
    const QStringList families = AppTheme::current().font(TextStyle::BodyMedium).families();
    // Families are tried in order, so the emoji font must come last: emoji fonts commonly carry
    // digits too, and ahead of the text font it could take those over.
    QCOMPARE(families.last(), AppTheme::emojiFamily());
    // QFont stores substitute names in lower case, hence the case-insensitive search.
    QVERIFY(QFont::substitutes(AppTheme::fontFamily()).contains(AppTheme::emojiFamily(), Qt::CaseInsensitive));
}

void TestAppTheme::labelsFollowTheScale()
{
    QLabel label(QStringLiteral("Members"));
    AppTheme::applyTextStyle(&label, TextStyle::BodyMedium);
    // The label is never shown, and style sheet fonts are applied on polishing, so without this
    // call font() could still report the old size.
    label.ensurePolished();
    QCOMPARE(label.font().pixelSize(), 14);

    // The test does not restyle the label: the switch itself has to reach widgets that already
    // exist, as well as the application font. 14 * 1.12 = 15.68 is rounded to 16 pixels.
    AppTheme::setCurrent(AppTheme::dark(1000));
    QCOMPARE(AppTheme::current().fontSize(TextStyle::BodyMedium), 15.68);
    label.ensurePolished();
    QCOMPARE(label.font().pixelSize(), 16);
    QCOMPARE(qApp->font().pixelSize(), 16);

    // 800 is below the breakpoint, so the size drops back to 14. This time nothing polishes the
    // label by hand, so setCurrent() must have updated it on its own.
    AppTheme::setCurrent(AppTheme::dark(800));
    QCOMPARE(label.font().pixelSize(), 14);
}

void TestAppTheme::labelsKeepTheLetterSpacing_data()
{
    QTest::addColumn<TextStyle>("first");
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("label large") << TextStyle::BodyMedium << TextStyle::LabelLarge << 0.3 << 13;
    // Going from a spaced style to an unspaced one shows that restyling clears the earlier 0.3 and
    // does not leave it on the label.
    QTest::newRow("restyled from label large") << TextStyle::LabelLarge << TextStyle::TitleMedium << 0.0 << 14;
    QTest::newRow("label small has none") << TextStyle::BodyMedium << TextStyle::LabelSmall << 0.0 << 11;
}

void TestAppTheme::labelsKeepTheLetterSpacing()
{
    QFETCH(TextStyle, first);
    QFETCH(TextStyle, style);
    QFETCH(double, spacing);
    QFETCH(int, pixelSize);
    QWidget window;
    auto *label = new QLabel(QStringLiteral("COLLECT FEE"), &window);
    AppTheme::applyTextStyle(label, first);
    AppTheme::applyTextStyle(label, style);
    QVERIFY(WidgetFixture::show(&window));

    // The style sheet's size and weight, with the style's spacing besides.
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->font().weight(), AppTheme::current().weight(style));
    // A font without spacing reports the default percentage type, so the type is compared only
    // where a spacing is expected.
    if (spacing > 0)
        QCOMPARE(label->font().letterSpacingType(), QFont::AbsoluteSpacing);
    // Fonts keep the spacing in 1/64 pixels.
    QVERIFY2(qAbs(label->font().letterSpacing() - spacing) < 1.0 / 64, qPrintable(label->font().toString()));
    // The copy differs from the label's font in spacing alone, so any difference in width comes
    // from it. With a spacing of 0 the label must not be the wider one.
    QFont unspaced = label->font();
    unspaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    QCOMPARE(label->fontMetrics().horizontalAdvance(label->text()) >
                 QFontMetrics(unspaced).horizontalAdvance(label->text()),
             spacing > 0);

    // A change of scale keeps it.
    AppTheme::setCurrent(AppTheme::dark(1280));
    // At scale 1.12 label large goes from 13 to 14.56, so 15 pixels, but the spacing stays 0.3: it
    // is not scaled with the text. Stored as 19/64 it reads about 0.297, inside the tolerance.
    QCOMPARE(label->font().pixelSize(), AppTheme::current().pixelSize(style));
    QVERIFY2(qAbs(label->font().letterSpacing() - spacing) < 1.0 / 64, qPrintable(label->font().toString()));
}

void TestAppTheme::buttonVariantsDiffer()
{
    QWidget host;
    auto *filled = new QPushButton(QStringLiteral("Save"), &host);
    auto *text = new QPushButton(QStringLiteral("Cancel"), &host);
    AppTheme::setStyleProperty(text, "variant", QStringLiteral("text"));
    filled->move(0, 0);
    text->move(0, 60);
    host.resize(200, 120);
    const QImage image = host.grab().toImage();
    // A filled button is accent green behind its text; a text button is not.
    QCOMPARE(image.pixelColor(filled->geometry().left() + 4, filled->geometry().center().y()).name(),
             AppColors::accent().name());
    // Four pixels in from the left at mid height lies beside the caption and away from the
    // corners, so the sample shows the button's own fill.
    QVERIFY(image.pixelColor(text->geometry().left() + 4, text->geometry().center().y()) != AppColors::accent());
    QCOMPARE(filled->font().weight(), QFont::Bold);
    QCOMPARE(filled->font().pixelSize(), 15);
}

void TestAppTheme::iconsRender_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"dashboard", "people", "inventory_2", "how_to_reg", "payments", "bar_chart", "settings",
                             "refresh", "search", "close", "notifications", "calendar_today", "check_circle", "chat"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestAppTheme::iconsRender()
{
    QFETCH(QString, name);
    for (const auto style : {AppIcons::Style::Outlined, AppIcons::Style::Filled}) {
        QVERIFY(AppIcons::exists(name, style));
        const QImage image = AppIcons::pixmap(name, AppColors::accent(), 24, style).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Edge pixels are antialiased and their colour may be rounded by premultiplied
                // alpha, so only fully opaque ones are compared and counted.
                if (pixel.alpha() == 255) {
                    QCOMPARE(pixel.name(), AppColors::accent().name());
                    ++inked;
                }
            }
        }
        // An empty pixmap of the right size would pass the checks above; requiring more than 10 of
        // the 576 pixels rules that out.
        QVERIFY2(inked > 10, qPrintable(name));
    }
    // At a device pixel ratio of 2 the icon is drawn with twice the pixels.
    const QPixmap sharp = AppIcons::icon(name, AppColors::textMuted()).pixmap(QSize(22, 22), 2.0);
    QCOMPARE(sharp.size(), QSize(44, 44));
}

void TestAppTheme::toggleIconDrawsFilledWhenOn()
{
    const QIcon icon = AppIcons::toggleIcon(QStringLiteral("dashboard"), AppColors::textMuted(), AppColors::accent());
    const QImage off = icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).toImage();
    const QImage on = icon.pixmap(QSize(24, 24), QIcon::Normal, QIcon::On).toImage();
    QVERIFY(off != on);
    const auto countOf = [](const QImage &image, const QColor &color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // rgb() leaves the alpha out, so opacity is tested on its own; the boolean result
                // adds 1 for each matching pixel.
                count += image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == color.rgb();
            }
        }
        return count;
    };
    // Each image is counted in its own colour. A filled glyph covers more than its outline, so the
    // larger count shows that the shape changes and not just the tint.
    QVERIFY(countOf(on, AppColors::accent()) > countOf(off, AppColors::textMuted()));
    QCOMPARE(countOf(off, AppColors::accent()), 0);
}

void TestAppTheme::unknownIconIsEmpty()
{
    QVERIFY(!AppIcons::exists(QStringLiteral("no_such_icon")));
    // An unknown name gives a null pixmap rather than a blank 24 by 24 one, so callers can test
    // for it with isNull().
    QVERIFY(AppIcons::pixmap(QStringLiteral("no_such_icon"), AppColors::accent(), 24).isNull());
}

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
