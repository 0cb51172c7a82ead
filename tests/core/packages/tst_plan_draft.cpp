/*
 * Checks how PlanDraft turns a Plan into editable texts and back again. A draft comes from forNew
 * or of, is edited as plain fields, is judged by its error methods and isValid, and becomes a row
 * through toPlan. The tests need no database or widgets, and each one builds its own draft, so
 * they share no state and can run in any order. Note that toPlan also gives a usable row for a
 * draft that is not valid.
 */
#include <QTest>

#include <algorithm>
#include <cmath>

#include "packages/plan_draft.h"

// The package form's rules without its widgets: what it starts with, which
// fee texts it takes, and the row a draft makes.
class TstPlanDraft final : public QObject
{
    Q_OBJECT

private slots:
    void newDraftStartsWithTheDefaults();
    void editDraftShowsWholeNumbers_data();
    void editDraftShowsWholeNumbers();
    void feeTexts_data();
    void feeTexts();
    void nameTexts_data();
    void nameTexts();
    void rowIsTrimmedAndActive();
    void unofferedDurationIsKept();
};

// The fees are compared as texts because the draft holds what the form's fields show; they become
// numbers only in toPlan.
void TstPlanDraft::newDraftStartsWithTheDefaults()
{
    const PlanDraft draft = PlanDraft::forNew();
    QCOMPARE(draft.name, QString());
    QCOMPARE(draft.description, QString());
    QCOMPARE(draft.fee, QStringLiteral("2500"));
    QCOMPARE(draft.joiningFee, QStringLiteral("1000"));
    QCOMPARE(draft.durationMonths, 1);
}

// Amounts are shown without decimals, with halves rounded away from zero: 2499.5 becomes 2500 and
// -2.5 becomes -3.
void TstPlanDraft::editDraftShowsWholeNumbers_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");

    QTest::newRow("whole") << 6500.0 << "6500";
    QTest::newRow("half rounds up") << 2499.5 << "2500";
    QTest::newRow("below half") << 2499.4 << "2499";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative half away from zero") << -2.5 << "-3";
    // Rounding -0.2 gives negative zero in floating point, so the sign has to be dropped before
    // the text is shown.
    QTest::newRow("tiny negative is zero") << -0.2 << "0";
    // Too large for a 64-bit integer, so this row fails if the amount is converted through one. It
    // also rules out exponent notation.
    QTest::newRow("beyond 64 bits") << 1e20 << "100000000000000000000";
    // An infinite amount has no digits to show, so the field starts empty, which for the fee then
    // counts as not filled in.
    QTest::newRow("infinite shows nothing") << qInf() << "";
}

void TstPlanDraft::editDraftShowsWholeNumbers()
{
    QFETCH(double, amount);
    QFETCH(QString, shown);

    Plan plan;
    plan.name = "Gold";
    plan.price = amount;
    plan.joiningFee = amount;
    const PlanDraft draft = PlanDraft::of(plan);
    QCOMPARE(draft.fee, shown);
    QCOMPARE(draft.joiningFee, shown);
}

// Both fees read the same text but answer differently. An empty joining fee is allowed and means
// 0, while an empty fee is refused. Unreadable text gives "Required" for the fee and the hint with
// an example for the joining fee.
void TstPlanDraft::feeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feeError");
    QTest::addColumn<QString>("joiningError");
    QTest::addColumn<double>("stored"); // as the fee, and as the joining fee

    const QString unreadable = QStringLiteral("Enter an amount, e.g. 2,500");
    QTest::newRow("whole") << "2500"
                           << ""
                           << "" << 2500.0;
    QTest::newRow("decimals") << "2499.75"
                              << ""
                              << "" << 2499.75;
    QTest::newRow("blanks around") << "  1500 "
                                   << ""
                                   << "" << 1500.0;
    QTest::newRow("zero") << "0"
                          << ""
                          << "" << 0.0;
    // A negative number can be read, so both fields name the limit instead of calling the text
    // unreadable. The stored amount is 0, not -5.
    QTest::newRow("negative is refused") << "-5"
                                         << "Enter 0 or more"
                                         << "Enter 0 or more" << 0.0;
    QTest::newRow("exponent") << "2.5e3"
                              << ""
                              << "" << 2500.0;
    QTest::newRow("grouped with a comma") << "1,500"
                                          << ""
                                          << "" << 1500.0;
    QTest::newRow("rupee prefix") << "Rs. 500"
                                  << ""
                                  << "" << 500.0;
    QTest::newRow("rupee prefix, grouped") << "Rs 2,500"
                                           << ""
                                           << "" << 2500.0;
    QTest::newRow("letters") << "abc"
                             << "Required" << unreadable << 0.0;
    QTest::newRow("empty: no joining fee") << ""
                                           << "Required"
                                           << "" << 0.0;
    QTest::newRow("blanks: no joining fee") << "   "
                                            << "Required"
                                            << "" << 0.0;
    // Beyond the largest double, about 1.8e308, so it is handled like text that is not a number
    // and does not become infinity.
    QTest::newRow("overflow") << "1e309"
                              << "Required" << unreadable << 0.0;
    QTest::newRow("NaN") << "NaN"
                         << "Required" << unreadable << 0.0;
    QTest::newRow("inf") << "inf"
                         << "Required" << unreadable << 0.0;
    QTest::newRow("-Infinity") << "-Infinity"
                               << "Required" << unreadable << 0.0;
    // A comma is accepted only where it groups thousands. Dropping it blindly would turn this text
    // into 1234.
    QTest::newRow("misplaced separator") << "12,34"
                                         << "Required" << unreadable << 0.0;
}

void TstPlanDraft::feeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, feeError);
    QFETCH(QString, joiningError);
    QFETCH(double, stored);

    PlanDraft draft = PlanDraft::forNew();
    // A draft without a name is invalid, so one is set here to leave isValid depending on the two
    // fees alone.
    draft.name = "Gold";
    draft.fee = text;
    draft.joiningFee = text;
    QCOMPARE(draft.feeError(), feeError);
    QCOMPARE(draft.joiningFeeError(), joiningError);
    QCOMPARE(draft.isValid(), feeError.isEmpty() && joiningError.isEmpty());

    // What is stored is never negative or non-finite, even for a refused text.
    const Plan plan = draft.toPlan();
    QCOMPARE(plan.joiningFee, stored);
    QVERIFY(std::isfinite(plan.joiningFee));
    QVERIFY(std::isfinite(plan.price));
    QCOMPARE(plan.price, stored);
}

void TstPlanDraft::nameTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored");

    QTest::newRow("plain") << "Gold"
                           << ""
                           << "Gold";
    QTest::newRow("trimmed") << "  Gold Plus  "
                             << ""
                             << "Gold Plus";
    QTest::newRow("emoji") << "💪 Strong"
                           << ""
                           << "💪 Strong";
    // There is no upper limit on the name: it is neither refused nor shortened.
    QTest::newRow("ten thousand characters") << QString(10'000, 'x') << "" << QString(10'000, 'x');
    QTest::newRow("empty") << ""
                           << "Name required"
                           << "";
    QTest::newRow("blanks only") << " \t  "
                                 << "Name required"
                                 << "";
}

void TstPlanDraft::nameTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QFETCH(QString, stored);

    PlanDraft draft = PlanDraft::forNew();
    draft.name = name;
    QCOMPARE(draft.nameError(), error);
    // The default fees of a new draft are valid, so the name alone decides the result here.
    QCOMPARE(draft.isValid(), error.isEmpty());
    QCOMPARE(draft.toPlan().name, stored);
}

void TstPlanDraft::rowIsTrimmedAndActive()
{
    Plan inactive;
    inactive.id = 7;
    inactive.name = "Old";
    inactive.price = 3000;
    inactive.joiningFee = 500;
    inactive.description = "Cardio only";
    inactive.durationMonths = 6;
    inactive.isActive = false;

    PlanDraft draft = PlanDraft::of(inactive);
    QCOMPARE(draft.description, QStringLiteral("Cardio only"));
    // Blanks entered over an existing description must be stored as an empty one, so the old text
    // is not kept either.
    draft.description = "   ";
    const Plan plan = draft.toPlan();
    QCOMPARE(plan.description, QString());
    QCOMPARE(plan.durationMonths, 6);
    QCOMPARE(plan.price, 3000.0);
    QCOMPARE(plan.joiningFee, 500.0);
    QVERIFY(plan.isActive); // saving makes an inactive package active again
    QVERIFY(!plan.id);      // the id stays with the caller
}

// A package may have a duration the form does not offer. Editing it must not move it to one of the
// offered values.
void TstPlanDraft::unofferedDurationIsKept()
{
    Plan plan;
    plan.name = "Four months";
    plan.durationMonths = 4;
    const PlanDraft draft = PlanDraft::of(plan);
    // Makes sure 4 is still not offered. If it were added to kDurations, the check below would
    // pass without proving anything.
    QVERIFY(std::ranges::find(PlanDraft::kDurations, draft.durationMonths) == PlanDraft::kDurations.end());
    QCOMPARE(draft.toPlan().durationMonths, 4);
}

QTEST_GUILESS_MAIN(TstPlanDraft)
#include "tst_plan_draft.moc"
