// The gym profile, message template and grace rule pages: what they load,
// what they store (trimmed, with their fallbacks), the messages, Ctrl+S, and
// closing after a save only when they stand alone.

#include <memory>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/busy_button.h"
#include "kit/chip.h"
#include "kit/text_field.h"
#include "settings/gym_profile_settings_screen.h"
#include "settings/retention_settings_screen.h"
#include "settings/settings_categories.h"
#include "settings/template_card.h"
#include "settings/whatsapp_templates_settings_screen.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "support/message_texts.h"
#include "support/widget_fixture.h"

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Leaves the key absent, which is a different state from a key that holds an empty text. The load
// tests need it to see what a page shows when nothing was ever stored.
void removeSetting(const QString &key)
{
    db().exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
}

// Returns an empty optional for an absent key. Comparing that with any QString fails, so a check
// against QString("") also proves that the row exists.
std::optional<QString> stored(const QString &key)
{
    return Settings::get(key);
}

} // namespace

// Each test pushes a page on the stack from init(), saves it by key, click or a direct save(),
// then reads back the stored settings, the messages and the stack depth. Qt Test runs init() and
// cleanup() around every data row, so rows share no widgets.
class TestSettingsPages final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls a static initMain() before it creates the application object, so setup that
    // must precede the application belongs here.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void savingClosesOnlyAStandalonePage_data();
    void savingClosesOnlyAStandalonePage();
    void aFailedWriteIsReportedAndTheButtonComesBack_data();
    void aFailedWriteIsReportedAndTheButtonComesBack();

    void profileLoadsEveryKeyMissingOnesEmpty();
    void profileStoresTrimmedTextAsTyped();

    void templatesLoadAndStoreTrimmed_data();
    void templatesLoadAndStoreTrimmed();
    void tagCopiesItsTextAndSaysSoBriefly();

    void graceRulesShowDefaultsAndStoreThem();
    void graceRulesParse_data();
    void graceRulesParse();
    void negativeGraceIsRefused();
    void intervalBelowOneIsRefused_data();
    void intervalBelowOneIsRefused();

private:
    std::unique_ptr<WidgetFixture> m_ui;
    // Not owned through this pointer. It is only valid between init() and cleanup().
    PageStack *m_stack = nullptr;
};

// A QVERIFY that fails here returns at once and Qt Test skips the test function, so no test runs
// with a null m_stack.
void TestSettingsPages::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    QVERIFY(m_ui->openWindow({800, 900}));
    m_stack = m_ui->add(new PageStack);
    // The root does not count towards depth(): one pushed page gives 1, and closing it gives 0
    // again.
    m_stack->setRoot(new QWidget);
    db().database();
}

// Clears the borrowed stack pointer before the fixture goes, so nothing is left pointing at a
// widget of the previous row.
void TestSettingsPages::cleanup()
{
    m_stack = nullptr;
    m_ui.reset();
}

// Each of the three pages appears twice, alone and embedded, with the same message. Only the
// closing may differ between the two rows.
void TestSettingsPages::savingClosesOnlyAStandalonePage_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("message");

    const QString profile = QStringLiteral("✅ Profile settings saved!");
    const QString templates = QStringLiteral("✅ Templates saved successfully!");
    const QString grace = QStringLiteral("✅ Grace settings saved successfully!");
    QTest::newRow("profile alone") << int(SettingsCategories::GymProfile) << false << profile;
    QTest::newRow("profile embedded") << int(SettingsCategories::GymProfile) << true << profile;
    QTest::newRow("templates alone") << int(SettingsCategories::Templates) << false << templates;
    QTest::newRow("templates embedded") << int(SettingsCategories::Templates) << true << templates;
    QTest::newRow("grace alone") << int(SettingsCategories::GracePeriods) << false << grace;
    QTest::newRow("grace embedded") << int(SettingsCategories::GracePeriods) << true << grace;
}

// Drives all three pages through their SettingsPage base, so the shortcut, the message and the
// closing rule are checked as behaviour common to them.
void TestSettingsPages::savingClosesOnlyAStandalonePage()
{
    QFETCH(int, category);
    QFETCH(bool, embedded);
    QFETCH(QString, message);

    SettingsPage *page = SettingsCategories::createPage(category, embedded);
    // A standalone page is destroyed after it closes. The QPointer turns null at that moment,
    // whereas the raw pointer must not be used any more once the page has closed.
    QPointer<SettingsPage> alive(page);
    m_stack->push(page);
    // isVisible() is true only if every ancestor is shown too, so the window has to be up before
    // the title bar is checked.
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    QCOMPARE(page->titleBar()->isVisible(), !embedded);

    // Ctrl+S saves the page on show.
    QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
    // Compares the whole list, so a second message would fail as well. There is no wait after the
    // key press: the save has to be finished when keyClick() returns.
    QCOMPARE(messageTexts(m_stack), QStringList{QStringLiteral("ok: ") + message});
    if (embedded) {
        QCOMPARE(m_stack->depth(), 1);
        QVERIFY(alive);
    } else {
        // The page leaves the stack at once but is destroyed later, so the depth is compared
        // directly while the deletion is awaited with the event loop running.
        QCOMPARE(m_stack->depth(), 0);
        QTRY_VERIFY(!alive);
    }
}

// Only the start of each message is given, because the text after the colon depends on the error
// that was raised.
void TestSettingsPages::aFailedWriteIsReportedAndTheButtonComesBack_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("profile") << int(SettingsCategories::GymProfile) << QStringLiteral("Failed to save profile: ");
    QTest::newRow("templates") << int(SettingsCategories::Templates) << QStringLiteral("Failed to save templates: ");
    QTest::newRow("grace") << int(SettingsCategories::GracePeriods)
                           << QStringLiteral("Failed to save grace settings: ");
}

// Makes the database refuse writes during one save, then checks that the page stays open, its
// button is usable again and no setting has changed.
void TestSettingsPages::aFailedWriteIsReportedAndTheButtonComesBack()
{
    QFETCH(int, category);
    QFETCH(QString, prefix);

    SettingsPage *page = SettingsCategories::createPage(category, false);
    m_stack->push(page);
    // Taken before the failing save and compared at the end over all settings, so a save that
    // stored only some of its keys would be noticed.
    const QMap<QString, QString> before = Settings::all();
    // SQLite's query_only makes every write on the connection fail while reads still work, which
    // is why Settings::all() can be used around it.
    db().exec(QStringLiteral("PRAGMA query_only = 1"));
    // Nothing was edited, yet an error is expected, so a page has to attempt its write even when
    // its values are unchanged.
    page->save();
    // Switched back before the first check. A failing QCOMPARE returns from the function, and the
    // connection would otherwise stay read-only.
    db().exec(QStringLiteral("PRAGMA query_only = 0"));

    const QStringList messages = messageTexts(m_stack);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("error: ") + prefix), qPrintable(messages.first()));
    QCOMPARE(m_stack->depth(), 1); // still open with what was typed
    // Found by type, because the test holds the page only as a SettingsPage and the three pages
    // are different classes.
    auto *button = page->findChild<BusyButton *>();
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isBusy());
    QCOMPARE(button->text(), button->label());
    QCOMPARE(Settings::all(), before);
}

void TestSettingsPages::profileLoadsEveryKeyMissingOnesEmpty()
{
    Settings::gymName.write(QStringLiteral("Iron Temple"));
    Settings::gymPhone.write(QStringLiteral("0312-3456789"));
    removeSetting(Settings::gymAddress.name());
    removeSetting(Settings::ownerWhatsapp.name());

    auto *page = new GymProfileSettingsScreen(false);
    m_stack->push(page);
    QCOMPARE(page->titleBar()->title(), QStringLiteral("Gym Profile"));
    QCOMPARE(page->nameField()->text(), QStringLiteral("Iron Temple"));
    QCOMPARE(page->addressField()->text(), QString());
    QCOMPARE(page->phoneField()->text(), QStringLiteral("0312-3456789"));
    QCOMPARE(page->whatsappField()->text(), QString());
    QCOMPARE(page->nameField()->label(), QStringLiteral("Gym Name"));
    QCOMPARE(page->whatsappField()->label(), QStringLiteral("Owner WhatsApp Support"));
    QCOMPARE(page->nameField()->lineEdit()->placeholderText(), QStringLiteral("e.g. Brightmoor Gym Peshawar"));

    // Tab goes down the page.
    page->nameField()->setFocus();
    // Sent to whichever widget has the focus, because a TextField passes the focus to the
    // QLineEdit inside it. The comparisons below therefore name lineEdit() and not the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->addressField()->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->phoneField()->lineEdit());
}

// Only the ends are trimmed, tabs and line breaks included, while inner spaces and emoji stay. The
// phone text "not a phone" is stored as it is, so the page must not check the format of a number.
void TestSettingsPages::profileStoresTrimmedTextAsTyped()
{
    auto *page = new GymProfileSettingsScreen(true);
    m_stack->push(page);
    page->nameField()->setText(QStringLiteral("  Iron Temple 💪  "));
    page->addressField()->setText(QStringLiteral("\tGulberg, Lahore\n"));
    page->phoneField()->setText(QStringLiteral(" not a phone "));
    page->whatsappField()->setText(QStringLiteral("   "));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    QCOMPARE(stored(Settings::gymName.name()), QStringLiteral("Iron Temple 💪"));
    QCOMPARE(stored(Settings::gymAddress.name()), QStringLiteral("Gulberg, Lahore"));
    QCOMPARE(stored(Settings::gymPhone.name()), QStringLiteral("not a phone"));
    // An empty field stores the empty text, not the absent key.
    QCOMPARE(stored(Settings::ownerWhatsapp.name()), QString(""));
}

// Covers text that trims to nothing, text with inner blank lines, odd braces and a very long text.
// Apart from the trimming, what is typed must come back unchanged.
void TestSettingsPages::templatesLoadAndStoreTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("blanks and line breaks only") << QStringLiteral("  \n\n \t \r\n ") << QString("");
    // The leading line break and two spaces go, as do the two spaces and line break at the end.
    // The empty line between the two sentences is part of the message and stays.
    QTest::newRow("trimmed at both ends") << QStringLiteral("\n  Hi {name}!\n\nSee you  \n") << "Hi {name}!\n\nSee you";
    // Unknown or unbalanced braces are neither refused nor altered when a template is saved.
    QTest::newRow("braces that are no placeholder and emoji")
        << QStringLiteral("{gym} {{name}} {unknown} }{ 💪🏽🔥")
        << QStringLiteral("{gym} {{name}} {unknown} }{ 💪🏽🔥");
    const QString large = QString(100'000, QLatin1Char('x'));
    QTest::newRow("100,000 characters") << large << large;
}

// Cards 0 to 3 hold the welcome, fee reminder, receipt and expiry warning templates. Only card 1
// is edited, but the save writes all four.
void TestSettingsPages::templatesLoadAndStoreTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    Settings::receiptTemplate.write(QStringLiteral("Receipt for {name}"));
    removeSetting(Settings::expiryWarningTemplate.name());
    auto *page = new WhatsAppTemplatesSettingsScreen(false);
    m_stack->push(page);
    QCOMPARE(page->card(2)->text(), QStringLiteral("Receipt for {name}"));
    QCOMPARE(page->card(3)->text(), QString()); // missing key: empty
    QCOMPARE(page->card(0)->text(), Settings::welcomeTemplate.defaultText());

    page->card(1)->setText(typed);
    page->save();
    QCOMPARE(stored(Settings::feeReminderTemplate.name()), kept);
    QCOMPARE(stored(Settings::receiptTemplate.name()), QStringLiteral("Receipt for {name}"));
    // The key was absent before. Saving the untouched empty card creates it with an empty text, so
    // absent does not survive a save.
    QCOMPARE(stored(Settings::expiryWarningTemplate.name()), QString(""));
    QCOMPARE(stored(Settings::welcomeTemplate.name()), Settings::welcomeTemplate.defaultText());
}

void TestSettingsPages::tagCopiesItsTextAndSaysSoBriefly()
{
    auto *page = new WhatsAppTemplatesSettingsScreen(true);
    m_stack->push(page);
    QStringList shown;
    for (const Chip *tag : page->tags())
        shown.append(tag->text());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would split it into more macro arguments.
    QCOMPARE(shown, (QStringList{"{name}", "{plan}", "{expiry}", "{days}", "{amount}", "{gym}", "{roll_no}", "{method}",
                                 "{date}", "{receipt_no}"}));

    // Index 6 is {roll_no} in the order checked above, so changing the order of the tags means
    // changing this index too.
    QTest::mouseClick(page->tags().at(6), Qt::LeftButton);
    QCOMPARE(m_ui->env().clipboard().copied, QStringList{"{roll_no}"});
    QCOMPARE(messageTexts(m_stack), QStringList{"ok: Copied tag: {roll_no}"});
    // A second, not the four of an ordinary message.
    MessageBar *bar = MessageBar::forWindow(m_stack);
    // The 2500 ms limit lies between the two durations: a one-second message is gone by then,
    // while a four-second one would still be showing and fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isShowing(), 2500);
}

// With both keys absent the fields show 20 and 3. Saving them untouched stores these numbers, so
// the defaults become explicit settings.
void TestSettingsPages::graceRulesShowDefaultsAndStoreThem()
{
    removeSetting(Settings::deactivateThresholdDays.name());
    removeSetting(Settings::motivationReminderIntervalDays.name());
    auto *page = new RetentionSettingsScreen(false);
    m_stack->push(page);
    QCOMPARE(page->titleBar()->title(), QStringLiteral("Grace Rules"));
    QCOMPARE(page->graceField()->text(), QStringLiteral("20"));
    QCOMPARE(page->intervalField()->text(), QStringLiteral("3"));
    page->save();
    QCOMPARE(stored(Settings::deactivateThresholdDays.name()), QStringLiteral("20"));
    QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), QStringLiteral("3"));
}

// The rule behind the rows: blanks around are dropped, and what remains must be a whole number
// that fits an int. Anything else stores the default, 20 for grace and 3 for the interval, without
// an error.
void TestSettingsPages::graceRulesParse_data()
{
    QTest::addColumn<QString>("grace");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("storedGrace");
    QTest::addColumn<QString>("storedInterval");

    QTest::newRow("blanks around") << " 30 "
                                   << "\t5\n"
                                   << "30"
                                   << "5";
    QTest::newRow("letters and empty") << "abc"
                                       << ""
                                       << "20"
                                       << "3";
    // The number is stored and not the typed text, so "+7" becomes "7".
    QTest::newRow("a plus sign") << "+7"
                                 << "+2"
                                 << "7"
                                 << "2";
    // These are the lowest accepted values: grace may be 0, but the interval starts at 1.
    QTest::newRow("zero grace") << "0"
                                << "1"
                                << "0"
                                << "1";
    // 2147483648 is one more than the largest 32-bit int. It must fall back to 3 and not wrap
    // round to a negative number.
    QTest::newRow("overflow") << "99999999999999999999"
                              << "2147483648"
                              << "20"
                              << "3";
    // Neither is read in part or as a decimal: "7.5" does not become 7, nor "1e3" 1000.
    QTest::newRow("not whole") << "7.5"
                               << "1e3"
                               << "20"
                               << "3";
    QTest::newRow("blanks only") << "   "
                                 << "   "
                                 << "20"
                                 << "3";
}

// Uses an embedded page, which stays open after saving, so the fields can be read again: " 30 "
// typed has to show as "30" afterwards.
void TestSettingsPages::graceRulesParse()
{
    QFETCH(QString, grace);
    QFETCH(QString, interval);
    QFETCH(QString, storedGrace);
    QFETCH(QString, storedInterval);

    auto *page = new RetentionSettingsScreen(true);
    m_stack->push(page);
    page->graceField()->setText(grace);
    page->intervalField()->setText(interval);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCOMPARE(stored(Settings::deactivateThresholdDays.name()), storedGrace);
    QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), storedInterval);
    // The page shows what it stored.
    QCOMPARE(page->graceField()->text(), storedGrace);
    QCOMPARE(page->intervalField()->text(), storedInterval);
}

// The interval of 9 is valid, yet it must not be stored while the grace field is wrong: the page
// saves both values or neither. Once the grace is corrected to 0, the same save stores both and
// closes the page.
void TestSettingsPages::negativeGraceIsRefused()
{
    Settings::deactivateThresholdDays.write(15);
    Settings::motivationReminderIntervalDays.write(4);
    auto *page = new RetentionSettingsScreen(false);
    m_stack->push(page);
    page->graceField()->setText(QStringLiteral("-1"));
    page->intervalField()->setText(QStringLiteral("9"));
    page->save();

    QCOMPARE(page->graceField()->errorText(), QStringLiteral("Enter 0 or more"));
    QCOMPARE(stored(Settings::deactivateThresholdDays.name()), QStringLiteral("15"));
    QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), QStringLiteral("4"));
    // A refused value is reported beside its field only, with no message in the bar.
    QCOMPARE(messageTexts(m_stack), QStringList());
    QCOMPARE(m_stack->depth(), 1);

    page->graceField()->setText(QStringLiteral("0"));
    page->save();
    // The save has closed the page by now. Keep this read directly after it, because running the
    // event loop in between would let the page be destroyed.
    QCOMPARE(page->graceField()->errorText(), QString());
    QCOMPARE(stored(Settings::deactivateThresholdDays.name()), QStringLiteral("0"));
    QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), QStringLiteral("9"));
    QCOMPARE(m_stack->depth(), 0);
}

// An empty error means the value is accepted. For refused rows the stored interval is 4, the value
// written before the page opens.
void TestSettingsPages::intervalBelowOneIsRefused_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("storedInterval");

    QTest::newRow("zero") << "0"
                          << "Enter 1 or more"
                          << "4";
    QTest::newRow("negative") << "-1"
                              << "Enter 1 or more"
                              << "4";
    QTest::newRow("one") << "1"
                         << ""
                         << "1";
    // Blank or unreadable text is not a number below 1, so it takes the default of 3 and is not
    // refused.
    QTest::newRow("blank takes the default") << ""
                                             << ""
                                             << "3";
    QTest::newRow("text takes the default") << "often"
                                            << ""
                                            << "3";
}

// Alerts every 0 days, or fewer, mean no interval at all: refused beside the
// field like a negative grace period, and nothing is stored.
void TestSettingsPages::intervalBelowOneIsRefused()
{
    QFETCH(QString, interval);
    QFETCH(QString, error);
    QFETCH(QString, storedInterval);

    // The starting values 15 and 4 differ from everything typed below, so a check can tell an
    // untouched setting from a newly stored one.
    Settings::deactivateThresholdDays.write(15);
    Settings::motivationReminderIntervalDays.write(4);
    auto *page = new RetentionSettingsScreen(false);
    m_stack->push(page);
    // A valid grace of 12 goes with every interval. It may replace 15 only if the interval is
    // accepted too.
    page->graceField()->setText(QStringLiteral("12"));
    page->intervalField()->setText(interval);
    page->save();

    const bool refused = !error.isEmpty();
    QCOMPARE(page->intervalField()->errorText(), error);
    QCOMPARE(stored(Settings::deactivateThresholdDays.name()), refused ? QStringLiteral("15") : QStringLiteral("12"));
    QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), storedInterval);
    QCOMPARE(m_stack->depth(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(messageTexts(m_stack), QStringList());
        // A refused entry stays in the field as typed, so the user can correct it.
        QCOMPARE(page->intervalField()->text(), interval);
        // Corrected, it saves and the message goes.
        page->intervalField()->setText(QStringLiteral("2"));
        page->save();
        QCOMPARE(page->intervalField()->errorText(), QString());
        QCOMPARE(stored(Settings::motivationReminderIntervalDays.name()), QStringLiteral("2"));
        QCOMPARE(m_stack->depth(), 0);
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below it.
QTEST_MAIN(TestSettingsPages)
#include "tst_settings_pages.moc"
