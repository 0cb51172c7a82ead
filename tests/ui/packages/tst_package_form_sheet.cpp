// The package form in its sheet: what it starts with, what it writes, what
// it refuses, the keyboard, and a write that fails.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include "database/database_helper.h"
#include "kit/bottom_sheet.h"
#include "kit/message_bar.h"
#include "kit/segmented_control.h"
#include "kit/text_field.h"
#include "packages/package_form_sheet.h"
#include "packages/plan_repository.h"
#include "support/widget_fixture.h"

// Each test opens the form with openForm, fills it through its fields or by keys, and then
// compares three things: the error texts and state of the form, the plan as read back from the
// repository, and the number of times the saved callback ran.
class TestPackageFormSheet final : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, as QTEST_MAIN arranges.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void createsWithTheDefaults();
    void refusesWhatIsNotAPackage_data();
    void refusesWhatIsNotAPackage();
    void joiningFeeTexts_data();
    void joiningFeeTexts();
    void namesAreKeptAsTyped_data();
    void namesAreKeptAsTyped();
    void editShowsRoundedFeesAndSavesThem();
    void unofferedDurationShowsNoTileAndIsKept();
    void savingAnInactivePackageActivatesIt();
    void wordsStartWithCapitalsAsTyped();
    void tabFollowsTheFormTopToBottom();
    void durationTilesByKeyboard();
    void ctrlSSavesAndEscapeWritesNothing();
    void failedWriteKeepsTheSheetOpen();

private:
    // Opens the form over the fixture's window: a new package when plan is absent.
    PackageFormSheet *openForm(const std::optional<Plan> &plan = std::nullopt);
    // Gives an empty Plan when no package has that name, so test its id before relying on the
    // rest.
    static Plan planNamed(const QString &name);
    static int planCount();

    std::unique_ptr<WidgetFixture> m_ui;
    // Follows the sheet opened last. A closed sheet may already be destroyed, in which case this
    // turns null; tests that wait for closing therefore accept either null or hidden.
    QPointer<BottomSheet> m_sheet;
    // Counts runs of the callback handed to the form. Qt Test uses one object for all test
    // functions, so init must set it back to 0.
    int m_savedCalls = 0;
};

void TestPackageFormSheet::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    m_savedCalls = 0;
    // If this fails, Qt Test skips the test function, so tests can count on having a window.
    QVERIFY(m_ui->openWindow({1000, 800}));
}

void TestPackageFormSheet::cleanup()
{
    // The sheet goes before the window it was opened over. If it has already been destroyed the
    // pointer is null, and deleting null does nothing.
    delete m_sheet;
    m_ui.reset();
}

// Returns null if the sheet is not shown or not activated in time; callers check that with
// QVERIFY. A second call in one test points m_sheet at the new sheet.
PackageFormSheet *TestPackageFormSheet::openForm(const std::optional<Plan> &plan)
{
    m_sheet = PackageFormSheet::open(m_ui->window(), plan, [this] { ++m_savedCalls; });
    if (!QTest::qWaitForWindowExposed(m_sheet))
        return nullptr;
    // Keyboard focus belongs to the active window, so the tests that type or press Tab need the
    // sheet to be active and not merely visible.
    m_sheet->activateWindow();
    if (!QTest::qWaitForWindowActive(m_sheet))
        return nullptr;
    return m_sheet->findChild<PackageFormSheet *>();
}

Plan TestPackageFormSheet::planNamed(const QString &name)
{
    return PlanRepository().findByName(name).value_or(Plan{});
}

int TestPackageFormSheet::planCount()
{
    return static_cast<int>(PlanRepository().getAllPlans().size());
}

// Saves a new package with the fees left at their defaults and only the name, description and
// duration filled in. The blanks around both texts must be gone in the stored plan.
void TestPackageFormSheet::createsWithTheDefaults()
{
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    QCOMPARE(form->heading()->text(), QStringLiteral("New Package"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Create Package"));
    QCOMPARE(form->nameField()->text(), QString());
    QCOMPARE(form->descriptionField()->text(), QString());
    QCOMPARE(form->feeField()->text(), QStringLiteral("2500"));
    QCOMPARE(form->joiningFeeField()->text(), QStringLiteral("1000"));
    QCOMPARE(form->durationTiles()->currentIndex(), 0);
    QCOMPARE(form->durationTiles()->count(), 5);
    QCOMPARE(form->saveButton()->height(), 50);

    form->nameField()->setText(QStringLiteral("  Gold  "));
    form->descriptionField()->setText(QStringLiteral("  Includes sauna "));
    // The third tile, index 2, stands for 3 months; the first was preselected.
    QTest::mouseClick(form->durationTiles(), Qt::LeftButton, {}, form->durationTiles()->segmentRect(2).center());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    const Plan gold = planNamed(QStringLiteral("Gold"));
    QVERIFY(gold.id);
    QCOMPARE(gold.description, QStringLiteral("Includes sauna"));
    QCOMPARE(gold.durationMonths, 3);
    QCOMPARE(gold.price, 2500.0);
    QCOMPARE(gold.joiningFee, 1000.0);
    QVERIFY(gold.isActive);
    // Closing may take a few turns of the event loop, so this waits, whereas the stored plan could
    // be read immediately.
    QTRY_VERIFY(!m_sheet || !m_sheet->isVisible());
    QCOMPARE(m_savedCalls, 1);
}

// An empty error column means that field must show no error, so each row also proves that a fault
// in one field does not mark the other.
void TestPackageFormSheet::refusesWhatIsNotAPackage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("feeError");

    QTest::newRow("no name") << ""
                             << "2500"
                             << "Name required"
                             << "";
    QTest::newRow("blanks for a name") << "    "
                                       << "2500"
                                       << "Name required"
                                       << "";
    // The comma is accepted as grouping: the text is read as minus 1500 and refused for its sign,
    // not as unreadable.
    QTest::newRow("fee below zero") << "Gold"
                                    << "-1,500"
                                    << ""
                                    << "Enter 0 or more";
    // The largest double is about 1.8e308, so this text has no finite value. It gets the same
    // message as an empty fee.
    QTest::newRow("fee overflows") << "Gold"
                                   << "1e309"
                                   << ""
                                   << "Required";
    QTest::newRow("fee NaN") << "Gold"
                             << "NaN"
                             << ""
                             << "Required";
    QTest::newRow("fee inf") << "Gold"
                             << "inf"
                             << ""
                             << "Required";
    QTest::newRow("fee empty") << "Gold"
                               << ""
                               << ""
                               << "Required";
    // Both messages appear after one attempt, so checking does not stop at the first bad field.
    QTest::newRow("both") << " "
                          << "abc"
                          << "Name required"
                          << "Required";
}

void TestPackageFormSheet::refusesWhatIsNotAPackage()
{
    QFETCH(QString, name);
    QFETCH(QString, fee);
    QFETCH(QString, nameError);
    QFETCH(QString, feeError);

    // Packages exist from the start, so a refusal is shown by an unchanged count and not by a
    // count of zero.
    const int before = planCount();
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    form->nameField()->setText(name);
    form->feeField()->setText(fee);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    QCOMPARE(form->nameField()->errorText(), nameError);
    QCOMPARE(form->feeField()->errorText(), feeError);
    QVERIFY(m_sheet->isVisible());
    // The button has to be usable again, or the user could not retry after correcting the input.
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(planCount(), before);
    QCOMPARE(m_savedCalls, 0);

    // Mended, it saves.
    form->nameField()->setText(QStringLiteral("Gold"));
    form->feeField()->setText(QStringLiteral("1500"));
    // The messages vanish as soon as the texts change, before another save is tried.
    QCOMPARE(form->nameField()->errorText(), QString());
    QCOMPARE(form->feeField()->errorText(), QString());
    form->save();
    QCOMPARE(planNamed(QStringLiteral("Gold")).price, 1500.0);
}

// Unlike the monthly fee, the joining fee may be left empty, which means 0. Text that cannot be
// read as a finite number gets a hint with an example instead of counting as 0.
void TestPackageFormSheet::joiningFeeTexts_data()
{
    QTest::addColumn<QString>("joining");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("stored"); // -1: nothing saved

    const QString unreadable = QStringLiteral("Enter an amount, e.g. 2,500");
    QTest::newRow("empty: no joining fee") << ""
                                           << "" << 0.0;
    // A typed fraction is stored as it is; compare the edit test, where stored fractions are
    // rounded on their way into the form.
    QTest::newRow("decimals") << "750.5"
                              << "" << 750.5;
    QTest::newRow("grouped") << "1,000"
                             << "" << 1000.0;
    QTest::newRow("rupee prefix") << "Rs. 1,000"
                                  << "" << 1000.0;
    QTest::newRow("letters are refused") << "abc" << unreadable << -1.0;
    QTest::newRow("NaN is refused") << "NaN" << unreadable << -1.0;
    QTest::newRow("overflow is refused") << "1e309" << unreadable << -1.0;
    QTest::newRow("negative is refused") << "-5"
                                         << "Enter 0 or more" << -1.0;
}

void TestPackageFormSheet::joiningFeeTexts()
{
    QFETCH(QString, joining);
    QFETCH(QString, error);
    QFETCH(double, stored);

    const int before = planCount();
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("Gold"));
    form->joiningFeeField()->setText(joining);
    form->save();
    // Checked for both outcomes: an accepted text must leave the error empty.
    QCOMPARE(form->joiningFeeField()->errorText(), error);
    if (stored < 0) {
        // Refused beside the field, never saved as 0.
        QVERIFY(m_sheet->isVisible());
        QCOMPARE(planCount(), before);
        QCOMPARE(m_savedCalls, 0);
        // The rows with -1 end here, since there is no saved plan to look up.
        return;
    }
    QCOMPARE(planNamed(QStringLiteral("Gold")).joiningFee, stored);
}

void TestPackageFormSheet::namesAreKeptAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("emoji") << QStringLiteral("💪 Beast Mode 🔥");
    // Guards against a length limit that would silently cut the name.
    QTest::newRow("ten thousand characters") << QString(10'000, QLatin1Char('W'));
    QTest::newRow("Urdu") << QStringLiteral("ماہانہ پیکج");
}

void TestPackageFormSheet::namesAreKeptAsTyped()
{
    QFETCH(QString, name);
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    form->nameField()->setText(name);
    form->save();
    // If the name had been altered or the save had failed, the lookup would find nothing and give
    // an empty name, so this one comparison covers both.
    QCOMPARE(planNamed(name).name, name);
}

// Opening a package rounds its fees to whole numbers, 2499.5 to 2500 and 0.4 to 0. Saving then
// stores what the fields show, even though nobody touched them.
void TestPackageFormSheet::editShowsRoundedFeesAndSavesThem()
{
    Plan plan = planNamed(QStringLiteral("Basic Monthly"));
    plan.price = 2499.5;
    plan.joiningFee = 0.4;
    PlanRepository().updatePlan(*plan.id, plan);

    PackageFormSheet *form = openForm(planNamed(QStringLiteral("Basic Monthly")));
    QVERIFY(form);
    QCOMPARE(form->heading()->text(), QStringLiteral("Edit Package"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Save Changes"));
    QCOMPARE(form->feeField()->text(), QStringLiteral("2500"));
    QCOMPARE(form->joiningFeeField()->text(), QStringLiteral("0"));
    form->save();

    const Plan saved = PlanRepository().getAllPlans().first();
    // Same id as before, so the existing row was changed and first() did return the package under
    // test.
    QCOMPARE(saved.id, plan.id);
    QCOMPARE(saved.price, 2500.0);
    QCOMPARE(saved.joiningFee, 0.0);
    QCOMPARE(planCount(), 3); // updated, not added
}

// Four months matches none of the tiles, so none is marked. Saving without choosing one must keep
// the 4 rather than fall back to a default; choosing a tile replaces it.
void TestPackageFormSheet::unofferedDurationShowsNoTileAndIsKept()
{
    Plan plan = planNamed(QStringLiteral("Quarterly Plan"));
    plan.durationMonths = 4;
    PlanRepository().updatePlan(*plan.id, plan);

    PackageFormSheet *form = openForm(plan);
    QVERIFY(form);
    QCOMPARE(form->durationTiles()->currentIndex(), -1);
    form->save();
    QCOMPARE(planNamed(QStringLiteral("Quarterly Plan")).durationMonths, 4);

    form = openForm(planNamed(QStringLiteral("Quarterly Plan")));
    QVERIFY(form);
    QTest::mouseClick(form->durationTiles(), Qt::LeftButton, {}, form->durationTiles()->segmentRect(3).center());
    QCOMPARE(form->durationTiles()->currentIndex(), 3);
    form->save();
    // Index 3 is the 6-month tile.
    QCOMPARE(planNamed(QStringLiteral("Quarterly Plan")).durationMonths, 6);
}

void TestPackageFormSheet::savingAnInactivePackageActivatesIt()
{
    const Plan yearly = planNamed(QStringLiteral("Yearly Premium"));
    // Switched off first, because the test would prove nothing with a package that was already
    // active.
    PlanRepository().setActive(*yearly.id, false);

    PackageFormSheet *form = openForm(planNamed(QStringLiteral("Yearly Premium")));
    QVERIFY(form);
    form->save();
    QVERIFY(planNamed(QStringLiteral("Yearly Premium")).isActive);
}

// Typed key by key into the inner line edit, because the capitals are put in while typing.
void TestPackageFormSheet::wordsStartWithCapitalsAsTyped()
{
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    QLineEdit *edit = form->nameField()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("gold plus"));
    QCOMPARE(edit->text(), QStringLiteral("Gold Plus"));

    // A capital taken back with Backspace stays small when typed again; a
    // letter typed inside a word or after a deletion changes nothing else.
    QTest::keyClicks(edit, QStringLiteral(" i"));
    QCOMPARE(edit->text(), QStringLiteral("Gold Plus I"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("i"));
    QCOMPARE(edit->text(), QStringLiteral("Gold Plus i"));
    // Only the start of a word is raised, and the small i already there is left alone, so a name
    // like iPhone can be written.
    QTest::keyClicks(edit, QStringLiteral("Phone"));
    QCOMPARE(edit->text(), QStringLiteral("Gold Plus iPhone"));
    // The cursor stands after "Go"; Delete removes the l, and the x typed there gives "Goxd". It
    // stays small because it is inside a word.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("Goxd Plus iPhone"));
}

void TestPackageFormSheet::tabFollowsTheFormTopToBottom()
{
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    // The expected order of stops. The duration tiles are a single stop, not five.
    const QList<QWidget *> order{
        form->nameField()->lineEdit(), form->descriptionField()->lineEdit(), form->durationTiles(),
        form->feeField()->lineEdit(),  form->joiningFeeField()->lineEdit(),  form->saveButton()};
    order.first()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Each Tab goes to whichever widget holds the focus at that moment, so a wrong stop fails
        // at its own step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
}

// The tiles keep two positions: focusIndex, moved by the arrows, and currentIndex, the chosen
// duration. Only the second one is saved.
void TestPackageFormSheet::durationTilesByKeyboard()
{
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    SegmentedControl *tiles = form->durationTiles();
    tiles->setFocus();
    QTRY_VERIFY(tiles->hasFocus());

    // Arrows move between the tiles without choosing; Space and Enter choose.
    QTest::keyClick(tiles, Qt::Key_Right);
    QTest::keyClick(tiles, Qt::Key_Right);
    // Two steps right from tile 0 focus tile 2, while tile 0 is still the chosen one.
    QCOMPARE(tiles->focusIndex(), 2);
    QCOMPARE(tiles->currentIndex(), 0);
    QTest::keyClick(tiles, Qt::Key_Space);
    QCOMPARE(tiles->currentIndex(), 2);
    QTest::keyClick(tiles, Qt::Key_End);
    QTest::keyClick(tiles, Qt::Key_Right); // stays on the last
    QTest::keyClick(tiles, Qt::Key_Return);
    QCOMPARE(tiles->currentIndex(), 4);
    QTest::keyClick(tiles, Qt::Key_Left);
    // Key_Enter is the key on the number pad and Key_Return the main one; both must choose.
    QTest::keyClick(tiles, Qt::Key_Enter);
    QCOMPARE(tiles->currentIndex(), 3);

    form->nameField()->setText(QStringLiteral("Half Year"));
    form->save();
    QCOMPARE(planNamed(QStringLiteral("Half Year")).durationMonths, 6);
}

void TestPackageFormSheet::ctrlSSavesAndEscapeWritesNothing()
{
    PackageFormSheet *form = openForm(planNamed(QStringLiteral("Basic Monthly")));
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("Basic Renamed"));
    QTest::keyClick(form->nameField()->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!m_sheet || !m_sheet->isVisible());
    // The old name is still found and the new one is not, so Escape dropped the edit.
    QVERIFY(planNamed(QStringLiteral("Basic Monthly")).id);
    QVERIFY(!planNamed(QStringLiteral("Basic Renamed")).id);
    QCOMPARE(m_savedCalls, 0);

    form = openForm(planNamed(QStringLiteral("Basic Monthly")));
    QVERIFY(form);
    form->feeField()->setText(QStringLiteral("2750"));
    QTest::keyClick(form->feeField()->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(planNamed(QStringLiteral("Basic Monthly")).price, 2750.0);
    QTRY_VERIFY(!m_sheet || !m_sheet->isVisible());
    // The count runs across both sheets of this test: none from the one left with Escape, one from
    // the one saved.
    QCOMPARE(m_savedCalls, 1);
}

// A failed write must leave the form as it was, with the typed values, the button text and the
// enabled state all intact, so that the user can try again.
void TestPackageFormSheet::failedWriteKeepsTheSheetOpen()
{
    PackageFormSheet *form = openForm();
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("Gold"));
    form->feeField()->setText(QStringLiteral("3000"));
    // Renamed only after the form is open, so that the fault hits the save and not the opening.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE plans RENAME TO plans_away"));

    form->save();
    QVERIFY(m_sheet->isVisible());
    QVERIFY(!form->isSaving());
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Create Package"));
    QCOMPARE(form->nameField()->text(), QStringLiteral("Gold"));
    QCOMPARE(form->feeField()->text(), QStringLiteral("3000"));
    // The bar is looked up on the window beneath, not on the sheet.
    MessageBar *bar = MessageBar::forWindow(m_ui->window());
    QVERIFY(bar);
    QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
    QVERIFY(bar->currentText().startsWith(QStringLiteral("Could not save the package: ")));
    QCOMPARE(m_savedCalls, 0);

    // Once the table is back, the same sheet saves what was typed.
    DatabaseHelper::instance().exec(QStringLiteral("ALTER TABLE plans_away RENAME TO plans"));
    form->save();
    QCOMPARE(planNamed(QStringLiteral("Gold")).price, 3000.0);
    // One call in total: the failed attempt did not report a save.
    QCOMPARE(m_savedCalls, 1);
}

// Supplies main() and runs the private slots; the ones ending in _data feed their namesakes with
// rows.
QTEST_MAIN(TestPackageFormSheet)
#include "tst_package_form_sheet.moc"
