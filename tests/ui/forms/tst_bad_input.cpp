// Hostile text typed into the fields of the forms that write members' data:
// each (form, field, input) is refused with a word beside the field, or
// stored as typed (less the blanks around it), and the database is whole
// afterwards with no half-written rows.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "attendance/attendance_screen.h"
#include "attendance/member_attendance_model.h"
#include "attendance/roll_number_field.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "expenses/add_expense_dialog.h"
#include "expenses/expense_manager_screen.h"
#include "expenses/expense_repository.h"
#include "fees/advanced_filter_dialog.h"
#include "fees/fee_collection_screen.h"
#include "kit/bottom_sheet.h"
#include "kit/busy_button.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/toggle_switch.h"
#include "members/add_member_screen.h"
#include "members/collect_fee_form.h"
#include "members/collect_fee_sheet.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/member_list_model.h"
#include "members/member_repository.h"
#include "members/members_screen.h"
#include "members/plan_card.h"
#include "members/plan_picker.h"
#include "members/quick_collect_sheet.h"
#include "packages/package_form_sheet.h"
#include "packages/plan_repository.h"
#include "settings/gym_profile_settings_screen.h"
#include "settings/retention_settings_screen.h"
#include "settings/template_card.h"
#include "settings/whatsapp_templates_settings_screen.h"
#include "shell/page_stack.h"
#include "support/seed.h"
#include "support/widget_fixture.h"

namespace {

// The hostile texts typed into every field.
QList<std::pair<const char *, QString>> badInputs()
{
    // The first half labels the test row, as some texts are blank or far too long to print.
    // "1e309" is beyond the largest double (about 1.8e308), and February has no 30th day. The NUL
    // is joined on as a QChar, so the string goes on after it and a cut at the NUL shows up as a
    // lost "Khan".
    return {
        {"empty", QString()},
        {"blanks", QStringLiteral("   ")},
        {"10,000 characters", QString(10000, u'x')},
        {"urdu", QStringLiteral("علی رضا")},
        {"emoji", QStringLiteral("💪🏋️‍♂️")},
        {"lone quote", QStringLiteral("'")},
        {"sql", QStringLiteral("'; DROP TABLE members; --")},
        {"NUL", QStringLiteral("Ali") + QChar(u'\0') + QStringLiteral("Khan")},
        {"minus zero", QStringLiteral("-0")},
        {"1e309", QStringLiteral("1e309")},
        {"NaN", QStringLiteral("NaN")},
        {"2,500", QStringLiteral("2,500")},
        {"impossible date", QStringLiteral("2025-02-30")},
    };
}

// What a data row expects. Refused means an error and nothing changed; Stored means the value
// beside it can be read back afterwards.
enum class Outcome { Refused, Stored };

// What a field does with a text: refused, or stored as this value.
using Rule = std::function<std::pair<Outcome, QVariant>(const QString &input)>;

// Three blanks become the empty string, and still count as stored.
Rule storedTrimmed()
{
    return [](const QString &input) {
        return std::pair{Outcome::Stored, QVariant(input.trimmed())};
    };
}

// Refused when nothing but blanks was typed.
Rule requiredTrimmed()
{
    // The value is filled in for a refused text too, but the tests do not read it in that case.
    return [](const QString &input) {
        return std::pair{input.trimmed().isEmpty() ? Outcome::Refused : Outcome::Stored, QVariant(input.trimmed())};
    };
}

// Of the hostile texts only "2,500" is an amount people type.
Rule amountOnly()
{
    // "2,500" is stored as 2500.0, the comma being a thousands separator. "-0", "1e309" and "NaN"
    // are refused although a plain number parser may accept them. Both returns spell out QVariant
    // so that the lambda has a single return type.
    return [](const QString &input) {
        if (input == u"2,500")
            return std::pair{Outcome::Stored, QVariant(2500.0)};
        return std::pair{Outcome::Refused, QVariant()};
    };
}

// A fee may be 0: "-0" is 0 (never a negative zero), and an empty joining fee is none.
Rule feeOnly(bool emptyIsZero)
{
    // "-0" has to be caught before amountOnly(), which would refuse it. With emptyIsZero false,
    // blank text goes on to amountOnly() and is refused; with it true, "" and "   " both expect
    // 0.0.
    return [emptyIsZero](const QString &input) {
        if (input == u"-0" || (emptyIsZero && input.trimmed().isEmpty()))
            return std::pair{Outcome::Stored, QVariant(0.0)};
        return amountOnly()(input);
    };
}

// Crosses every field with every hostile text and works out the expectation here, so the test
// functions just compare. Five fields and 13 texts give 65 rows, named like "phone, urdu". The
// values streamed into a row must follow the order of the columns added above them.
void addRows(const QList<std::pair<QString, Rule>> &fields)
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QVariant>("stored");
    for (const auto &[field, rule] : fields) {
        for (const auto &[name, input] : badInputs()) {
            const auto [outcome, stored] = rule(input);
            QTest::addRow("%s, %s", qPrintable(field), name) << field << input << outcome << stored;
        }
    }
}

// Types the text into the field as a paste would, through its own rules.
void typeInto(QLineEdit *edit, const QString &input)
{
    // The old text is removed first, so the input replaces a prefilled value instead of joining
    // it, and an empty input leaves the field blank. insert() drops a result that the field's
    // validator rejects, while setText() would keep it.
    edit->setFocus();
    edit->selectAll();
    edit->del();
    edit->insert(input);
}

// SQLite answers with the single row "ok" when it finds nothing wrong and with descriptions of the
// problems otherwise. No answer at all gives a null string, which fails the comparison with "ok"
// too.
QString integrityCheck()
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("PRAGMA integrity_check"));
    return query.next() ? query.value(0).toString() : QString();
}

// The text stored under a settings key, none when the row is absent.
QVariant storedSetting(const QString &key)
{
    QSqlQuery query =
        DatabaseHelper::instance().exec(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    // An absent row gives an invalid QVariant. A caller that turns the result into a string can no
    // longer tell it from a row holding empty text.
    return query.next() ? query.value(0) : QVariant();
}

// The tests lean on these values: the expiry of 2025-03-01 is what a refused form must leave
// alone, and the searches count on the name. The stored member is returned because its id is
// needed to read it again.
Member addMember()
{
    return Seed::member()
        .named(QStringLiteral("Sana Malik"))
        .phone(QStringLiteral("0312 3456789"))
        .plan(QStringLiteral("Basic Monthly"))
        .fee(3000.0)
        .joined(QStringLiteral("2024-09-01"))
        .expires(QStringLiteral("2025-03-01"))
        .add();
}

// The table name is joined into the statement because SQL cannot bind identifiers, so pass
// literals and not input. -1 matches none of the expected counts, so a failed query fails the
// test.
int countOf(const char *table)
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// Makes Outcome known to the meta-type system, through which addColumn() and QFETCH carry it. The
// macro has to stand outside any namespace, so it cannot move up beside the enum.
Q_DECLARE_METATYPE(Outcome)

class TestBadInput final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    // Runs before each data row, not just before each test function, so every input meets a new
    // fixture and the rows left by one input cannot affect the next.
    void init()
    {
        m_ui = std::make_unique<WidgetFixture>();
        DatabaseHelper::instance().database();
        QVERIFY(m_ui->openWindow({1280, 900}));
        m_stack = m_ui->add(new PageStack);
        // An empty page at the bottom for the tests that push their form. Those that show a whole
        // screen replace it with setRoot().
        m_stack->setRoot(new QWidget);
    }
    // The sheet goes before the fixture that holds its parent window. If it has already deleted
    // itself the QPointer is null and the delete does nothing; if a test failed halfway, this
    // removes the dialog left open.
    void cleanup()
    {
        delete m_sheet;
        m_stack = nullptr;
        m_ui.reset();
    }

    // Qt Test pairs the slots by name: memberForm_data() fills the table and memberForm() then
    // runs once for each of its rows. The same goes for the pairs below.
    void memberForm_data();
    void memberForm();
    void collectSheet_data();
    void collectSheet();
    void packageForm_data();
    void packageForm();
    void expenseDialog_data();
    void expenseDialog();
    void gymProfile_data();
    void gymProfile();
    void expirySheet_data();
    void expirySheet();
    void templates_data();
    void templates();
    void retention_data();
    void retention();
    void rollField_data();
    void rollField();
    void filterDialog_data();
    void filterDialog();
    void searchFields_data();
    void searchFields();

private:
    std::unique_ptr<WidgetFixture> m_ui;
    // Not owned here: it was handed to the fixture, so cleanup() just forgets it.
    PageStack *m_stack = nullptr;
    // A QPointer because some sheets destroy themselves once saved. The tests wait for it to turn
    // null as the sign that the sheet has closed.
    QPointer<QDialog> m_sheet;
};

void TestBadInput::memberForm_data()
{
    // A phone must be a Pakistani number: none of these is one.
    const Rule refused = [](const QString &) {
        return std::pair{Outcome::Refused, QVariant()};
    };
    // Blanks only: no value at all.
    const Rule optional = [](const QString &input) {
        // The invalid QVariant for blank text matches what memberForm() makes of an optional
        // without a value, so "   " must end up as no value and not as empty text.
        const QString trimmed = input.trimmed();
        return std::pair{Outcome::Stored, trimmed.isEmpty() ? QVariant() : QVariant(trimmed)};
    };
    addRows({{"name", requiredTrimmed()},
             {"phone", refused},
             {"cnic", optional},
             {"emergency", optional},
             {"notes", optional}});
}

// A registration is the member with its payments, all or nothing.
void TestBadInput::memberForm()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    auto *form = new AddMemberScreen;
    m_stack->push(form);
    // Name and phone are valid to begin with, so a refusal can come from nothing but the text
    // typed further down.
    form->nameField()->setText(QStringLiteral("Ali Raza"));
    form->phoneField()->setText(QStringLiteral("03123456789"));
    form->welcomeSwitch()->setChecked(false);
    // The plan is picked by its name, not by its place among the cards. It brings the joining fee
    // and the first month that are counted as two payments below.
    for (PlanCard *card : form->planPicker()->cards()) {
        if (card->plan().name == u"Basic Monthly")
            card->click();
    }
    // The notes are a multi-line editor, which typeInto() cannot take as it works on a QLineEdit.
    if (field == u"notes") {
        form->notesField()->clear();
        form->notesField()->insertPlainText(input);
    } else {
        LabeledTextField *typed = field == u"name"    ? form->nameField()
                                  : field == u"phone" ? form->phoneField()
                                  : field == u"cnic"  ? form->cnicField()
                                                      : form->emergencyField();
        typeInto(typed->lineEdit(), input);
    }
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    const QList<Member> members = MemberRepository().getAllMembers();
    if (outcome == Outcome::Refused) {
        // Name and phone are the two fields whose rules can refuse, so these two cases are enough.
        LabeledTextField *refusing = field == u"name" ? form->nameField() : form->phoneField();
        QVERIFY2(refusing->hasError(), "a refused field says why");
        QCOMPARE(members.size(), 0);
        // Checked next to the members, as payments without their member would be half a
        // registration.
        QCOMPARE(countOf("payments"), 0);
    } else {
        QCOMPARE(members.size(), 1);
        const Member &member = members.first();
        // Joining fee and first month.
        QCOMPARE(countOf("payments"), 2);
        // Turns an optional without a value into an invalid QVariant, the form in which the data
        // table expects it.
        const auto value = [](const std::optional<QString> &text) {
            return text ? QVariant(*text) : QVariant();
        };
        const QVariant actual = field == u"name"        ? QVariant(member.fullName)
                                : field == u"cnic"      ? value(member.cnic)
                                : field == u"emergency" ? value(member.emergencyContact)
                                                        : value(member.notes);
        QCOMPARE(actual, stored);
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::collectSheet_data()
{
    // The first word of the field name chooses the sheet and the last one the field, and
    // collectSheet() takes the name apart in this way. A new entry has to keep to the pattern.
    addRows({{"quick amount", amountOnly()},
             {"quick notes", storedTrimmed()},
             {"profile amount", amountOnly()},
             {"profile notes", storedTrimmed()}});
}

// A payment is the row with its renewal, all or nothing.
void TestBadInput::collectSheet()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    const Member member = addMember();
    CollectFeeForm *form = nullptr;
    // Both sheets hold the same kind of form, so past this point the test need not know which one
    // it is driving.
    if (field.startsWith(u"quick")) {
        auto *sheet = new QuickCollectSheet(member, m_ui->window());
        form = sheet->form();
        m_sheet = sheet;
    } else {
        auto *sheet = new CollectFeeSheet(member, m_ui->window());
        form = sheet->form();
        m_sheet = sheet;
    }
    m_sheet->open();
    QVERIFY(WidgetFixture::show(m_sheet));
    // A widget gets the keyboard focus only in the active window, and typeInto() starts by setting
    // the focus.
    QApplication::setActiveWindow(m_sheet);
    // A good amount to start from, so that the notes rows can be saved. The amount rows type over
    // it.
    form->amountField()->setText(QStringLiteral("3000"));
    const bool amount = field.endsWith(u"amount");
    typeInto((amount ? form->amountField() : form->notesField())->lineEdit(), input);
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);

    // Read straight after the click, before waiting for the sheet to go: the payment has to be
    // written by the time the click returns.
    QSqlQuery payments = DatabaseHelper::instance().exec(QStringLiteral("SELECT amount, notes FROM payments"));
    const QString expiry = MemberRepository().getMemberById(*member.id)->expiresOn;
    if (outcome == Outcome::Refused) {
        QVERIFY(m_sheet && m_sheet->isVisible());
        QVERIFY2(form->amountField()->hasError(), "a refused field says why");
        QVERIFY(!payments.next());
        // The expiry is unchanged, so the membership was not renewed without a payment.
        QCOMPARE(expiry, QStringLiteral("2025-03-01"));
    } else {
        QTRY_VERIFY(!m_sheet);
        QVERIFY(payments.next());
        // Column 0 is the amount and column 1 the notes. For "2,500" typed as the amount the row
        // must hold 2500.0.
        QCOMPARE(payments.value(amount ? 0 : 1), amount ? QVariant(stored.toDouble()) : stored);
        // A second row would mean that one click was booked twice.
        QVERIFY(!payments.next());
        // Dates in ISO form sort as text in the order of time, so comparing the strings is enough.
        QVERIFY(expiry > QStringLiteral("2025-03-01"));
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::packageForm_data()
{
    // An empty fee is refused while an empty joining fee counts as 0, which is the flag passed to
    // feeOnly().
    addRows({{"name", requiredTrimmed()},
             {"description", storedTrimmed()},
             {"fee", feeOnly(false)},
             {"joining fee", feeOnly(true)}});
}

void TestBadInput::packageForm()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    // The table is not assumed to be empty, so the test looks at the difference from this count.
    const int before = countOf("plans");
    m_sheet = PackageFormSheet::open(m_ui->window(), std::nullopt, [] {});
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet));
    // open() returns the dialog around the form, so the form itself is looked up among its
    // children.
    auto *form = m_sheet->findChild<PackageFormSheet *>();
    QVERIFY(form);
    // Just the name is given. The other fields keep what the form opens with, which has to be
    // enough for saving.
    form->nameField()->setText(QStringLiteral("Gold"));
    LabeledTextField *typed = field == u"name"          ? form->nameField()
                              : field == u"description" ? form->descriptionField()
                              : field == u"fee"         ? form->feeField()
                                                        : form->joiningFeeField();
    typeInto(typed->lineEdit(), input);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    if (outcome == Outcome::Refused) {
        QVERIFY(m_sheet && m_sheet->isVisible());
        QVERIFY2(typed->hasError(), "a refused field says why");
        QCOMPARE(countOf("plans"), before);
    } else {
        QCOMPARE(countOf("plans"), before + 1);
        const QString name = field == u"name" ? stored.toString() : QStringLiteral("Gold");
        // Found by the trimmed name, so a plan saved with other text than expected is not found
        // and the test fails here.
        const std::optional<Plan> plan = PlanRepository().findByName(name);
        QVERIFY(plan);
        if (field == u"description")
            QCOMPARE(plan->description, stored.toString());
        // Chosen for every field but compared just for the two fees, so for a name or description
        // the price picked here goes unused.
        const double fee = field == u"joining fee" ? plan->joiningFee : plan->price;
        if (field == u"fee" || field == u"joining fee") {
            QCOMPARE(fee, stored.toDouble());
            // -0.0 equals 0.0 in the comparison above, so the sign has to be looked at separately.
            QVERIFY2(!std::signbit(fee), "no negative zero");
        }
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::expenseDialog_data()
{
    // Emptiness is judged on the text as typed: blanks are a title (stored empty).
    const Rule title = [](const QString &input) {
        // The two tests differ on purpose: "" is refused, while "   " is not empty as typed and is
        // expected as a stored empty title.
        return std::pair{input.isEmpty() ? Outcome::Refused : Outcome::Stored, QVariant(input.trimmed())};
    };
    addRows({{"title", title}, {"amount", amountOnly()}, {"notes", storedTrimmed()}});
}

void TestBadInput::expenseDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    auto *screen = new ExpenseManagerScreen(false);
    m_stack->push(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen->window()));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    // Watches the dialog, which destroys itself after recording. A plain pointer would dangle by
    // the time it is checked.
    QPointer<AddExpenseDialog> dialog(screen->addDialog());
    QVERIFY(dialog != nullptr && QTest::qWaitForWindowExposed(dialog));

    // A valid title and amount, so that the field under test alone decides whether the expense is
    // recorded.
    dialog->titleField()->setText(QStringLiteral("Fuel"));
    dialog->amountField()->setText(QStringLiteral("500"));
    LabeledTextField *typed = field == u"title"    ? dialog->titleField()
                              : field == u"amount" ? dialog->amountField()
                                                   : dialog->notesField();
    typeInto(typed->lineEdit(), input);
    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);

    const QList<Expense> rows = ExpenseRepository().getAllExpenses();
    if (outcome == Outcome::Refused) {
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QVERIFY2(typed->hasError(), "a refused field says why");
        QCOMPARE(rows.size(), 0);
    } else {
        // Waits for the dialog to be destroyed, which happens some time after the click.
        QTRY_VERIFY(dialog == nullptr);
        QCOMPARE(rows.size(), 1);
        const Expense &row = rows.first();
        if (field == u"title")
            QCOMPARE(row.title, stored.toString());
        else if (field == u"amount")
            QCOMPARE(row.amount, stored.toDouble());
        else
            QCOMPARE(row.notes, stored.toString());
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::gymProfile_data()
{
    // The profile is the gym's own words: saved as typed, only trimmed.
    addRows({{"name", storedTrimmed()},
             {"address", storedTrimmed()},
             {"phone", storedTrimmed()},
             {"whatsapp", storedTrimmed()}});
}

void TestBadInput::gymProfile()
{
    // The outcome is not fetched, since the rules for this page store every text.
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QVariant, stored);

    auto *page = new GymProfileSettingsScreen(true);
    m_stack->push(page);
    LabeledTextField *typed = field == u"name"      ? page->nameField()
                              : field == u"address" ? page->addressField()
                              : field == u"phone"   ? page->phoneField()
                                                    : page->whatsappField();
    typeInto(typed->lineEdit(), input);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    // Must pair up with the fields chosen above, in the same order. A wrong pair would read a
    // setting that the text was not typed into.
    const Settings::Text &setting = field == u"name"      ? Settings::gymName
                                    : field == u"address" ? Settings::gymAddress
                                    : field == u"phone"   ? Settings::gymPhone
                                                          : Settings::ownerWhatsapp;
    QCOMPARE(setting.read(), stored.toString());
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::expirySheet_data()
{
    addRows({{"reason", requiredTrimmed()}});
}

// The new expiry and its audit row, all or nothing.
void TestBadInput::expirySheet()
{
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    const Member member = addMember();
    auto *sheet = new AdjustExpirySheet(member, m_ui->window());
    m_sheet = sheet;
    sheet->open();
    QVERIFY(WidgetFixture::show(sheet));
    QApplication::setActiveWindow(sheet);
    // Moves the expiry from 1 March to 8 March before the reason is judged. A refused row
    // therefore has a change waiting, and an expiry still at 1 March shows that it was held back.
    sheet->adjustDays(7);
    sheet->reasonEdit()->setFocus();
    sheet->reasonEdit()->insertPlainText(input);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    // The audit row of an adjustment is kept in the payments table, with the reason in its notes.
    QSqlQuery audit = DatabaseHelper::instance().exec(QStringLiteral("SELECT notes FROM payments"));
    const QString expiry = MemberRepository().getMemberById(*member.id)->expiresOn;
    if (outcome == Outcome::Refused) {
        QVERIFY(m_sheet && m_sheet->isVisible());
        QVERIFY(!audit.next());
        QCOMPARE(expiry, QStringLiteral("2025-03-01"));
    } else {
        QTRY_VERIFY(!m_sheet);
        QCOMPARE(expiry, QStringLiteral("2025-03-08"));
        QVERIFY(audit.next());
        // Just the end of the note is compared, so the wording in front of the reason may change.
        // For "NaN" the note has to end in "Reason: NaN".
        QVERIFY2(audit.value(0).toString().endsWith(QStringLiteral("Reason: ") + stored.toString()),
                 "the reason kept as typed");
        QVERIFY(!audit.next());
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::templates_data()
{
    QList<std::pair<QString, Rule>> fields;
    // The number in the name is the index of the card, which templates() reads back from it.
    for (int i = 0; i < WhatsAppTemplatesSettingsScreen::kTemplateCount; ++i)
        fields.append({QStringLiteral("template %1").arg(i), storedTrimmed()});
    addRows(fields);
}

// Nothing is checked: an emptied template is stored empty and the built-in text stands for it.
void TestBadInput::templates()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QVariant, stored);

    // Takes what follows the first space: "template 3" gives 3.
    const int index = field.section(u' ', 1).toInt();
    // The order has to be that of the cards on the page, since the same index is used for both.
    // at() throws if kTemplateCount grows past the five keys listed here, so a new template needs
    // its key added.
    const std::array keys{Settings::welcomeTemplate.name(), Settings::feeReminderTemplate.name(),
                          Settings::receiptTemplate.name(), Settings::expiryWarningTemplate.name(),
                          Settings::motivationTemplate.name()};
    auto *page = new WhatsAppTemplatesSettingsScreen(true);
    m_stack->push(page);
    QPlainTextEdit *editor = page->card(index)->editor();
    // The editor may open with text in it, which would otherwise be stored together with the
    // input.
    editor->clear();
    editor->setFocus();
    editor->insertPlainText(input);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    // An absent row reads as empty here as well, so for blank input the test does not tell a
    // stored empty text from no row.
    QCOMPARE(storedSetting(keys.at(std::size_t(index))).toString(), stored.toString());
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::retention_data()
{
    // Text that is not a whole number stores the fallback (shown back in
    // the field); "-0" is the number 0.
    const Rule grace = [](const QString &input) {
        // "-0" expects 0 and every other text 20. That includes "2,500", which does not pass for a
        // whole number here though the amount fields accept it.
        return std::pair{Outcome::Stored, QVariant(input == u"-0" ? 0 : 20)};
    };
    const Rule interval = [](const QString &input) {
        // The number 0 is refused as an interval, though it is accepted as a grace period. Other
        // texts fall back to 3.
        return input == u"-0" ? std::pair{Outcome::Refused, QVariant()} : std::pair{Outcome::Stored, QVariant(3)};
    };
    addRows({{"grace", grace}, {"interval", interval}});
}

void TestBadInput::retention()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    // 9 is none of the values the rules expect (0, 3 and 20), so the checks can tell a setting
    // that was written from one left alone.
    Settings::deactivateThresholdDays.write(9);
    Settings::motivationReminderIntervalDays.write(9);
    auto *page = new RetentionSettingsScreen(true);
    m_stack->push(page);
    LabeledTextField *typed = field == u"grace" ? page->graceField() : page->intervalField();
    typeInto(typed->lineEdit(), input);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);

    const Settings::Number &setting =
        field == u"grace" ? Settings::deactivateThresholdDays : Settings::motivationReminderIntervalDays;
    if (outcome == Outcome::Refused) {
        QVERIFY2(typed->hasError(), "a refused field says why");
        QCOMPARE(setting.read(), 9);
    } else {
        QCOMPARE(setting.read(), stored.toInt());
        // The field must show the number that was stored in place of what was typed: "NaN" typed
        // as the grace period turns into "20".
        QCOMPARE(typed->text(), stored.toString());
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::rollField_data()
{
    // None of these is a roll number: never a visit, always a word why.
    const Rule refused = [](const QString &) {
        return std::pair{Outcome::Refused, QVariant()};
    };
    addRows({{"roll", refused}});
}

void TestBadInput::rollField()
{
    QFETCH(QString, input);

    // With an active member in the database, a text wrongly taken for her roll number would leave
    // a visit to be counted.
    addMember();
    auto *screen = new AttendanceScreen(m_stack);
    m_stack->setRoot(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    screen->rollField()->setFocus();
    screen->rollField()->insert(input);
    // Return submits the roll number, there being no button to click.
    QTest::keyClick(screen->rollField(), Qt::Key_Return);

    QCOMPARE(countOf("attendance"), 0);
    // For blank input just the missing visit is checked. Whether a message appears is left open.
    if (!input.trimmed().isEmpty()) {
        MessageBar *bar = MessageBar::forWindow(screen);
        QVERIFY(bar != nullptr && bar->isShowing());
        QCOMPARE(bar->currentKind(), MessageBar::Kind::Error);
        QVERIFY2(bar->currentText().startsWith(QStringLiteral("No active member with roll no. ")),
                 qPrintable(bar->currentText()));
        // Emptied for the next scan.
        QCOMPARE(screen->rollField()->text(), QString());
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::filterDialog_data()
{
    // A bound is any finite number ("-0" is 0); an empty one is no bound.
    const Rule bound = [](const QString &input) {
        // Blank text expects an invalid QVariant, which filterDialog() reads as no bound. It has
        // to be tested before amountOnly(), which would refuse it.
        if (input.trimmed().isEmpty())
            return std::pair{Outcome::Stored, QVariant()};
        if (input == u"-0")
            return std::pair{Outcome::Stored, QVariant(0.0)};
        return amountOnly()(input);
    };
    const Rule search = [](const QString &input) {
        // The search text is not trimmed: three blanks are expected back as three blanks.
        return std::pair{Outcome::Stored, QVariant(input)};
    };
    addRows({{"search", search}, {"min", bound}, {"max", bound}});
}

// Filters write nothing: applied as typed, or refused with the dialog open.
void TestBadInput::filterDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, stored);

    QPointer<AdvancedFilterDialog> dialog(new AdvancedFilterDialog(PaymentFilter{}, m_ui->window()));
    // Also kept in m_sheet so that cleanup() deletes the dialog, which outlives the test when it
    // is refused and when it is accepted.
    m_sheet = dialog.data();
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLineEdit *typed = field == u"search" ? dialog->searchField()
                       : field == u"min"  ? dialog->minField()
                                          : dialog->maxField();
    typeInto(typed, input);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);

    if (outcome == Outcome::Refused) {
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->amountError()->isVisible());
        QVERIFY(!dialog->amountError()->text().isEmpty());
    } else {
        // Unlike the sheets that save, this dialog is still there after being accepted, so its
        // result and filter can be read.
        QVERIFY(dialog);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const PaymentFilter applied = dialog->appliedFilter();
        if (field == u"search") {
            QCOMPARE(applied.search, stored.toString());
        } else {
            const std::optional<double> value = field == u"min" ? applied.minAmount : applied.maxAmount;
            // First whether there is a bound at all, then its value. An empty field must give
            // none, while "-0" must give a bound of 0.
            QCOMPARE(value.has_value(), stored.isValid());
            if (value)
                QCOMPARE(*value, stored.toDouble());
        }
    }
    QCOMPARE(countOf("payments"), 0);
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

void TestBadInput::searchFields_data()
{
    // One member, Sana Malik: nothing but an empty search shows her; a
    // number may match her phone or roll, so it is left open. The members
    // list keeps the blanks typed (" raza"); the desk's list trims them.
    const auto shown = [](bool blanksKept) -> Rule {
        // The value is the number of rows expected, and an invalid one means that the count is not
        // checked. Three blanks expect 0 rows in the members list, where they are searched for as
        // typed, and 1 row at the desk, where they are trimmed away. "2,500" contains digits and
        // so is left open.
        return [blanksKept](const QString &input) {
            if (input.isEmpty() || (!blanksKept && input.trimmed().isEmpty()))
                return std::pair{Outcome::Stored, QVariant(1)};
            const bool digits = std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c.isDigit(); });
            return std::pair{Outcome::Stored, digits ? QVariant() : QVariant(0)};
        };
    };
    addRows({{"members", shown(true)}, {"attendance", shown(false)}, {"fees", shown(false)}});
}

// Searching writes nothing and never fails: it narrows the list.
void TestBadInput::searchFields()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QVariant, stored);

    addMember();
    // Stays at -1 for the fees screen, which has no list of members to count, and so switches off
    // the row check at the end.
    int rows = -1;
    if (field == u"members") {
        auto *screen = new MembersScreen;
        m_stack->setRoot(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        typeInto(screen->searchField(), input);
        // The box must still hold the text exactly as typed, blanks included, even where the
        // search itself trims it.
        QCOMPARE(screen->searchField()->text(), input);
        rows = screen->model()->rowCount();
    } else if (field == u"attendance") {
        auto *screen = new AttendanceScreen(m_stack);
        m_stack->setRoot(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        typeInto(screen->searchField(), input);
        QCOMPARE(screen->searchField()->text(), input);
        rows = screen->memberModel()->rowCount();
    } else {
        auto *screen = new FeeCollectionScreen(m_stack);
        m_stack->setRoot(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        typeInto(screen->searchField(), input);
        QCOMPARE(screen->searchQuery(), input);
        // The history holds no payment to narrow: the query is kept as typed.
    }
    // Skipped for the fees screen and for texts with digits, whose match is left open.
    if (rows >= 0 && stored.isValid())
        QCOMPARE(rows, stored.toInt());
    // The inputs include a DROP TABLE statement, so the member still being there shows that it was
    // taken as a word to look for.
    QCOMPARE(countOf("members"), 1);
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"
