#include <memory>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "database/database_helper.h"
#include "expenses/add_expense_dialog.h"
#include "expenses/expense_manager_screen.h"
#include "expenses/expense_repository.h"
#include "kit/text_field.h"
#include "shell/page_stack.h"
#include "support/widget_fixture.h"

namespace {

// The hostile texts typed into every field.
QList<std::pair<const char *, QString>> badInputs()
{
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

enum class Outcome { Refused, Stored };

QString integrityCheck()
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("PRAGMA integrity_check"));
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestBadInput final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init()
    {
        m_ui = std::make_unique<WidgetFixture>();
        DatabaseHelper::instance().database();
    }
    void cleanup()
    {
        m_stack = nullptr;
        m_ui.reset();
    }

    void expenseDialog_data();
    void expenseDialog();

private:
    std::unique_ptr<WidgetFixture> m_ui;
    PageStack *m_stack = nullptr;
};

// (field, input) -> refused with a word beside the field, or stored as typed
// (less the blanks around it). The other fields hold good values.
void TestBadInput::expenseDialog_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("stored");

    for (const auto &[name, input] : badInputs()) {
        // Emptiness is judged on the text as typed: blanks are a title.
        const bool titleRefused = input.isEmpty();
        QTest::addRow("title, %s", name) << "title" << input << (titleRefused ? Outcome::Refused : Outcome::Stored)
                                         << input.trimmed();
        // Only an amount above 0 is one; "2,500" is how people write it.
        const bool amountRead = input == u"2,500";
        QTest::addRow("amount, %s", name)
            << "amount" << input << (amountRead ? Outcome::Stored : Outcome::Refused) << QStringLiteral("2500");
        QTest::addRow("notes, %s", name) << "notes" << input << Outcome::Stored << input.trimmed();
    }
}

void TestBadInput::expenseDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(Outcome, outcome);
    QFETCH(QString, stored);

    QVERIFY(m_ui->openWindow({1000, 900}));
    m_stack = m_ui->add(new PageStack);
    m_stack->setRoot(new QWidget);
    auto *screen = new ExpenseManagerScreen(false);
    m_stack->push(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen->window()));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QPointer<AddExpenseDialog> dialog(screen->addDialog());
    QVERIFY(dialog != nullptr && QTest::qWaitForWindowExposed(dialog));

    dialog->titleField()->setText(QStringLiteral("Fuel"));
    dialog->amountField()->setText(QStringLiteral("500"));
    LabeledTextField *typed = field == u"title"    ? dialog->titleField()
                              : field == u"amount" ? dialog->amountField()
                                                   : dialog->notesField();
    typed->lineEdit()->clear();
    typed->lineEdit()->insert(input); // as typed or pasted, through the field's own rules
    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);

    const QList<Expense> rows = ExpenseRepository().getAllExpenses();
    if (outcome == Outcome::Refused) {
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QVERIFY2(!typed->errorText().isEmpty(), "a refused field says why");
        QCOMPARE(rows.size(), 0);
    } else {
        QTRY_VERIFY(dialog == nullptr);
        QCOMPARE(rows.size(), 1);
        const Expense &row = rows.first();
        if (field == u"title")
            QCOMPARE(row.title, stored);
        else if (field == u"amount")
            QCOMPARE(row.amount, stored.toDouble());
        else
            QCOMPARE(row.notes, stored);
    }
    QCOMPARE(integrityCheck(), QStringLiteral("ok"));
}

QTEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"
