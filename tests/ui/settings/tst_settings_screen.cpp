// The settings hub: its two layouts either side of 900 pixels, the overview
// (gym name, grace badge, net balance badge) and when it reloads, the
// embedded pages of the wide layout and the pages of the narrow one, and the
// maker's card.

#include <memory>

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/progress.h"
#include "kit/text_field.h"
#include "settings/category_button.h"
#include "settings/gym_profile_settings_screen.h"
#include "settings/maker_card.h"
#include "settings/retention_settings_screen.h"
#include "settings/settings_categories.h"
#include "settings/settings_screen.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "support/message_texts.h"
#include "support/settings_test_data.h"
#include "support/widget_fixture.h"
#include "utils/formatters.h"

// Unlike a test of a single page, each test here opens its own window through openHub(), because
// the width picks the layout and the stored data has to be in place before the hub is built and
// loads it.
class TestSettingsScreen final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void layoutFollowsTheWindowWidth_data();
    void layoutFollowsTheWindowWidth();
    void overviewBadgesAndName_data();
    void overviewBadgesAndName();
    void aFailedOverviewStillShowsTheCategories();
    void wideTilesEmbedTheirPage();
    void wideHeaderShowsTheNewNameOnSave();
    void selectionSurvivesCrossingTheBreakpoint();
    void narrowCardsOpenPagesAndReloadOnReturn_data();
    void narrowCardsOpenPagesAndReloadOnReturn();
    void makerCardInquiresOnlyWithANumber();

private:
    SettingsScreen *openHub(int width);

    std::unique_ptr<WidgetFixture> m_ui;
    // Set by openHub() and borrowed from the fixture, so it stays null in a test that does not
    // open the hub.
    PageStack *m_stack = nullptr;
};

// Readies the database but opens no window, so that a test can first change settings, add payments
// or drop a table.
void TestSettingsScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    DatabaseHelper::instance().database();
}

void TestSettingsScreen::cleanup()
{
    m_stack = nullptr;
    m_ui.reset();
}

// Builds a new hub as the root of a new stack in a window of the given width and 800 high. Returns
// null if the window does not open or is not exposed in time. It cannot use QVERIFY, which returns
// without a value, so every caller checks the pointer itself.
SettingsScreen *TestSettingsScreen::openHub(int width)
{
    if (!m_ui->openWindow({width, 800}))
        return nullptr;
    m_stack = m_ui->add(new PageStack);
    auto *hub = new SettingsScreen;
    m_stack->setRoot(hub);
    // Waiting for exposure matters because the tests read isVisible(), which is false for every
    // child until the window is shown.
    return QTest::qWaitForWindowExposed(hub->window()) ? hub : nullptr;
}

// 900 and 901 pin the limit: the wide layout needs more than 900 pixels, so exactly 900 is still
// narrow.
void TestSettingsScreen::layoutFollowsTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");

    QTest::newRow("800") << 800 << false;
    QTest::newRow("exactly 900 is narrow") << 900 << false;
    QTest::newRow("901 is wide") << 901 << true;
    QTest::newRow("1280") << 1280 << true;
}

// Tiles and cards both exist at every width and only their visibility changes, which is why
// tile(0) and card(0) can be asked in either layout.
void TestSettingsScreen::layoutFollowsTheWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);

    SettingsScreen *hub = openHub(width);
    QVERIFY(hub != nullptr);
    QCOMPARE(hub->showsWideLayout(), wide);
    QCOMPARE(hub->titleBar()->title(), QStringLiteral("Settings Panel"));
    QCOMPARE(hub->titleBar()->refreshButton()->isVisible(), wide);
    QVERIFY(!hub->titleBar()->backButton()->isVisible());
    QCOMPARE(hub->tile(0)->isVisible(), wide);
    QCOMPARE(hub->card(0)->isVisible(), !wide);
    QCOMPARE(hub->makerCard()->isVisible(), !wide);
    QCOMPARE(hub->emptyDetail()->isVisible(), wide);
    // -1 stands for no selection. The wide layout then shows its empty detail area instead of a
    // page.
    QCOMPARE(hub->selectedIndex(), -1);

    QStringList titles;
    // The index is the category number for tiles and cards alike, so the order of the titles is
    // checked together with their wording.
    for (int i = 0; i < SettingsCategories::kCount; ++i)
        titles.append(wide ? hub->tile(i)->title() : hub->card(i)->title());
    // Comparing complete lists also fixes the number of categories at seven: adding one fails the
    // test until both lists have its title.
    const QStringList wideTitles{"Gym Profile & Info", "WhatsApp Templates", "Grace Periods", "Financial Dashboard",
                                 "Backup & Restore",   "Import Members…",    "Activity Log"};
    const QStringList narrowTitles{"Gym Profile & Info",
                                   "WhatsApp Message Templates",
                                   "Grace Periods & Member Retention",
                                   "Expenses & Financial LTV",
                                   "Backup & Restore Database",
                                   "Import Members…",
                                   "Activity Log"};
    QCOMPARE(titles, wide ? wideTitles : narrowTitles);
}

// The optional columns separate a key that is absent from one stored empty. An absent name shows
// "My Gym", while a name saved empty is shown empty.
void TestSettingsScreen::overviewBadgesAndName_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("grace");
    QTest::addColumn<double>("revenue");
    QTest::addColumn<double>("expenses");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("graceBadge");

    const std::optional<QString> none;
    QTest::newRow("nothing stored") << none << none << 0.0 << 0.0 << "My Gym"
                                    << "20 days";
    // The balance badge of this row comes from 5000 - 1200 = 3800.
    QTest::newRow("a name saved empty stays empty")
        << std::optional<QString>("") << std::optional<QString>("45") << 5000.0 << 1200.0 << ""
        << "45 days";
    // "twenty" cannot be read as a number, so the badge shows the default of 20 days. The balance
    // is 1000 - 1250 = -250, a negative amount.
    QTest::newRow("a grace period that is no number")
        << std::optional<QString>("Iron Temple") << std::optional<QString>("twenty") << 1000.0 << 1250.0
        << "Iron Temple"
        << "20 days";
    QTest::newRow("overflow reads as the default")
        << std::optional<QString>("Iron Temple") << std::optional<QString>("99999999999999999999") << 0.0 << 300.0
        << "Iron Temple"
        << "20 days";
}

// All data is stored before the hub opens, so its first load already has to show the name and both
// badges.
void TestSettingsScreen::overviewBadgesAndName()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, grace);
    QFETCH(double, revenue);
    QFETCH(double, expenses);
    QFETCH(QString, shownName);
    QFETCH(QString, graceBadge);

    DatabaseHelper &db = DatabaseHelper::instance();
    // Removes both keys first, so that a row without a value really tests an absent key and not
    // one that was already in the database.
    db.exec("DELETE FROM settings WHERE key IN ('gym_name', 'deactivate_threshold_days')");
    if (name)
        Settings::gymName.write(*name);
    // Stored as raw text under the key's name, since values such as "twenty" are not numbers that
    // the typed setting could write.
    if (grace)
        Settings::set(Settings::deactivateThresholdDays.name(), *grace);
    // A zero adds no payment, so the first row also covers a balance with no records from this
    // test behind it.
    if (revenue > 0)
        SettingsTestData::addPayment(revenue, "2025-02-01");
    if (expenses > 0)
        SettingsTestData::addExpense("Rent", expenses, "2025-02-02", "Rent");

    SettingsScreen *hub = openHub(800);
    QVERIFY(hub != nullptr);
    // Checked without waiting: the overview has to be loaded by the time openHub() returns.
    QVERIFY(!hub->isLoading());
    QVERIFY(!hub->narrowSpinner()->isVisible());
    QCOMPARE(hub->headerName(), shownName);
    QCOMPARE(hub->card(SettingsCategories::GracePeriods)->badgeText(), graceBadge);
    // Expenses above revenue show the negative amount as the formatter writes it.
    QCOMPARE(hub->card(SettingsCategories::Financial)->badgeText(), CurrencyFormatter::format(revenue - expenses));
    QCOMPARE(hub->card(SettingsCategories::GymProfile)->badgeText(), QString());
}

// Without the expenses table the net balance cannot be read, so loading the overview fails. The
// table must be dropped before the hub opens, because that is when the first load happens.
void TestSettingsScreen::aFailedOverviewStillShowsTheCategories()
{
    DatabaseHelper::instance().exec("DROP TABLE expenses");
    SettingsScreen *hub = openHub(800);
    QVERIFY(hub != nullptr);
    // The error may appear a little after the window does, so it is awaited. The whole text is
    // then read once for the check of its beginning.
    QTRY_COMPARE(messageTexts(hub).size(), 1);
    const QStringList messages = messageTexts(hub);
    QVERIFY2(messages.first().startsWith("error: Failed to load the settings overview: "),
             qPrintable(messages.first()));
    // Backup and restore stay within reach.
    QVERIFY(!hub->narrowSpinner()->isVisible());
    QVERIFY(hub->card(SettingsCategories::Backup)->isVisible());
}

// Selects one tile with the mouse and another with the keyboard, and follows the embedded page
// through both choices.
void TestSettingsScreen::wideTilesEmbedTheirPage()
{
    SettingsScreen *hub = openHub(1280);
    QVERIFY(hub != nullptr);
    QTest::mouseClick(hub->tile(SettingsCategories::GracePeriods), Qt::LeftButton);
    QCOMPARE(hub->selectedIndex(), int(SettingsCategories::GracePeriods));
    // A QPointer, because choosing another tile destroys this page and the test has to notice it.
    QPointer<SettingsPage> grace = hub->embeddedPage();
    QVERIFY(qobject_cast<RetentionSettingsScreen *>(grace) != nullptr);
    QVERIFY(grace->isEmbedded());
    QTRY_VERIFY(grace->isVisible());
    QVERIFY(!grace->titleBar()->isVisible());
    QVERIFY(hub->tile(SettingsCategories::GracePeriods)->isSelected());
    QVERIFY(!hub->emptyDetail()->isVisible());

    // The keyboard picks a tile too; the new page replaces the old one.
    hub->tile(SettingsCategories::GymProfile)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(hub->tile(SettingsCategories::GymProfile), Qt::Key_Return);
    QCOMPARE(hub->selectedIndex(), int(SettingsCategories::GymProfile));
    QVERIFY(qobject_cast<GymProfileSettingsScreen *>(hub->embeddedPage()) != nullptr);
    // The old page is destroyed with a delay, so this waits for it. A hub that merely hid the page
    // would fail here.
    QTRY_VERIFY(!grace);
    QVERIFY(!hub->tile(SettingsCategories::GracePeriods)->isSelected());
    QCOMPARE(m_stack->depth(), 0); // nothing opened over the shell
}

// The name is stored before the hub opens and changed through the embedded page, so the header can
// only show the new one if the hub reacts to the save.
void TestSettingsScreen::wideHeaderShowsTheNewNameOnSave()
{
    Settings::gymName.write("Iron Temple");
    SettingsScreen *hub = openHub(1280);
    QVERIFY(hub != nullptr);
    hub->selectCategory(SettingsCategories::GymProfile);
    auto *profile = qobject_cast<GymProfileSettingsScreen *>(hub->embeddedPage());
    QVERIFY(profile != nullptr);
    profile->nameField()->setText("Steel Works Gym");
    profile->save();
    QCOMPARE(messageTexts(hub), QStringList{"ok: ✅ Profile settings saved!"});
    QCOMPARE(hub->embeddedPage(), profile); // stays open
    // The header beside the page follows the save, no refresh needed.
    QCOMPARE(hub->headerName(), QStringLiteral("Steel Works Gym"));
    // Still the same object after the header changed, so updating the header must not rebuild the
    // page in which the user is working.
    QCOMPARE(hub->embeddedPage(), profile);
}

// Goes from 1280 to 800 and back to 1100 pixels with a category selected. The selection is kept
// even while the narrow layout has no detail area to show it.
void TestSettingsScreen::selectionSurvivesCrossingTheBreakpoint()
{
    SettingsScreen *hub = openHub(1280);
    QVERIFY(hub != nullptr);
    hub->selectCategory(SettingsCategories::Financial);
    // Asking for the window again with another size takes the same hub across the limit. The
    // layout may follow a little later, so it is awaited before the selection is checked.
    QVERIFY(m_ui->openWindow({800, 800}));
    QTRY_VERIFY(!hub->showsWideLayout());
    QCOMPARE(hub->selectedIndex(), int(SettingsCategories::Financial));
    QVERIFY(m_ui->openWindow({1100, 800}));
    QTRY_VERIFY(hub->showsWideLayout());
    QCOMPARE(hub->selectedIndex(), int(SettingsCategories::Financial));
    QVERIFY(hub->embeddedPage() != nullptr);
    QTRY_VERIFY(hub->embeddedPage()->isVisible());
    QVERIFY(hub->tile(SettingsCategories::Financial)->isSelected());
}

// The reloads column says whether coming back must refresh the overview. Templates are the
// exception: the overview shows the name, the grace period and the balance, and none of these
// comes from a template.
void TestSettingsScreen::narrowCardsOpenPagesAndReloadOnReturn_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("reloads");

    QTest::newRow("profile") << int(SettingsCategories::GymProfile) << "Gym Profile" << true;
    QTest::newRow("templates") << int(SettingsCategories::Templates) << "WhatsApp Templates" << false;
    QTest::newRow("grace") << int(SettingsCategories::GracePeriods) << "Grace Rules" << true;
    QTest::newRow("expenses") << int(SettingsCategories::Financial) << "Financial Dashboard" << true;
    QTest::newRow("backup") << int(SettingsCategories::Backup) << "Backup & Restore" << true;
    QTest::newRow("import") << int(SettingsCategories::ImportMembers) << "Import Members" << true;
}

// Opens a page from its card, changes a setting behind it and goes back. The page itself is never
// saved, so the reload has to come from the return and not from a save.
void TestSettingsScreen::narrowCardsOpenPagesAndReloadOnReturn()
{
    QFETCH(int, category);
    QFETCH(QString, title);
    QFETCH(bool, reloads);

    SettingsScreen *hub = openHub(900);
    QVERIFY(hub != nullptr);
    // The hub has already loaded when it opened, so reloads are counted from here and not from
    // zero.
    const int before = hub->reloadCount();
    QTest::mouseClick(hub->card(category), Qt::LeftButton);
    QCOMPARE(m_stack->depth(), 1);
    auto *page = qobject_cast<SettingsPage *>(m_stack->top());
    QVERIFY(page != nullptr);
    QVERIFY(!page->isEmbedded());
    QCOMPARE(page->titleBar()->title(), title);
    QVERIFY(page->titleBar()->backButton()->isVisible());

    // A change made meanwhile, as the grace page would make it.
    Settings::deactivateThresholdDays.write(33);
    QTest::mouseClick(page->titleBar()->backButton(), Qt::LeftButton);
    QCOMPARE(m_stack->depth(), 0);
    QCOMPARE(hub->reloadCount(), before + (reloads ? 1 : 0));
    // Shows the effect as well as the count: after a reload the badge has the new 33 days, and
    // without one it still has the 20 days read at the start.
    QCOMPARE(hub->card(SettingsCategories::GracePeriods)->badgeText(),
             reloads ? QStringLiteral("33 days") : QStringLiteral("20 days"));
}

void TestSettingsScreen::makerCardInquiresOnlyWithANumber()
{
    QVERIFY(m_ui->openWindow({800, 800}));
    // This build's card: no number configured, so no button.
    auto *built = m_ui->add(new MakerCard);
    // Compares two yes-or-no answers, so the check holds whether or not this build has a WhatsApp
    // number configured.
    QCOMPARE(built->inquireButton() != nullptr, !MakerCard::buildContact().whatsApp.trimmed().isEmpty());

    // The first text is the place that ends the headline, and the last is the number that decides
    // whether there is a button.
    auto *card = m_ui->add(
        new MakerCard({"Peshawar", "Designed and engineered in Peshawar.", "example.org", "0312-3456789"}, nullptr));
    QCOMPARE(card->headline(), QStringLiteral("⚡ Quillmarsh Peshawar"));
    QVERIFY(card->inquireButton() != nullptr);
    QTest::mouseClick(card->inquireButton(), Qt::LeftButton);
    const QList<QUrl> opened = m_ui->env().urlOpener().opened;
    QCOMPARE(opened.size(), 1);
    // The local number is turned into its international form: 0312-3456789 loses the dash, and its
    // leading 0 becomes 92, giving 923123456789. The URL is fully decoded so that the inquiry can
    // be compared as plain text.
    QCOMPARE(opened.first().toString(QUrl::FullyDecoded),
             QStringLiteral("https://wa.me/923123456789?text=") + MakerCard::inquiryText());

    // A number made of blanks counts as none, so there is no button. An empty place must not leave
    // a space at the end of the headline.
    auto *silent = m_ui->add(new MakerCard({"", "", "", "  "}, nullptr));
    QCOMPARE(silent->headline(), QStringLiteral("⚡ Quillmarsh"));
    QVERIFY(silent->inquireButton() == nullptr);
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
