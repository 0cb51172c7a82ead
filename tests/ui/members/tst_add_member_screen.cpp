/*
 * Fills in the form for adding or editing a member as a user would, saves it, and compares the
 * stored members and payments, the messages shown and the links opened. init() opens a window with
 * a page stack, open() pushes the form on it, and the result the form hands back is collected in
 * m_results. A registration must store the member with the payments or nothing at all, while an
 * edit must change details and leave expiry, status and payments alone. Expected dates and amounts
 * rest on the fixed clock and the three default plans.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

#include "database/database_helper.h"
#include "database/settings.h"
#include "fees/payment.h"
#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/calendar_grid.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/toggle_switch.h"
#include "members/add_member_screen.h"
#include "members/choice_tile.h"
#include "members/collection_summary.h"
#include "members/member_repository.h"
#include "members/photo_button.h"
#include "members/photo_sheet.h"
#include "members/plan_card.h"
#include "members/plan_picker.h"
#include "members/start_date_field.h"
#include "platform/image_picker.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "support/widget_fixture.h"
#include "utils/clock.h"
#include "utils/formatters.h"

namespace {

// The one database instance of the process, so SQL run here and the repository used by the tests
// see the same rows.
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// The table name is joined into the SQL because names cannot be bound as parameters, so pass only
// fixed names. COUNT(*) returns one row even for an empty table, which is why first() needs no
// check.
int countOf(const QString &table)
{
    return readMaps(db().exec(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
        .first()
        .value(QStringLiteral("n"))
        .toInt();
}

// Ordered by id, which is the order of booking: where there is a joining fee it comes first and
// the monthly fee last. The tests rely on that with first() and last().
QList<Payment> paymentsOf(qint64 memberId)
{
    QList<Payment> payments;
    const Rows rows =
        readMaps(db().exec(QStringLiteral("SELECT * FROM payments WHERE member_id = ? ORDER BY id ASC"), {memberId}));
    for (const Row &row : rows)
        payments.append(Payment::fromMap(row));
    return payments;
}

// The card of the plan with this name.
PlanCard *cardNamed(AddMemberScreen *form, const QString &name)
{
    for (PlanCard *card : form->planPicker()->cards()) {
        if (card->plan().name == name)
            return card;
    }
    // Callers use the result without a check, so the name must be that of a plan the form offers.
    return nullptr;
}

// Stores a member on the quarterly plan and returns it with its id set. Status and expiry come
// from the caller and need not fit the join date: three months from 10 January would be 10 April,
// yet callers pass other dates. That lets the edit tests tell a kept expiry from one worked out
// again.
Member storedMember(const QString &status, const QString &expiry)
{
    Member m;
    m.fullName = QStringLiteral("Kamran Akmal");
    m.phone = QStringLiteral("0300-1112223");
    m.cnic = QStringLiteral("35202-1234567-1");
    m.photoPath = QStringLiteral("/photos/kamran.jpg");
    m.plan = QStringLiteral("Quarterly Plan");
    m.joiningFee = 500;
    m.monthlyFee = 6500;
    m.joinDate = QStringLiteral("2025-01-10");
    m.expiresOn = expiry;
    m.status = status;
    m.notes = QStringLiteral("Knee injury");
    return MemberRepository().addMember(m);
}

} // namespace

// Today is Wednesday 5 March 2025, 10:00 (TestEnv). A new database holds the
// plans Basic Monthly (1 month, joining 1000, 2500), Quarterly Plan (3, 500,
// 6500) and Yearly Premium (12, 0, 24000).
class TstAddMemberScreen final : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, as QTEST_MAIN arranges.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void registration_booksMemberAndPayments_data();
    void registration_booksMemberAndPayments();
    void registration_opensTheWelcome();
    void registration_withoutWelcomeOpensNothing();
    void registration_failingMidwayLeavesNothing_data();
    void registration_failingMidwayLeavesNothing();
    void registration_failingWelcomeKeepsTheMember();
    void validation_data();
    void validation();
    void missingPlan_isRefusedWhilePlansExist();
    void noActivePlans_savesTheDefaults();
    void textFields_storeWhatWasTyped_data();
    void textFields_storeWhatWasTyped();
    void summary_showsWhatIsBooked_data();
    void summary_showsWhatIsBooked();
    void registration_methodAndDates_data();
    void registration_methodAndDates();

    void edit_changesDetailsOnly();
    void edit_clearsEmptiedFieldsAndRemovedPhoto();
    void edit_planNoLongerOffered_needsAChoice();

    void photoSheet_data();
    void photoSheet();
    void startDate_pickedOrKept();
    void planCards_keyboard();
    void tabOrder_followsTheForm();

private:
    // Without a member the form registers a new one; with a member it edits that one.
    AddMemberScreen *open(std::optional<Member> member = std::nullopt);
    void fill(AddMemberScreen *form, const QString &name, const QString &phone);
    QStringList messages() const;

    TestEnv &env() { return m_ui->env(); }
    QWidget *window() const { return m_ui->window(); }

    std::unique_ptr<WidgetFixture> m_ui;
    // Set anew by init() for each test and handed to the fixture, so tests do not delete it.
    PageStack *m_stack = nullptr;
    // What the form handed back on leaving. Empty means it has not reported a result, as after a
    // refused save.
    QVariantList m_results;
};

// QtTest skips the test body if a check in here fails, so tests may rely on the window and the
// stack being there.
void TstAddMemberScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    QVERIFY(m_ui->openWindow());
    m_stack = m_ui->add(new PageStack);
    // The form is pushed on top of this empty page, so the stack has something to return to when
    // the form leaves.
    m_stack->setRoot(new QWidget);
    // One test object serves all tests, so results of the previous one would still be here.
    m_results.clear();
}

void TstAddMemberScreen::cleanup()
{
    m_ui.reset();
}

// The callback only records the result, so a test can check both that the form finished and what
// it returned.
AddMemberScreen *TstAddMemberScreen::open(std::optional<Member> member)
{
    auto *form = new AddMemberScreen(std::move(member));
    m_stack->push(form, [this](const QVariant &result) { m_results.append(result); });
    return form;
}

// Sets the two required text fields. A registration also needs a plan while plans are offered,
// which callers choose themselves.
void TstAddMemberScreen::fill(AddMemberScreen *form, const QString &name, const QString &phone)
{
    form->nameField()->setText(name);
    form->phoneField()->setText(phone);
}

// Returns the message on show followed by those still waiting, which is the order the user sees
// them in. A window with no message bar yet counts as having no messages.
QStringList TstAddMemberScreen::messages() const
{
    MessageBar *bar = MessageBar::forWindow(window());
    if (bar == nullptr)
        return {};
    QStringList texts;
    if (bar->isShowing())
        texts << bar->currentText();
    return texts + bar->pendingTexts();
}

// Each row gives a plan and a start date with the expiry and amounts they must lead to. The months
// belong to the plan and set how far the expiry lies from the start.
void TstAddMemberScreen::registration_booksMemberAndPayments_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<double>("joining");
    QTest::addColumn<double>("monthly");
    QTest::addColumn<int>("months");

    // One month after 31 January would be 31 February, so the expiry falls back to the last day of
    // that month: the 28th here and the 29th in the leap year of the next row.
    QTest::newRow("one month from 31 Jan clamps")
        << "Basic Monthly" << QDate(2025, 1, 31) << "2025-02-28" << 1000.0 << 2500.0 << 1;
    QTest::newRow("leap year") << "Basic Monthly" << QDate(2024, 1, 31) << "2024-02-29" << 1000.0 << 2500.0 << 1;
    QTest::newRow("quarterly today") << "Quarterly Plan" << QDate(2025, 3, 5) << "2025-06-05" << 500.0 << 6500.0 << 3;
    // A joining fee of 0 must not be booked as a payment of 0, so this row expects a single
    // payment.
    QTest::newRow("no joining fee: monthly only")
        << "Yearly Premium" << QDate(2025, 3, 5) << "2026-03-05" << 0.0 << 24000.0 << 12;
}

void TstAddMemberScreen::registration_booksMemberAndPayments()
{
    QFETCH(QString, plan);
    QFETCH(QDate, start);
    QFETCH(QString, expiry);
    QFETCH(double, joining);
    QFETCH(double, monthly);
    QFETCH(int, months);

    // Gives the new member a predecessor with roll number 41, so the expected 42 shows that
    // numbering goes on from the existing members. The number is set by an update after the member
    // has been stored.
    Member earlier = storedMember(QStringLiteral("active"), QStringLiteral("2025-04-01"));
    earlier.rollNo = 41;
    MemberRepository().updateMember(earlier);

    AddMemberScreen *form = open();
    // The blanks around the name are there to be trimmed; the phone keeps its hyphen.
    fill(form, QStringLiteral("  Ayesha Siddiqui "), QStringLiteral("0312-3456789"));
    form->welcomeSwitch()->setChecked(false);
    QTest::mouseClick(cardNamed(form, plan), Qt::LeftButton);
    // Set after the plan was chosen, so the expiry has to follow the later change of date.
    form->setStartDate(QDateTime(start, QTime(10, 0)));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    const QList<Member> members = MemberRepository().getAllMembers();
    QCOMPARE(members.size(), 2);
    const Member &added = members.last();
    QCOMPARE(added.rollNo, 42);
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    QCOMPARE(added.uuid.size(), 36);
    QCOMPARE(added.fullName, QStringLiteral("Ayesha Siddiqui"));
    QCOMPARE(added.plan, plan);
    QCOMPARE(added.monthlyFee, monthly);
    QCOMPARE(added.joiningFee, joining);
    QCOMPARE(added.joinDate, DateHelper::toIso(start));
    QCOMPARE(added.expiresOn, expiry);
    QCOMPARE(added.status, QStringLiteral("active"));
    // A field left empty is stored as no value, not as an empty string.
    QCOMPARE(added.cnic, std::nullopt);

    const QList<Payment> payments = paymentsOf(*added.id);
    QCOMPARE(payments.size(), joining > 0 ? 2 : 1);
    if (joining > 0) {
        QCOMPARE(payments.first().paymentType, QStringLiteral("joining"));
        QCOMPARE(payments.first().amount, joining);
        // The joining fee pays for no months. The months of the plan are recorded on the monthly
        // payment alone.
        QCOMPARE(payments.first().monthsPaid, 0);
    }
    const Payment &fee = payments.last();
    QCOMPARE(fee.paymentType, QStringLiteral("monthly"));
    QCOMPARE(fee.amount, monthly);
    QCOMPARE(fee.monthsPaid, months);
    for (const Payment &payment : payments) {
        // The money is dated the day it is taken; the membership runs from the start.
        QCOMPARE(payment.paymentDate, QStringLiteral("2025-03-05"));
        QCOMPARE(payment.paymentMethod, QStringLiteral("cash"));
        QCOMPARE(payment.createdAt, QStringLiteral("2025-03-05 10:00:00"));
    }

    // The form reported success exactly once.
    QCOMPARE(m_results, QVariantList{true});
    // The name stands between two invisible characters, U+2068 and U+2069, which isolate its
    // writing direction. Without them a name in Urdu could reorder the text and numbers around it.
    // The amount is the sum of both fees, for example 1000 + 2500 for the basic plan.
    QCOMPARE(messages(),
             QStringList{QStringLiteral("\u2705 \u2068Ayesha Siddiqui\u2069 added! Roll No: 42 \u2014 %1 booked, "
                                        "valid until %2")
                             .arg(CurrencyFormatter::format(joining + monthly), DateHelper::toDisplay(expiry))});
    QVERIFY(env().urlOpener().opened.isEmpty());
}

void TstAddMemberScreen::registration_opensTheWelcome()
{
    // Written before the save, since the welcome text is expected to carry this name.
    Settings::gymName.write(QStringLiteral("Iron Den"));
    AddMemberScreen *form = open();
    fill(form, QStringLiteral("Ayesha"), QStringLiteral("+92 312 3456789"));
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    // The welcome is on unless switched off, which is why the tests that do not want it turn it
    // off.
    QVERIFY(form->welcomeSwitch()->isChecked());
    form->save();

    QCOMPARE(env().urlOpener().opened.size(), 1);
    const QUrl link = env().urlOpener().opened.first();
    // The link takes digits alone: the plus sign and the blanks are gone from the number, while
    // the stored phone further down keeps them.
    QCOMPARE(link.path(), QStringLiteral("/923123456789"));
    // Decoded fully, so the checks below can compare plain text and not percent codes.
    const QString text = QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    QVERIFY2(text.contains(QStringLiteral("Welcome to Iron Den")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Your Roll No: *1*")));
    QVERIFY(text.contains(QStringLiteral("Plan: Basic Monthly")));
    QVERIFY(text.contains(QStringLiteral("Joining Fee Paid: Rs 1000")));
    // One month from the fixed today, 5 March.
    QVERIFY(text.contains(QStringLiteral("Valid Until: 05 Apr 2025")));
    // The phone is stored as typed, blanks and plus sign included.
    QCOMPARE(MemberRepository().getAllMembers().first().phone, QStringLiteral("+92 312 3456789"));
}

void TstAddMemberScreen::registration_withoutWelcomeOpensNothing()
{
    AddMemberScreen *form = open();
    fill(form, QStringLiteral("Bilal"), QStringLiteral("03123456789"));
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    QTest::mouseClick(form->welcomeSwitch(), Qt::LeftButton);
    QVERIFY(!form->welcomeSwitch()->isChecked());
    form->save();
    // Not even a request to open a link may have been made.
    QVERIFY(env().urlOpener().asked.isEmpty());
    QCOMPARE(messages(), QStringList{QStringLiteral(
                             "\u2705 \u2068Bilal\u2069 added! Roll No: 1 \u2014 Rs. 3,500 booked, valid until 05 Apr 2025")});
}

// The two rows stop the save at different points. When the monthly payment fails, the joining
// payment has already been accepted and has to be taken back with the member.
void TstAddMemberScreen::registration_failingMidwayLeavesNothing_data()
{
    QTest::addColumn<QString>("failingType");
    QTest::newRow("joining payment fails") << "joining";
    QTest::newRow("monthly payment fails") << "monthly";
}

void TstAddMemberScreen::registration_failingMidwayLeavesNothing()
{
    QFETCH(QString, failingType);
    // The trigger makes SQLite refuse a payment of one type and let the other through. The type is
    // put into the SQL text because a trigger cannot hold bound parameters.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON payments WHEN NEW.payment_type = '%1' "
                             "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                  .arg(failingType));
    AddMemberScreen *form = open();
    fill(form, QStringLiteral("Ayesha"), QStringLiteral("03123456789"));
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    form->save();

    // The member is gone too, although the trigger only refused a payment, so the whole
    // registration is undone together.
    QCOMPARE(countOf(QStringLiteral("members")), 0);
    QCOMPARE(countOf(QStringLiteral("payments")), 0);
    QVERIFY(env().urlOpener().asked.isEmpty());
    // The form stays open with its button usable again, so what was typed is not lost and the user
    // can retry.
    QCOMPARE(m_stack->top(), form);
    QVERIFY(m_results.isEmpty());
    QVERIFY(form->saveButton()->isEnabled());
    QVERIFY(!form->isSaving());
    // "&&" draws one "&" (a single one would be a shortcut marker).
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Add Member && Record Payment"));
    QCOMPARE(form->saveButton()->accessibleName(), QStringLiteral("Add Member & Record Payment"));
    const QStringList shown = messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("disk I/O error")), qPrintable(shown.first()));
    QCOMPARE(MessageBar::forWindow(window())->currentKind(), MessageBar::Kind::Error);

    // Once the cause is gone, the same form saves.
    db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // Saved again without filling anything in: the failed attempt must have left the form's
    // contents and state intact. The counts also show that no half of the first attempt remains.
    form->save();
    QCOMPARE(countOf(QStringLiteral("members")), 1);
    QCOMPARE(countOf(QStringLiteral("payments")), 2);
    QCOMPARE(m_results, QVariantList{true});
}

void TstAddMemberScreen::registration_failingWelcomeKeepsTheMember()
{
    // The settings store cannot be read: the welcome is lost, the registration is not.
    db().exec(QStringLiteral("ALTER TABLE settings RENAME TO settings_gone"));
    AddMemberScreen *form = open();
    fill(form, QStringLiteral("Ayesha"), QStringLiteral("03123456789"));
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    form->save();
    QCOMPARE(countOf(QStringLiteral("members")), 1);
    QCOMPARE(countOf(QStringLiteral("payments")), 2);
    QCOMPARE(m_results, QVariantList{true});
    const QStringList shown = messages();
    // The success comes first and the failed welcome second, so the user learns that the member
    // was added either way.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(),
             QStringLiteral("\u2705 \u2068Ayesha\u2069 added! Roll No: 1 \u2014 Rs. 3,500 booked, valid until 05 Apr 2025"));
    QVERIFY(shown.last().startsWith(QStringLiteral("Could not open WhatsApp: ")));
}

// Each row gives the two inputs with the error expected under each field, where an empty text
// means no error.
void TstAddMemberScreen::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("phoneError");

    const QString nameRequired = QStringLiteral("Name is required");
    const QString phoneRequired = QStringLiteral("Phone is required");
    const QString invalid = QStringLiteral("Enter valid Pakistani number");
    QTest::newRow("both empty") << ""
                                << "" << nameRequired << phoneRequired;
    QTest::newRow("only blanks") << "   "
                                 << " \t " << nameRequired << phoneRequired;
    QTest::newRow("landline") << "Ali"
                              << "042-35761234"
                              << "" << invalid;
    // One digit more than the 11 of a valid number such as 03123456789, so a check of the prefix
    // alone would let it through.
    QTest::newRow("twelve digits from 03") << "Ali"
                                           << "031234567890"
                                           << "" << invalid;
    QTest::newRow("letters") << "Ali"
                             << "call me"
                             << "" << invalid;
    QTest::newRow("sql text") << "Ali"
                              << "'; DROP TABLE members; --"
                              << "" << invalid;
    // A name of nothing but an emoji counts as a name; only the phone is missing.
    QTest::newRow("emoji name, no phone") << "💪"
                                          << ""
                                          << "" << phoneRequired;
}

void TstAddMemberScreen::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, nameError);
    QFETCH(QString, phoneError);

    AddMemberScreen *form = open();
    fill(form, name, phone);
    // A plan is chosen so that the text fields are the only reason left to refuse the save.
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    form->save();
    QCOMPARE(form->nameField()->errorText(), nameError);
    QCOMPARE(form->phoneField()->errorText(), phoneError);
    QCOMPARE(countOf(QStringLiteral("members")), 0);
    QVERIFY(m_results.isEmpty());
    // Errors of the fields are shown at the fields alone and not repeated in the message bar.
    QVERIFY(messages().isEmpty());
    // The first field in error has the focus.
    QVERIFY((nameError.isEmpty() ? form->phoneField() : form->nameField())->lineEdit()->hasFocus());

    // The messages stay while typing; the next press checks again.
    form->nameField()->setText(QStringLiteral("Ali"));
    // Unlike a text field with its own validator, which checks again on each edit, these errors
    // stay until the next save. In the rows where the name was fine, there is still no error here.
    QCOMPARE(form->nameField()->errorText(), nameError);
    // A blank within the number is accepted.
    form->phoneField()->setText(QStringLiteral("0312 3456789"));
    form->save();
    QVERIFY(!form->nameField()->hasError());
    QVERIFY(!form->phoneField()->hasError());
    QCOMPARE(countOf(QStringLiteral("members")), 1);
}

void TstAddMemberScreen::missingPlan_isRefusedWhilePlansExist()
{
    AddMemberScreen *form = open();
    fill(form, QStringLiteral("Ali"), QStringLiteral("03123456789"));
    // There is nothing to sum up before a plan is chosen. isVisibleTo() asks about the summary's
    // own state and does not depend on whether the form is on screen.
    QVERIFY(!form->summary()->isVisibleTo(form));
    form->save();
    QCOMPARE(messages(), QStringList{QStringLiteral("Please select a membership plan")});
    QCOMPARE(countOf(QStringLiteral("members")), 0);
    QVERIFY(form->saveButton()->isEnabled());
}

// With no plan on offer there is nothing to choose, so the save goes through with a fallback:
// Monthly, 2500, no joining fee, one month. From 5 March that runs to 5 April and books one
// payment.
void TstAddMemberScreen::noActivePlans_savesTheDefaults()
{
    // Has to run before open(), so that the form finds no active plan when it is built.
    db().exec(QStringLiteral("UPDATE plans SET is_active = 0"));
    AddMemberScreen *form = open();
    QVERIFY(form->planPicker()->isEmpty());
    fill(form, QStringLiteral("Ali"), QStringLiteral("03123456789"));
    form->welcomeSwitch()->setChecked(false);
    form->save();
    const Member added = MemberRepository().getAllMembers().first();
    QCOMPARE(added.plan, QStringLiteral("Monthly"));
    QCOMPARE(added.monthlyFee, 2500.0);
    QCOMPARE(added.joiningFee, 0.0);
    QCOMPARE(added.expiresOn, QStringLiteral("2025-04-05"));
    QCOMPARE(paymentsOf(*added.id).size(), 1);
}

void TstAddMemberScreen::textFields_storeWhatWasTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cnic");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("storedName");
    // Optional columns, because no value and an empty text are different results in the database.
    QTest::addColumn<std::optional<QString>>("storedCnic");
    QTest::addColumn<std::optional<QString>>("storedNotes");

    const QString longText(10'000, QLatin1Char('x'));
    // Quotes and SQL in the text would break or change a statement put together from strings, so
    // this row passes only if the values are stored as plain data.
    const QString quotes = QStringLiteral("O'Brien \"Bob\"; DROP TABLE members; --");
    QTest::newRow("blanks around are trimmed, blanks only are none")
        << "  Ali Raza  "
        << "   "
        << " \n "
        << "Ali Raza" << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("10,000 characters") << longText << longText << longText << longText
                                       << std::optional<QString>(longText) << std::optional<QString>(longText);
    QTest::newRow("Urdu") << "علی رضا"
                          << "۳۵۲۰۲"
                          << "گھٹنے کی چوٹ"
                          << "علی رضا" << std::optional<QString>("۳۵۲۰۲") << std::optional<QString>("گھٹنے کی چوٹ");
    QTest::newRow("emoji") << "💪 Hamza 🏋️"
                           << "🆔"
                           << "🔥🔥"
                           << "💪 Hamza 🏋️" << std::optional<QString>("🆔") << std::optional<QString>("🔥🔥");
    QTest::newRow("quotes and SQL") << quotes << quotes << "50% off' --" << quotes << std::optional<QString>(quotes)
                                    << std::optional<QString>("50% off' --");
    // Words in braces must be stored as typed and not replaced by anything.
    QTest::newRow("placeholders") << "{name} {roll_no}"
                                  << "{cnic}"
                                  << "{gym}"
                                  << "{name} {roll_no}" << std::optional<QString>("{cnic}")
                                  << std::optional<QString>("{gym}");
}

void TstAddMemberScreen::textFields_storeWhatWasTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, cnic);
    QFETCH(QString, notes);
    QFETCH(QString, storedName);
    QFETCH(std::optional<QString>, storedCnic);
    QFETCH(std::optional<QString>, storedNotes);

    AddMemberScreen *form = open();
    fill(form, name, QStringLiteral("03123456789"));
    form->cnicField()->setText(cnic);
    // Gets the same text as the CNIC field, so storedCnic is the expected value for both.
    form->emergencyField()->setText(cnic);
    form->notesField()->setPlainText(notes);
    form->welcomeSwitch()->setChecked(false);
    cardNamed(form, QStringLiteral("Yearly Premium"))->click();
    form->save();

    const QList<Member> members = MemberRepository().getAllMembers();
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.first().fullName, storedName);
    QCOMPARE(members.first().cnic, storedCnic);
    QCOMPARE(members.first().emergencyContact, storedCnic);
    QCOMPARE(members.first().notes, storedNotes);
    // The three default plans are still there and none was added by what was typed.
    QCOMPARE(countOf(QStringLiteral("plans")), 3);
}

// Amounts are given as the text shown, with the separator for thousands, and the last column is
// what the payments must add up to.
void TstAddMemberScreen::summary_showsWhatIsBooked_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("joiningShown");
    QTest::addColumn<QString>("monthlyLabel");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QString>("total");

    QTest::newRow("one month") << "Basic Monthly" << true << "Monthly Fee (1 mo.)"
                               << "Rs. 2,500"
                               << "Rs. 3,500";
    // The plan's fee covers its whole period: 6500 + 500 gives 7,000. Multiplying by the three
    // months would give 20,000.
    QTest::newRow("three months: P, not P x N") << "Quarterly Plan" << true << "Monthly Fee (3 mo.)"
                                                << "Rs. 6,500"
                                                << "Rs. 7,000";
    QTest::newRow("no joining fee") << "Yearly Premium" << false << "Monthly Fee (12 mo.)"
                                    << "Rs. 24,000"
                                    << "Rs. 24,000";
}

void TstAddMemberScreen::summary_showsWhatIsBooked()
{
    QFETCH(QString, plan);
    QFETCH(bool, joiningShown);
    QFETCH(QString, monthlyLabel);
    QFETCH(QString, monthly);
    QFETCH(QString, total);

    AddMemberScreen *form = open();
    cardNamed(form, plan)->click();
    CollectionSummary *summary = form->summary();
    QVERIFY(summary->isVisibleTo(form));
    QCOMPARE(summary->isJoiningShown(), joiningShown);
    QCOMPARE(summary->monthlyLabel(), monthlyLabel);
    QCOMPARE(summary->monthlyText(), monthly);
    QCOMPARE(summary->totalText(), total);

    // What the summary promises is what the save books.
    fill(form, QStringLiteral("Ali"), QStringLiteral("03123456789"));
    form->welcomeSwitch()->setChecked(false);
    form->save();
    // Adds up the payments dated today and compares them as formatted text. The member was the
    // only one registered, so the sum is that registration alone.
    const QList<Rows::value_type> sum = readMaps(
        db().exec(QStringLiteral("SELECT SUM(amount) AS total FROM payments WHERE payment_date = '2025-03-05'")));
    QCOMPARE(CurrencyFormatter::format(sum.first().value(QStringLiteral("total")).toDouble()), total);
}

// The start date moves the membership while the payment date stays at today, so each row states
// both in the booking text.
void TstAddMemberScreen::registration_methodAndDates_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("method"); // the tile clicked; empty: the preselected one
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("booking");

    QTest::newRow("today, cash preselected")
        << QDate(2025, 3, 5) << ""
        << "cash"
        << "Rs. 3,500 (Cash) is booked today, 05 Mar 2025. The membership runs from 05 Mar 2025 to 05 Apr 2025.";
    QTest::newRow("start in the past, EasyPaisa")
        << QDate(2025, 2, 20) << "easypaisa"
        << "easypaisa"
        << "Rs. 3,500 (EasyPaisa) is booked today, 05 Mar 2025. The membership runs from 20 Feb 2025 to 20 Mar 2025.";
    // The start lies after today: the money is booked in March for a membership that begins in
    // April.
    QTest::newRow("start next month, JazzCash")
        << QDate(2025, 4, 1) << "jazzcash"
        << "jazzcash"
        << "Rs. 3,500 (JazzCash) is booked today, 05 Mar 2025. The membership runs from 01 Apr 2025 to 01 May 2025.";
}

void TstAddMemberScreen::registration_methodAndDates()
{
    QFETCH(QDate, start);
    QFETCH(QString, method);
    QFETCH(QString, stored);
    QFETCH(QString, booking);

    AddMemberScreen *form = open();
    QVERIFY(form->methodTile(PaymentMethod::Cash)->isChecked());
    fill(form, QStringLiteral("Ali"), QStringLiteral("03123456789"));
    form->welcomeSwitch()->setChecked(false);
    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    if (!method.isEmpty()) {
        // The text must name a known method, because the optional is read without a check.
        ChoiceTile *tile = form->methodTile(*paymentMethodFromText(method));
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(tile->isChecked());
        // Choosing a tile has to release the preselected one, since one payment has one method.
        QVERIFY(!form->methodTile(PaymentMethod::Cash)->isChecked());
    }
    form->setStartDate(QDateTime(start, QTime(10, 0)));
    // Read after the start date was changed and before the save, so the text follows the form as
    // it is edited.
    QCOMPARE(form->summary()->bookingText(), booking);
    form->save();

    const Member added = MemberRepository().getAllMembers().first();
    QCOMPARE(added.joinDate, DateHelper::toIso(start));
    // Both payments, joining and monthly, carry the chosen method and today's date.
    for (const Payment &payment : paymentsOf(*added.id)) {
        QCOMPARE(payment.paymentDate, QStringLiteral("2025-03-05"));
        QCOMPARE(payment.paymentMethod, stored);
    }
}

// Changes the name, the plan and the start date of an expired member, then checks field by field
// what moved and what did not.
void TstAddMemberScreen::edit_changesDetailsOnly()
{
    const Member member = storedMember(QStringLiteral("expired"), QStringLiteral("2025-02-20"));
    // Set by SQL so that the edit has something to lose: a save that wrote defaults would put them
    // back to 0. They read back as alertDismissed and reminderSent.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, fee_reminded = 1 WHERE id = ?"),
              {*member.id});
    // Read again because the member returned above was made before the flags were set.
    const Member before = *MemberRepository().getMemberById(*member.id);
    const int paymentsBefore = countOf(QStringLiteral("payments"));

    AddMemberScreen *form = open(before);
    QVERIFY(form->isEditMode());
    QCOMPARE(form->titleBar()->title(), QStringLiteral("Edit Member"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Save Changes"));
    // An edit books nothing and welcomes nobody, so these two parts are not built at all. Code
    // shared by both modes has to expect null here.
    QCOMPARE(form->summary(), nullptr);
    QCOMPARE(form->welcomeSwitch(), nullptr);
    QCOMPARE(form->nameField()->text(), QStringLiteral("Kamran Akmal"));
    QCOMPARE(form->notesField()->toPlainText(), QStringLiteral("Knee injury"));
    QCOMPARE(form->planPicker()->selectedId(), cardNamed(form, QStringLiteral("Quarterly Plan"))->plan().id);
    QCOMPARE(form->startDate().date(), QDate(2025, 1, 10));

    form->nameField()->setText(QStringLiteral("Kamran A."));
    cardNamed(form, QStringLiteral("Yearly Premium"))->click();
    form->setStartDate(QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
    // Saves through the keyboard shortcut, with no click on the button.
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);

    const Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.fullName, QStringLiteral("Kamran A."));
    QCOMPARE(after.plan, QStringLiteral("Yearly Premium"));
    // Fee and joining fee are taken from the new plan: 6500 becomes 24000 and 500 becomes 0.
    QCOMPARE(after.monthlyFee, 24000.0);
    QCOMPARE(after.joiningFee, 0.0);
    QCOMPARE(after.joinDate, QStringLiteral("2025-02-01"));
    // The expiry stays at 20 February 2025, although a yearly plan from 1 February would run into
    // 2026. Changing the plan on this form does not extend a membership.
    QCOMPARE(after.expiresOn, before.expiresOn);
    QCOMPARE(after.status, before.status);
    QCOMPARE(after.alertDismissed, 1);
    QCOMPARE(after.reminderSent, 1);
    QCOMPARE(after.rollNo, before.rollNo);
    QCOMPARE(after.uuid, before.uuid);
    QCOMPARE(after.createdAt, before.createdAt);
    QCOMPARE(countOf(QStringLiteral("payments")), paymentsBefore);
    QCOMPARE(m_results, QVariantList{true});
    QCOMPARE(messages(), QStringList{QStringLiteral("\u2705 Member details updated!")});
    QVERIFY(env().urlOpener().asked.isEmpty());
}

void TstAddMemberScreen::edit_clearsEmptiedFieldsAndRemovedPhoto()
{
    const Member member = storedMember(QStringLiteral("active"), QStringLiteral("2025-04-01"));
    AddMemberScreen *form = open(member);
    QCOMPARE(form->photoPath(), std::optional<QString>(QStringLiteral("/photos/kamran.jpg")));
    // Blanks alone count as emptied, so this is stored as no value, just like the notes cleared
    // below.
    form->cnicField()->setText(QStringLiteral("  "));
    form->notesField()->clear();
    form->pickPhoto();
    QVERIFY(form->photoSheet() != nullptr);
    auto *sheet = form->photoSheet()->findChild<PhotoSheet *>();
    // The sheet offers Remove because this member has a photo; photoSheet() checks that it is
    // absent without one.
    QVERIFY(sheet->button(PhotoSheet::Remove) != nullptr);
    sheet->button(PhotoSheet::Remove)->click();
    // The form drops the photo at once, but the database keeps it until the save.
    QCOMPARE(form->photoPath(), std::nullopt);
    form->save();

    const Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.cnic, std::nullopt);
    QCOMPARE(after.notes, std::nullopt);
    QCOMPARE(after.photoPath, std::nullopt);
    // The plan and its fee were not touched, and clearing other fields must not reset them.
    QCOMPARE(after.plan, QStringLiteral("Quarterly Plan"));
    QCOMPARE(after.monthlyFee, 6500.0);
}

void TstAddMemberScreen::edit_planNoLongerOffered_needsAChoice()
{
    Member member = storedMember(QStringLiteral("active"), QStringLiteral("2025-04-01"));
    // A name that no offered plan has, as when a plan was withdrawn after the member joined.
    member.plan = QStringLiteral("Summer Special");
    member.monthlyFee = 1800;
    MemberRepository().updateMember(member);

    AddMemberScreen *form = open(*MemberRepository().getMemberById(*member.id));
    // Nothing is preselected, so the form does not quietly move the member to some other plan.
    QCOMPARE(form->planPicker()->selectedId(), std::nullopt);
    form->save();
    QCOMPARE(messages(), QStringList{QStringLiteral("Please select a membership plan")});
    // The refused save left the stored plan as it was.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->plan, QStringLiteral("Summer Special"));

    cardNamed(form, QStringLiteral("Basic Monthly"))->click();
    form->save();
    const Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.plan, QStringLiteral("Basic Monthly"));
    QCOMPARE(after.monthlyFee, 2500.0);
    QCOMPARE(after.joiningFee, 1000.0);
    // Choosing a new plan takes over its fees but again leaves the expiry alone.
    QCOMPARE(after.expiresOn, QStringLiteral("2025-04-01"));
}

void TstAddMemberScreen::photoSheet_data()
{
    // A value of PhotoSheet::Choice, or 0 for closing the sheet without choosing.
    QTest::addColumn<int>("choice");
    QTest::addColumn<std::optional<QString>>("picked");
    QTest::addColumn<bool>("pickerFails");
    QTest::addColumn<std::optional<QString>>("photo");

    const auto path = std::optional<QString>(QStringLiteral("/home/gym/Pictures/ali (1).jpg"));
    QTest::newRow("camera") << int(PhotoSheet::Camera) << path << false << path;
    QTest::newRow("gallery") << int(PhotoSheet::Gallery) << path << false << path;
    QTest::newRow("picker cancelled") << int(PhotoSheet::Gallery) << std::optional<QString>() << false
                                      << std::optional<QString>();
    // The picker has an image ready but fails, and the failure must win: the form ends up without
    // a photo.
    QTest::newRow("no camera") << int(PhotoSheet::Camera) << path << true << std::optional<QString>();
    QTest::newRow("sheet dismissed") << 0 << path << false << std::optional<QString>();
}

void TstAddMemberScreen::photoSheet()
{
    QFETCH(int, choice);
    QFETCH(std::optional<QString>, picked);
    QFETCH(bool, pickerFails);
    QFETCH(std::optional<QString>, photo);

    // Set up before the form opens, so the picker is ready for whatever the sheet asks of it.
    env().imagePicker().nextImage = picked;
    if (pickerFails)
        env().imagePicker().failWith = QStringLiteral("No camera found");
    AddMemberScreen *form = open();
    QTest::keyClick(form->photoButton(), Qt::Key_Space);
    // A QPointer turns null when the sheet is deleted, which lets the test wait below for the
    // sheet to be gone without touching a dead object.
    QPointer<BottomSheet> sheet = form->photoSheet();
    QVERIFY(sheet);
    auto *content = sheet->findChild<PhotoSheet *>();
    // A new member has no photo yet, so there is nothing to remove.
    QCOMPARE(content->button(PhotoSheet::Remove), nullptr);
    if (choice == 0)
        QTest::keyClick(sheet, Qt::Key_Escape);
    else
        content->button(static_cast<PhotoSheet::Choice>(choice))->click();
    // Closing takes some turns of the event loop, so this waits for it.
    QTRY_VERIFY(!sheet);

    QCOMPARE(form->photoPath(), photo);
    QCOMPARE(form->photoButton()->photoPath(), photo.value_or(QString()));
    // The picker is asked once for the chosen source, even when it then fails, and not at all when
    // the sheet was dismissed.
    const QList<ImagePicker::Source> expected =
        choice == 0 ? QList<ImagePicker::Source>{}
                    : QList<ImagePicker::Source>{choice == PhotoSheet::Camera ? ImagePicker::Source::Camera
                                                                              : ImagePicker::Source::Gallery};
    QCOMPARE(env().imagePicker().asked, expected);
    // Neither a cancelled nor a failing picker puts up a message on this screen.
    QVERIFY(messages().isEmpty());
}

void TstAddMemberScreen::startDate_pickedOrKept()
{
    AddMemberScreen *form = open();
    QCOMPARE(form->startDateField()->displayText(), QStringLiteral("05 Mar 2025"));
    // Opens the picker, selects a date and closes it either way. A failed check in here leaves
    // only the lambda: the test is marked as failed, but the caller goes on.
    const auto pick = [&](const QDate &date, bool accept) {
        QTest::mouseClick(form->startDateField(), Qt::LeftButton);
        auto *picker = window()->findChild<DatePickerDialog *>(QStringLiteral("startDatePicker"));
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->calendar()->firstDate(), QDate(2020, 1, 1));
        QCOMPARE(picker->calendar()->lastDate(), QDate(2030, 1, 1));
        QVERIFY(picker->setSelectedDate(date));
        if (accept)
            picker->accept();
        else
            picker->reject();
        // Waits until the dialog is gone, because the next call looks it up by the same name and
        // could find the old one.
        QTRY_VERIFY(window()->findChild<DatePickerDialog *>(QStringLiteral("startDatePicker")) == nullptr);
    };
    pick(QDate(2025, 2, 14), true);
    QCOMPARE(form->startDate().date(), QDate(2025, 2, 14));
    QCOMPARE(form->startDateField()->displayText(), QStringLiteral("14 Feb 2025"));
    // Rejecting drops the date selected in the dialog, so 14 February from the first pick stays.
    pick(QDate(2021, 6, 1), false);
    QCOMPARE(form->startDate().date(), QDate(2025, 2, 14));
}

// Walks through the cards by keyboard. Arrows move the focus only; Space and Return choose the
// focused card.
void TstAddMemberScreen::planCards_keyboard()
{
    AddMemberScreen *form = open();
    const QList<PlanCard *> cards = form->planPicker()->cards();
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards.at(0)->plan().name, QStringLiteral("Basic Monthly")); // cheapest first
    cards.at(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards.at(0), Qt::Key_Down);
    QVERIFY(cards.at(1)->hasFocus());
    // Moving to the second card has chosen nothing.
    QCOMPARE(form->planPicker()->selectedId(), std::nullopt);
    QTest::keyClick(cards.at(1), Qt::Key_Space);
    QCOMPARE(form->planPicker()->selectedId(), cards.at(1)->plan().id);
    QCOMPARE(form->planName(), QStringLiteral("Quarterly Plan"));
    QCOMPARE(form->durationMonths(), 3);
    // Right moves on just as Down does, from the second card to the third, and a further press
    // stays there without wrapping round.
    QTest::keyClick(cards.at(1), Qt::Key_Right);
    QTest::keyClick(cards.at(2), Qt::Key_Right); // the last stays
    QVERIFY(cards.at(2)->hasFocus());
    QTest::keyClick(cards.at(2), Qt::Key_Return);
    QCOMPARE(form->planName(), QStringLiteral("Yearly Premium"));
    QVERIFY(!cards.at(1)->isChecked());
    QTest::keyClick(cards.at(2), Qt::Key_Up);
    QVERIFY(cards.at(1)->hasFocus());
    // Going back to the second card leaves the third one chosen.
    QCOMPARE(form->planName(), QStringLiteral("Yearly Premium"));
}

void TstAddMemberScreen::tabOrder_followsTheForm()
{
    AddMemberScreen *form = open();
    // The name field takes the focus by itself once the form is open. The walk starts from there,
    // so this waits for it first.
    QTRY_VERIFY(form->nameField()->lineEdit()->hasFocus());
    // The cards are one stop, as a group of choices is; the arrows move inside.
    QList<QWidget *> expected{form->phoneField()->lineEdit(), form->cnicField()->lineEdit(),
                              form->emergencyField()->lineEdit(), form->planPicker()->cards().first()};
    // Then the payment method tiles, each a stop as on the collect-fee sheets.
    for (const PaymentMethodInfo &choice : kPaymentMethods)
        expected << form->methodTile(choice.method);
    // Adding a control to the form means adding it to this list at the place where Tab should
    // reach it.
    expected << form->startDateField() << form->notesField() << form->welcomeSwitch() << form->saveButton();
    for (QWidget *next : expected) {
        // Sent to whatever has the focus now, so one wrong stop makes the comparison fail right
        // there and not further on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Backwards from the name field, the photo button is the stop before it, although the form
    // opens past it.
    form->nameField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->photoButton());

    // Once a card is chosen with the mouse, it is the stop.
    PlanCard *chosen = form->planPicker()->cards().at(2);
    // With nothing chosen, Tab entered the cards at the first one. With the third one chosen, it
    // must enter there instead.
    QTest::mouseClick(chosen, Qt::LeftButton);
    // Puts the focus on the field just before the cards, so a single Tab shows where the group is
    // entered.
    form->emergencyField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chosen);
    QCOMPARE(chosen->selection(), 1.0);
}

// The class is declared in this .cpp, so its moc file is included after main() is defined.
QTEST_MAIN(TstAddMemberScreen)
#include "tst_add_member_screen.moc"
