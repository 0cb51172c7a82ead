/*
 * Exercises the member list model without widgets: a test hands MemberListModel a batch of
 * members, narrows it with a filter, a search text or both, and reads back the shown rows, their
 * tile roles and the per-filter counts. Expected badges and expiry windows are written for a
 * pinned today, so a TestEnv has to exist before a model is asked for data. member() builds the
 * input, and shownNames() turns the rows on show into one list to compare. The keystroke test
 * takes a second, newly built model as its reference instead of fixed answers.
 */
#include <QAbstractItemModelTester>
#include <QColor>
#include <QTest>

#include <memory>

#include "kit/app_theme.h"
#include "members/member_list_model.h"
#include "members/member_tile.h"
#include "support/test_env.h"

using Filter = MemberListModel::Filter;

namespace {

// Builds a member by hand; plan and fee are constants that a test may overwrite afterwards. The
// expiry is stored as the text given, unparsed, which lets a row pass one that is not in ISO form.
Member member(qint64 id, int roll, const QString &name, const QString &phone, const QString &status,
              const QString &expiry)
{
    Member m;
    m.id = id;
    m.rollNo = roll;
    m.fullName = name;
    m.phone = phone;
    m.status = status;
    m.expiresOn = expiry;
    m.plan = QStringLiteral("Basic Monthly");
    m.monthlyFee = 2500;
    return m;
}

// Reads the titles through data(), as a view would, from row 0 up, so comparing the result checks
// both which members are shown and their order.
QStringList shownNames(const MemberListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row).data(TileRoles::Title).toString();
    return names;
}

} // namespace

// Today is 2025-03-05 throughout (TestEnv's pinned clock).
class TstMemberListModel final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each data row too, so no row inherits another's
    // environment. cleanup() destroys the old TestEnv first; a bare reassignment here would
    // construct the next one while the old one still lived.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void badgeFollowsStatusAndDaysLeft_data();
    void badgeFollowsStatusAndDaysLeft();
    void chipCountsCoverAllMembersWhateverIsShown();
    void search_data();
    void search();
    void filterAndSearchCombine();
    void keystrokesFindWhatAFreshSearchFinds_data();
    void keystrokesFindWhatAFreshSearchFinds();
    void tileShowsNameRollPlanPhoneAndFee();
    void followsTheModelContract();

private:
    std::unique_ptr<TestEnv> m_env;
};

// The badge goes by days left, counted from today: 0 or fewer reads Overdue, 1 to 7 is amber, 8
// and up green. Inactive and a running freeze override that. The last column says whether the
// member counts under Expiring.
void TstMemberListModel::badgeFollowsStatusAndDaysLeft_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("expiring");

    const QColor red = AppColors::error();
    const QColor amber = AppColors::amber();
    const QColor green = AppColors::accent();
    const QColor grey = AppColors::textHint();
    QTest::newRow("ends today") << "active"
                                << "2025-03-05"
                                << "Overdue 0d" << red << false;
    // An expiry that is not in year-month-day form is treated as 0 days left, so the member still
    // gets a badge, in red.
    QTest::newRow("unreadable expiry") << "active"
                                       << "05/03/2025"
                                       << "Overdue 0d" << red << false;
    QTest::newRow("4 days past") << "expired"
                                 << "2025-03-01"
                                 << "Overdue 4d" << red << false;
    QTest::newRow("tomorrow") << "active"
                              << "2025-03-06"
                              << "1d left" << amber << true;
    // The stored word "expired" does not decide the badge: with the date at 8 March, 8 - 5 = 3
    // days remain and the member counts as expiring.
    QTest::newRow("expired, adjusted 3 days ahead") << "expired"
                                                    << "2025-03-08"
                                                    << "3d left" << amber << true;
    QTest::newRow("7 days ahead") << "active"
                                  << "2025-03-12"
                                  << "7d left" << amber << true;
    // Pins the upper edge together with the row above: 12 March is 7 days off and expiring, 13
    // March is 8 days off and is not.
    QTest::newRow("8 days ahead") << "active"
                                  << "2025-03-13"
                                  << "8d left" << green << false;
    QTest::newRow("inactive far ahead") << "inactive"
                                        << "2025-06-01"
                                        << "Inactive" << grey << false;
    // Badge and count are decided separately: the text says Inactive, yet an expiry 2 days ahead
    // still puts the member under Expiring.
    QTest::newRow("inactive counts as expiring") << "inactive"
                                                 << "2025-03-07"
                                                 << "Inactive" << grey << true;
    // "status:D": frozen up to and including D.
    QTest::newRow("frozen, 3 days left") << "active:2025-03-06"
                                         << "2025-03-08"
                                         << "Frozen until 06 Mar 2025" << AppColors::cyan() << false;
    // The last frozen day is included, so a freeze to 5 March still holds on 5 March. The next
    // row's freeze ended on the 4th and falls back to the days left.
    QTest::newRow("frozen to today") << "active:2025-03-05"
                                     << "2025-04-08"
                                     << "Frozen until 05 Mar 2025" << AppColors::cyan() << false;
    QTest::newRow("freeze ended yesterday") << "active:2025-03-04"
                                            << "2025-03-08"
                                            << "3d left" << amber << true;
    // Inactive outranks the freeze in the text, and the freeze does not keep this member out of
    // the Expiring count as it does for the active one above.
    QTest::newRow("inactive while frozen") << "inactive:2025-03-20"
                                           << "2025-03-07"
                                           << "Inactive" << grey << true;
}

void TstMemberListModel::badgeFollowsStatusAndDaysLeft()
{
    QFETCH(QString, status);
    QFETCH(QString, expiry);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, expiring);

    MemberListModel model;
    // The status column may carry a freeze date after a colon. For "active:2025-03-06" section 0
    // is "active" and the rest is the date; without a colon the rest is empty and frozenUntil
    // stays unset.
    Member ali = member(1, 1, QStringLiteral("Ali"), QStringLiteral("03001234567"), status.section(u':', 0, 0), expiry);
    if (const QString until = status.section(u':', 1); !until.isEmpty())
        ali.frozenUntil = until;
    model.setMembers({ali});
    const QModelIndex tile = model.index(0);
    QCOMPARE(tile.data(TileRoles::BadgeText).toString(), text);
    QCOMPARE(tile.data(TileRoles::BadgeColor).value<QColor>(), color);
    // Count and filtered rows are checked apart, since a model could tally a member and still not
    // show it.
    QCOMPARE(model.count(Filter::Expiring), expiring ? 1 : 0);
    model.setFilter(Filter::Expiring);
    QCOMPARE(model.rowCount(), expiring ? 1 : 0);
}

// By stored status A, B and F are active, C and D expired and E inactive: 3, 2 and 1. Expiring
// goes by date across statuses: B is 4 days off and C is 3, while A ends today, D and E are past
// and F lies beyond the window, which gives 2.
void TstMemberListModel::chipCountsCoverAllMembersWhateverIsShown()
{
    MemberListModel model;
    QCOMPARE(model.count(Filter::All), 0);
    model.setMembers({
        member(1, 1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("active"), QStringLiteral("2025-03-05")),
        member(2, 2, QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("active"), QStringLiteral("2025-03-09")),
        member(3, 3, QStringLiteral("C"), QStringLiteral("3"), QStringLiteral("expired"), QStringLiteral("2025-03-08")),
        member(4, 4, QStringLiteral("D"), QStringLiteral("4"), QStringLiteral("expired"), QStringLiteral("2025-02-20")),
        member(5, 5, QStringLiteral("E"), QStringLiteral("5"), QStringLiteral("inactive"),
               QStringLiteral("2025-01-01")),
        member(6, 6, QStringLiteral("F"), QStringLiteral("6"), QStringLiteral("active"), QStringLiteral("2025-05-01")),
    });
    // A text that matches nobody, plus a filter, leaves no rows, so counts taken from the rows on
    // show would come out as 0.
    model.setSearchText(QStringLiteral("zzz"));
    model.setFilter(Filter::Inactive);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.count(Filter::All), 6);
    QCOMPARE(model.count(Filter::Active), 3);
    QCOMPARE(model.count(Filter::Expired), 2);
    QCOMPARE(model.count(Filter::Inactive), 1);
    QCOMPARE(model.count(Filter::Expiring), 2);
}

void TstMemberListModel::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("empty shows all") << "" << QStringList{"Ali Raza", "Sara Khan", "Bilal 12", "Ümit Öz", "Zara"};
    // "12" is in roll 12, in roll 112, in the name "Bilal 12" and in the phone 0312-9876543; Ümit
    // Öz has it in none of the three.
    QTest::newRow("12: rolls 12 and 112, a phone, a name")
        << "12" << QStringList{"Ali Raza", "Sara Khan", "Bilal 12", "Zara"};
    QTest::newRow("upper case finds lower case") << "ALI" << QStringList{"Ali Raza"};
    QTest::newRow("leading blank is kept") << " raza" << QStringList{"Ali Raza"};
    QTest::newRow("trailing blank is kept") << "ali " << QStringList{"Ali Raza"};
    QTest::newRow("accents lower-case too") << "ÜMIT" << QStringList{"Ümit Öz"};
    QTest::newRow("phone text as typed") << "-98" << QStringList{"Zara"};
    // Quotes, wildcards and operators have to match literally, so this finds nobody rather than
    // everybody.
    QTest::newRow("sql metacharacters are plain text") << "%' OR 1=1 --" << QStringList{};
    QTest::newRow("nothing") << "qqq" << QStringList{};
}

void TstMemberListModel::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    MemberListModel model;
    const QString active = QStringLiteral("active");
    const QString later = QStringLiteral("2025-04-01");
    model.setMembers({
        member(1, 12, QStringLiteral("Ali Raza"), QStringLiteral("03001111111"), active, later),
        member(2, 112, QStringLiteral("Sara Khan"), QStringLiteral("03002222222"), active, later),
        member(3, 7, QStringLiteral("Bilal 12"), QStringLiteral("03003333333"), active, later),
        member(4, 8, QStringLiteral("Ümit Öz"), QStringLiteral("03004444444"), active, later),
        member(5, 9, QStringLiteral("Zara"), QStringLiteral("0312-9876543"), active, later),
    });
    model.setSearchText(text);
    QCOMPARE(shownNames(model), found);
}

// Ali Two fails the filter and Omar fails the search, which leaves Ali One while both are set.
void TstMemberListModel::filterAndSearchCombine()
{
    MemberListModel model;
    const QString later = QStringLiteral("2025-04-01");
    model.setMembers({
        member(1, 1, QStringLiteral("Ali One"), QStringLiteral("1"), QStringLiteral("inactive"), later),
        member(2, 2, QStringLiteral("Ali Two"), QStringLiteral("2"), QStringLiteral("active"), later),
        member(3, 3, QStringLiteral("Omar"), QStringLiteral("3"), QStringLiteral("inactive"), later),
    });
    model.setFilter(Filter::Inactive);
    model.setSearchText(QStringLiteral("ali"));
    QCOMPARE(shownNames(model), QStringList{QStringLiteral("Ali One")});
    // Clearing the text must leave the filter standing: the two inactive members are shown, Ali
    // Two is not.
    model.setSearchText(QString());
    QCOMPARE(model.filter(), Filter::Inactive);
    QCOMPARE(shownNames(model), (QStringList{QStringLiteral("Ali One"), QStringLiteral("Omar")}));
    // rowOf() answers for the rows on show: Omar, id 3, is second and so at row 1, while id 2 is
    // in the model but filtered out and gives -1.
    QCOMPARE(model.rowOf(3), 1);
    QCOMPARE(model.rowOf(2), -1);
}

namespace {
// The names overlap: "al" is in four of them, "ali" in three (Khalid has it mid-word) and "alia"
// in one, so typing on shrinks the result step by step.
QList<Member> searchedMembers()
{
    const QString later = QStringLiteral("2025-04-01");
    return {
        member(1, 12, QStringLiteral("Ali Raza"), QStringLiteral("03001111111"), QStringLiteral("active"), later),
        member(2, 112, QStringLiteral("Alia Khan"), QStringLiteral("03002222222"), QStringLiteral("inactive"), later),
        member(3, 7, QStringLiteral("Bilal 12"), QStringLiteral("03003333333"), QStringLiteral("active"), later),
        member(4, 8, QStringLiteral("Khalid Ali"), QStringLiteral("03004444444"), QStringLiteral("expired"), later),
        member(5, 9, QStringLiteral("Zara"), QStringLiteral("0312-9876543"), QStringLiteral("inactive"), later),
    };
}
} // namespace

void TstMemberListModel::keystrokesFindWhatAFreshSearchFinds_data()
{
    // Steps: a text typed into the box, or "filter:" and a filter to pick.
    QTest::addColumn<QStringList>("steps");

    // A longer text can be answered from the rows already found, a shorter one cannot: going from
    // "alia" back to "ali" has to bring back Ali Raza and Khalid Ali.
    QTest::newRow("typing and backspacing") << QStringList{"a", "al", "ali", "alia", "ali", "al", "a", ""};
    // "12" does not continue "kha": Ali Raza, Bilal 12 and Zara match it although the previous
    // result held none of them.
    QTest::newRow("a text that does not extend the last")
        << QStringList{"ali", "khan", "kha", "12", "112", "1", "", "zara"};
    QTest::newRow("upper case typed on") << QStringList{"A", "AL", "ALI", "Ali R", "ali"};
    // Picking a filter has to keep the text and the other way round. The last step clears the text
    // under the expired filter, which leaves Khalid Ali alone.
    QTest::newRow("filter picked mid-way")
        << QStringList{"al", "filter:inactive", "ali", "al", "filter:all", "ali", "filter:expired", ""};
    QTest::newRow("nothing found, then found again") << QStringList{"q", "qq", "q", "", "k"};
}

// Applies the steps to one long-lived model and compares it after each with a model given the same
// filter and text in one go, so a row wrongly kept or lost shows up at the step that caused it.
void TstMemberListModel::keystrokesFindWhatAFreshSearchFinds()
{
    QFETCH(QStringList, steps);
    const QHash<QString, Filter> filters{{QStringLiteral("all"), Filter::All},
                                         {QStringLiteral("inactive"), Filter::Inactive},
                                         {QStringLiteral("expired"), Filter::Expired}};
    MemberListModel typed;
    typed.setMembers(searchedMembers());
    for (const QString &step : steps) {
        // "filter:" is 7 characters long, so mid(7) is the name behind it. QHash::value() gives a
        // default Filter for an unknown name instead of failing, so a new filter step needs its
        // entry in the table above.
        if (step.startsWith(QStringLiteral("filter:")))
            typed.setFilter(filters.value(step.mid(7)));
        else
            typed.setSearchText(step);
        MemberListModel fresh;
        fresh.setMembers(searchedMembers());
        fresh.setFilter(typed.filter());
        fresh.setSearchText(typed.searchText());
        QCOMPARE(shownNames(typed), shownNames(fresh));
    }
}

void TstMemberListModel::tileShowsNameRollPlanPhoneAndFee()
{
    MemberListModel model;
    Member withPhoto = member(9, 42, QStringLiteral("Hina"), QStringLiteral("0333 1234567"), QStringLiteral("active"),
                              QStringLiteral("2025-04-05"));
    withPhoto.photoPath = QStringLiteral("/photos/hina.jpg");
    // A fee with a fraction shows the rounding: the tile has whole units with a thousands
    // separator, 12,500.
    withPhoto.monthlyFee = 12499.5;
    Member noName =
        member(10, 7, QString(), QStringLiteral("1"), QStringLiteral("active"), QStringLiteral("2025-04-05"));
    model.setMembers({withPhoto, noName});

    const QModelIndex tile = model.index(0);
    QCOMPARE(tile.data(TileRoles::Title).toString(), QStringLiteral("Hina"));
    QCOMPARE(tile.data(TileRoles::TitleMeta).toString(), QStringLiteral("42"));
    QCOMPARE(tile.data(TileRoles::Subtitle).toString(), QStringLiteral("Basic Monthly \u2022 0333 1234567"));
    QCOMPARE(tile.data(TileRoles::TrailingText).toString(), QStringLiteral("Rs. 12,500"));
    QCOMPARE(tile.data(TileRoles::AvatarPath).toString(), QStringLiteral("/photos/hina.jpg"));
    // Id 9 and roll 42 differ, so a role that returned the wrong one of the two would be caught.
    QCOMPARE(tile.data(MemberListModel::MemberIdRole).toLongLong(), 9);
    // An empty name still leads with an avatar (showing "?").
    QVERIFY(model.index(1).data(TileRoles::AvatarName).isValid());
    QCOMPARE(model.index(1).data(TileRoles::TitleMeta).toString(), QStringLiteral("7"));
}

void TstMemberListModel::followsTheModelContract()
{
    MemberListModel model;
    // The tester follows the model's signals, so it is attached before the first setMembers(); in
    // QtTest mode a broken rule is reported as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<Member> members;
    for (int i = 1; i <= 50; ++i) {
        // Every third member is inactive. i % 28 + 1 keeps the day valid: i = 27 gives 28 and i =
        // 28 gives 1, padded to "01" to stay in ISO form.
        members.append(member(i, i, QStringLiteral("Member %1").arg(i), QStringLiteral("0300%1").arg(i),
                              i % 3 == 0 ? QStringLiteral("inactive") : QStringLiteral("active"),
                              QStringLiteral("2025-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))));
    }
    model.setMembers(members);
    // By name, roll and phone, "1" leaves 14 of the 50 rows (1, 10 to 19, 21, 31, 41). Inactive
    // cuts them to 4, Expiring swaps those for 10 and 11, and clearing the text gives 14 other
    // members, so rows are both removed and inserted on the way.
    model.setSearchText(QStringLiteral("1"));
    model.setFilter(Filter::Inactive);
    model.setFilter(Filter::Expiring);
    model.setSearchText(QString());
    model.setMembers({});
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0).isValid());
}

// The model is read through data() and no widget is built, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TstMemberListModel)
#include "tst_member_list_model.moc"
