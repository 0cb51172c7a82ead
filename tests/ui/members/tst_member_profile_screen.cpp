/*
 * Drives the member profile page inside a real window: a test seeds the database, pushes the page
 * on a PageStack, works its buttons, menu and sheets, and then compares the widgets, the stored
 * rows and the links handed to the URL opener. The page loads when it is opened, so rows are
 * seeded first; a later change behind its back needs reload(). init() gives each test its own
 * fixture, stack and close counter, and cleanup() removes leftover dialogs before the window goes.
 * Pages and dialogs that may be destroyed during a test are held in QPointer.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include "database/database_helper.h"
#include "database/settings.h"
#include "fees/payment_repository.h"
#include "kit/app_theme.h"
#include "kit/badge.h"
#include "kit/busy_button.h"
#include "kit/confirm_dialog.h"
#include "kit/empty_state.h"
#include "kit/stat_card.h"
#include "kit/text_field.h"
#include "kit/tone_menu.h"
#include "members/add_member_screen.h"
#include "members/collect_fee_form.h"
#include "members/collect_fee_sheet.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/freeze_sheet.h"
#include "members/info_card.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/member_tile.h"
#include "members/profile_header_card.h"
#include "members/reminder_dialog.h"
#include "members/reminder_option_card.h"
#include "printing/card_printable.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "support/message_texts.h"
#include "support/seed.h"
#include "support/widget_fixture.h"
#include "utils/clock.h"

using ProfileRules::Reminder;
// Lets Reminder values travel through QTest::addColumn and QFETCH like the built-in column types.
Q_DECLARE_METATYPE(Reminder)

// Today is 2025-03-05 (TestEnv).
class TstMemberProfileScreen final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls a static initMain() before it constructs the QApplication, so what has to
    // be set ahead of the application belongs there. It is public because the call comes from
    // outside the class.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void header_badgeAndDaysByDaysLeft_data();
    void header_badgeAndDaysByDaysLeft();
    void cards_showWhatTheMemberHas_data();
    void cards_showWhatTheMemberHas();
    void texts_shownAsStored_data();
    void texts_shownAsStored();

    void reminder_cardsByDaysLeft_data();
    void reminder_cardsByDaysLeft();
    void reminder_sendsTheChosenMessage_data();
    void reminder_sendsTheChosenMessage();
    void reminder_notOpenedShowsARedBarAndMarksNothing_data();
    void reminder_notOpenedShowsARedBarAndMarksNothing();

    void menu_entriesInOrderWithNames();
    void print_receiptOfTheNewestFeeAndTheCard();
    void edit_reloadsOnlyAfterASave();
    void deactivate_asksFirst_data();
    void deactivate_asksFirst();
    void reactivate_followsTheExpiry_data();
    void reactivate_followsTheExpiry();
    void missingMember_closesThePage();
    void sheets_reloadWhenTheyClose();
    void adjustment_showsNewExpiryAndLastPayment();
    void freeze_thenUnfreezeFromTheMenu();
    void freeze_sheetSaysWhatItWouldDo_data();
    void freeze_sheetSaysWhatItWouldDo();
    void failedLoad_keepsWhatIsShown();

private:
    MemberProfileScreen *openProfile(qint64 id);

    std::unique_ptr<WidgetFixture> m_ui;
    // Not owned here: the stack is handed to the fixture in init(), and the pointer is cleared
    // before the fixture is destroyed.
    PageStack *m_stack = nullptr;
    // Counts how often a profile page opened by openProfile() has left the stack. An edit form
    // popped above it does not count, as the callback belongs to the profile's own push.
    int m_closed = 0;
};

namespace {

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

// Optional details of a seeded member. An unset optional means the member has no such value, which
// is what makes the page leave out the matching row or card. The default name is part of many
// expected messages below.
struct Extras
{
    QString name = QStringLiteral("Ali Raza");
    std::optional<QString> cnic;
    std::optional<QString> emergency;
    std::optional<QString> notes;
};

// Seeds a member whose expiry is given relative to the pinned today: 10 becomes 2025-03-15 and -12
// becomes 2025-02-21. The status is stored as passed and not derived from the days, so a caller
// can pair "expired" with a date ahead.
Member addMember(int daysLeft, const QString &status = QStringLiteral("active"), const Extras &extras = {})
{
    return Seed::member()
        .named(extras.name)
        .phone(QStringLiteral("0300-1234567"))
        .cnic(extras.cnic)
        .emergencyContact(extras.emergency)
        .notes(extras.notes)
        .joiningFee(1000.0)
        .joined(QStringLiteral("2024-06-01"))
        .expires(Clock::today().addDays(daysLeft).toString(Qt::ISODate))
        .status(status)
        .add();
}

// Adds a one-month payment as a stored row. The member's seeded expiry does not move with it, and
// a page that is already open does not show it before reload().
void pay(qint64 memberId, double amount, const QString &date)
{
    Seed::payment(memberId).amount(amount).on(date).months(1).add();
}

// Finds an open window by its type, since the page creates its sheets and dialogs itself. Hidden
// ones are skipped because a closed dialog can live on until it is deleted; the result is null
// when none is visible.
template<typename Window> Window *shownWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(top); window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

// Opens the dialog through the page and then makes it the active window, because
// QApplication::focusWidget() and key events depend on activation. Returns null if no dialog came
// up, so callers verify the pointer first.
ReminderDialog *openReminder(MemberProfileScreen *profile)
{
    profile->showReminderDialog();
    auto *dialog = shownWindow<ReminderDialog>();
    if (dialog != nullptr && WidgetFixture::show(dialog))
        QApplication::setActiveWindow(dialog);
    return dialog;
}

// Decodes the percent-encoded message fully, so emoji and punctuation compare as plain text. A
// link without a "text" item gives an empty string.
QString linkText(const QUrl &url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
}

// Labels come in the card's own row order, so comparing the list checks the order as well as which
// rows exist.
QStringList rowLabels(const InfoCard *card)
{
    QStringList labels;
    for (const InfoCard::Row &row : card->rows())
        labels << row.label;
    return labels;
}

} // namespace

// Builds window, stack and counter anew for a test function or data row. QtTest skips the test
// itself when a QVERIFY in init() fails, so no test goes on without a window.
void TstMemberProfileScreen::init()
{
    m_ui = std::make_unique<WidgetFixture>();
    QVERIFY(m_ui->openWindow({1280, 800}));
    m_stack = m_ui->add(new PageStack);
    // The root widget is the base the pages are pushed onto. It does not count towards depth(),
    // which is 1 with a profile open and 0 once that has closed.
    m_stack->setRoot(new QWidget);
    db().database();
    m_closed = 0;
}

// Dialogs are top-level windows, so one left open by a test would still be found by shownWindow()
// in the next. They are deleted before the fixture, while the page that opened them still exists.
void TstMemberProfileScreen::cleanup()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(top) != nullptr)
            delete top;
    }
    m_stack = nullptr;
    m_ui.reset();
}

// Pushes the page with a callback that counts its closing and ignores the result passed along. The
// page has finished loading when this returns, which the header test checks. A test in which the
// page closes must keep the pointer in a QPointer, because the page is destroyed afterwards.
MemberProfileScreen *TstMemberProfileScreen::openProfile(qint64 id)
{
    auto *profile = new MemberProfileScreen(id);
    m_stack->push(profile, [this](const QVariant &) { ++m_closed; });
    return profile;
}

// Badge and days tile follow the days left, with edges at 0 and 7: 0 or fewer is Overdue in red, 1
// to 7 Expiring in amber, 8 and up Active in green. Inactive replaces all of these and turns both
// grey.
void TstMemberProfileScreen::header_badgeAndDaysByDaysLeft_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QColor>("badgeColor");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QColor>("daysColor");
    const QColor red = AppColors::error();
    const QColor amber = AppColors::amber();
    const QColor green = AppColors::accent();
    const QColor grey = AppColors::textHint();
    const QString left = QStringLiteral("Days Left");
    const QString expired = QStringLiteral("Expired");
    // A passed expiry reads "Expired" over "12 days ago", never "-12d".
    QTest::newRow("12 days overdue") << -12 << "expired"
                                     << "Overdue" << red << expired << "12 days ago" << red;
    // The singular has a row of its own: "1 day ago", not "1 days ago".
    QTest::newRow("1 day overdue") << -1 << "expired"
                                   << "Overdue" << red << expired << "1 day ago" << red;
    // Day 0 sits between the two captions: the badge is already Overdue and red, but the tile
    // still reads "Days Left" with "0d". The caption changes to "Expired" at -1.
    QTest::newRow("ends today") << 0 << "active"
                                << "Overdue" << red << left << "0d" << red;
    QTest::newRow("tomorrow") << 1 << "active"
                              << "Expiring" << amber << left << "1d" << amber;
    QTest::newRow("3 days left") << 3 << "active"
                                 << "Expiring" << amber << left << "3d" << amber;
    QTest::newRow("7 days left") << 7 << "active"
                                 << "Expiring" << amber << left << "7d" << amber;
    // One day past the edge: 7 days left is still Expiring, 8 is Active.
    QTest::newRow("8 days left") << 8 << "active"
                                 << "Active" << green << left << "8d" << green;
    QTest::newRow("10 days left") << 10 << "active"
                                  << "Active" << green << left << "10d" << green;
    // Inactive whatever the expiry, in the list's grey.
    QTest::newRow("inactive, 10 days ahead") << 10 << "inactive"
                                             << "Inactive" << grey << left << "10d" << grey;
    QTest::newRow("inactive, 3 days ahead") << 3 << "inactive"
                                            << "Inactive" << grey << left << "3d" << grey;
    // The wording of the tile still follows the date for an inactive member; what changes is the
    // badge text and both colours.
    QTest::newRow("inactive, 31 days overdue") << -31 << "inactive"
                                               << "Inactive" << grey << expired << "31 days ago" << grey;
    // The stored "expired" has no say once the date lies ahead: 12 days is beyond the 7-day
    // window, so the badge is Active and green.
    QTest::newRow("expired after an adjustment ahead") << 12 << "expired"
                                                       << "Active" << green << left << "12d" << green;
}

void TstMemberProfileScreen::header_badgeAndDaysByDaysLeft()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(QString, badge);
    QFETCH(QColor, badgeColor);
    QFETCH(QString, caption);
    QFETCH(QString, days);
    QFETCH(QColor, daysColor);
    const Member member = addMember(daysLeft, status);
    MemberProfileScreen *profile = openProfile(*member.id);
    // Checked straight after opening, without waiting, so the comparisons below read a finished
    // page.
    QVERIFY(!profile->isLoading());
    QCOMPARE(profile->header()->statusBadge()->text(), badge);
    QCOMPARE(profile->header()->statusBadge()->color(), badgeColor);
    QCOMPARE(profile->header()->planBadge()->text(), QStringLiteral("Basic Monthly"));
    QCOMPARE(profile->header()->planBadge()->color(), AppColors::secondary());
    QCOMPARE(profile->daysLeftTile()->caption(), caption);
    QCOMPARE(profile->daysLeftTile()->value(), days);
    QCOMPARE(profile->daysLeftTile()->color(), daysColor);
    QCOMPARE(profile->titleBar()->title(), QStringLiteral("Ali Raza"));
    // The database is new for this row, so the one member seeded has roll number 1.
    QCOMPARE(profile->header()->rollText(), QStringLiteral("1"));
    // The members list shows the member in the same colour, and names the
    // overdue and the inactive with the same word.
    const MemberTile::StatusBadge listed = MemberTile::badge(member);
    QCOMPARE(listed.color, badgeColor);
    // The list writes its days into the badge, for example "Overdue 12d" against "Overdue" here,
    // so a common beginning is what can be compared. The other states are worded differently in
    // the two places.
    if (badge == QStringLiteral("Overdue") || badge == QStringLiteral("Inactive"))
        QVERIFY2(listed.text.startsWith(badge), qPrintable(listed.text));
}

void TstMemberProfileScreen::cards_showWhatTheMemberHas_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("phone only, no payments") << false;
    QTest::newRow("CNIC, emergency, notes and payments") << true;
}

// Runs once with the bare minimum and once with the optional details filled in, so that a row or
// card appears when there is data for it and is absent when there is none.
void TstMemberProfileScreen::cards_showWhatTheMemberHas()
{
    QFETCH(bool, full);
    Extras extras;
    if (full) {
        extras.cnic = QStringLiteral("35202-1234567-1");
        extras.emergency = QStringLiteral("0321-7654321");
        extras.notes = QStringLiteral("Knee injury: no squats.");
    }
    const Member member = addMember(20, QStringLiteral("active"), extras);
    if (full) {
        pay(*member.id, 1000, QStringLiteral("2024-06-01"));
        pay(*member.id, 2500, QStringLiteral("2025-02-14"));
        // Joined ten days ago (today counts) and came five times: 50 %.
        db().exec(QStringLiteral("UPDATE members SET join_date = '2025-02-24' WHERE id = ?"), {*member.id});
        // Visits on 1 to 5 March. The membership covers 24 to 28 February and 1 to 5 March, ten
        // days with both ends included, so 5 of 10 gives 50 %.
        for (int day = 1; day <= 5; ++day)
            Seed::visit(*member.id).on(QDate(2025, 3, day).toString(Qt::ISODate)).in(QStringLiteral("09:00")).add();
    }
    MemberProfileScreen *profile = openProfile(*member.id);

    // The total adds up payments: 1,000 + 2,500 = 3,500. The joining fee of 1,000 stored with the
    // member is not part of it, as the bare member shows with Rs. 0.
    QCOMPARE(profile->totalPaidTile()->value(), full ? QStringLiteral("Rs. 3,500") : QStringLiteral("Rs. 0"));
    QCOMPARE(profile->totalPaidTile()->color(), AppColors::accent());
    QCOMPARE(profile->attendanceTile()->value(), full ? QStringLiteral("50%") : QStringLiteral("0%"));
    QCOMPARE(profile->attendanceTile()->color(), AppColors::secondary());

    // "Last Payment" is the one row that depends on payments, and it comes last.
    QStringList membership{"Plan", "Monthly Fee", "Join Date", "Expiry"};
    if (full)
        membership << "Last Payment";
    QCOMPARE(rowLabels(profile->membershipCard()), membership);
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Monthly Fee")), QStringLiteral("Rs. 2,500"));
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Join Date")),
             full ? QStringLiteral("24 Feb 2025") : QStringLiteral("01 Jun 2024"));
    // 5 March plus the 20 seeded days. The two payments have not moved it.
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Expiry")), QStringLiteral("25 Mar 2025"));
    if (full)
        QCOMPARE(profile->membershipCard()->value(QStringLiteral("Last Payment")), QStringLiteral("14 Feb 2025"));

    const QStringList contact = full ? QStringList{"Phone", "CNIC", "Emergency"} : QStringList{"Phone"};
    QCOMPARE(rowLabels(profile->contactCard()), contact);
    QCOMPARE(profile->contactCard()->value(QStringLiteral("Phone")), QStringLiteral("0300-1234567"));
    // The notes card exists either way and is hidden when there are no notes. isVisible() can be
    // true because the page sits in a window that is really shown.
    QCOMPARE(profile->notesCard()->isVisible(), full);
    if (full)
        QCOMPARE(profile->notesCard()->rows().first().value, QStringLiteral("Knee injury: no squats."));
}

// Texts that break careless display or storage: right-to-left script with an emoji, markup, SQL
// quoting, and one word of 10,000 characters that offers no blank to wrap at.
void TstMemberProfileScreen::texts_shownAsStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Urdu and emoji") << QStringLiteral("علی رضا 💪🏽");
    QTest::newRow("markup stays text") << QStringLiteral("<b>Ali</b> <img src=\"x.png\">");
    QTest::newRow("quotes and SQL") << QStringLiteral("O'Brien\"; DROP TABLE members; --");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('W'));
}

void TstMemberProfileScreen::texts_shownAsStored()
{
    QFETCH(QString, text);
    Extras extras;
    extras.name = text;
    extras.notes = text;
    const Member member = addMember(20, QStringLiteral("active"), extras);
    // The plan is written directly, as addMember() has no parameter for it. Values are bound to
    // the placeholders, so the row with quotes and SQL is stored as it stands.
    db().exec(QStringLiteral("UPDATE members SET plan = ? WHERE id = ?"), {text, *member.id});
    MemberProfileScreen *profile = openProfile(*member.id);
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Plan")), text);
    QCOMPARE(profile->header()->nameText(), text);
    QCOMPARE(profile->notesCard()->rows().first().value, text);
    // A QLabel guesses the format by default and would render the tags, hiding them from the
    // reader. Any label that holds the markup therefore has to be set to plain text; the other
    // rows contain no "<b>" and pass through here.
    for (QLabel *label : profile->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("<b>")))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // However long the texts, the page fits a narrow window without clipping.
    const int least = profile->findChild<QWidget *>(QStringLiteral("profilePage"))->minimumSizeHint().width();
    QVERIFY2(least <= 800, qPrintable(QString::number(least)));
    // The title bar may shorten the name, so the test asks no more than that it is not longer than
    // the text; the full name is checked in the header above.
    QVERIFY(profile->titleBar()->title().size() <= text.size());
}

// The tag, its colour and the description belong to the second card, which changes with the days:
// the overdue alert for a passed expiry, else the expiry reminder. An inactive member also gets
// the comeback card, just before the direct chat.
void TstMemberProfileScreen::reminder_cardsByDaysLeft_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QColor>("tagColor");
    QTest::addColumn<QString>("description");

    const QString welcome = QStringLiteral("Welcome Message");
    const QString overdue = QStringLiteral("Overdue Alert");
    const QString expiry = QStringLiteral("Fee Expiry Reminder");
    const QString comeback = QStringLiteral("Motivation Comeback");
    const QString chat = QStringLiteral("Open Direct Chat");
    QTest::newRow("12 days overdue") << -12 << "expired" << QStringList{welcome, overdue, chat} << "12d Overdue"
                                     << AppColors::error()
                                     << "Notify member that their active package expired 12 days ago.";
    QTest::newRow("1 day overdue") << -1 << "expired" << QStringList{welcome, overdue, chat} << "1d Overdue"
                                   << AppColors::error()
                                   << "Notify member that their active package expired 1 day ago.";
    // Overdue in the header and the list: never "Paid/Active" here.
    QTest::newRow("ends today") << 0 << "active" << QStringList{welcome, expiry, chat} << "Due today"
                                << AppColors::error() << "Remind member that their package will expire in 0 days.";
    // "1 day" here and "0 days" in the row above cover the plural: 1 is the sole singular.
    QTest::newRow("tomorrow") << 1 << "active" << QStringList{welcome, expiry, chat} << "Due in 1d"
                              << AppColors::amber() << "Remind member that their package will expire in 1 day.";
    QTest::newRow("3 days left") << 3 << "active" << QStringList{welcome, expiry, chat} << "Due in 3d"
                                 << AppColors::amber() << "Remind member that their package will expire in 3 days.";
    QTest::newRow("10 days left") << 10 << "active" << QStringList{welcome, expiry, chat} << "Paid/Active"
                                  << AppColors::accent() << "Remind member that their package will expire in 10 days.";
    // The Inactive tag replaces the one for the days, while the choice of card and its description
    // still go by the expiry: 10 days ahead keeps the expiry reminder.
    QTest::newRow("inactive, 10 days ahead")
        << 10 << "inactive" << QStringList{welcome, expiry, comeback, chat} << "Inactive" << AppColors::textHint()
        << "Remind member that their package will expire in 10 days.";
    QTest::newRow("inactive, 25 days overdue")
        << -25 << "inactive" << QStringList{welcome, overdue, comeback, chat} << "Inactive" << AppColors::textHint()
        << "Notify member that their active package expired 25 days ago.";
}

// Compares the cards in order, walks them with the Tab key and then checks the tags. The dialog is
// left open at the end and cleanup() removes it.
void TstMemberProfileScreen::reminder_cardsByDaysLeft()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(QStringList, titles);
    QFETCH(QString, tag);
    QFETCH(QColor, tagColor);
    QFETCH(QString, description);
    MemberProfileScreen *profile = openProfile(*addMember(daysLeft, status).id);
    ReminderDialog *dialog = openReminder(profile);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Send Reminder"));

    QStringList shown;
    for (const ReminderOptionCard *card : dialog->cards())
        shown << card->option().title;
    QCOMPARE(shown, titles);
    // The keyboard walks the cards top to bottom, then "Cancel".
    for (ReminderOptionCard *card : dialog->cards()) {
        // The first round also proves that the first card has the focus as soon as the dialog
        // opens. Each Tab then has to land on the next card.
        QCOMPARE(QApplication::focusWidget(), card);
        QTest::keyClick(card, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")));
    // Index 1 is in range because the titles compared above have at least three entries, the first
    // of them the welcome message.
    const ProfileRules::ReminderOption second = dialog->cards().at(1)->option();
    QCOMPARE(second.tag.text, tag);
    QCOMPARE(second.tag.color, tagColor);
    QCOMPARE(second.description, description);
    QCOMPARE(dialog->card(Reminder::Welcome)->option().tag.text, QStringLiteral("Onboarding"));
    QCOMPARE(dialog->card(Reminder::Welcome)->option().tag.color, AppColors::secondary());
    QCOMPARE(dialog->card(Reminder::DirectChat)->option().tag.text, QStringLiteral("Quick Chat"));
    // card() gives null for an option that is not offered, and the comeback card is offered to
    // inactive members alone. Its presence is already settled by the list of titles.
    if (ReminderOptionCard *card = dialog->card(Reminder::Motivation)) {
        QCOMPARE(card->option().tag.text, QStringLiteral("Inactive"));
        QCOMPARE(card->option().tag.color, AppColors::textHint());
    }
}

void TstMemberProfileScreen::reminder_sendsTheChosenMessage_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Reminder>("card");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QString>("contains"); // empty: a chat without text
    // The message carries the expiry as stored, 2025-03-15, unlike the membership card on the
    // page, which shows 15 Mar 2025.
    QTest::newRow("welcome, stored expiry form")
        << 10 << "active" << Reminder::Welcome << false << "⏰ Valid Until: 2025-03-15";
    // The asterisks are WhatsApp's mark for bold text and part of the message, as is the fixed
    // "day(s)".
    QTest::newRow("overdue alert") << -12 << "expired" << Reminder::Overdue << true
                                   << "Your membership expired *12 day(s) ago*.";
    QTest::newRow("expiry reminder, today")
        << 0 << "active" << Reminder::ExpiryReminder << false << "Your membership expires in *0 day(s)*.";
    QTest::newRow("motivation comeback") << 10 << "inactive" << Reminder::Motivation << true
                                         << "💪 We Miss You at Brightmoor Gym!";
    QTest::newRow("direct chat") << 10 << "active" << Reminder::DirectChat << false << "";
}

// Picks a card by mouse or keyboard, then checks three results: the link handed to the opener, the
// member's stored row, and that the page neither reloaded nor showed a message.
void TstMemberProfileScreen::reminder_sendsTheChosenMessage()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(Reminder, card);
    QFETCH(bool, byKeyboard);
    QFETCH(QString, contains);
    // Written before the page opens; the comeback message quotes the name.
    Settings::gymName.write(QStringLiteral("Brightmoor Gym"));
    const Member member = addMember(daysLeft, status);
    MemberProfileScreen *profile = openProfile(*member.id);
    const int loads = profile->reloadCount();
    // A QPointer, because the dialog may be deleted once a card is chosen. The wait below accepts
    // both a deleted and a merely hidden dialog.
    QPointer<ReminderDialog> dialog = openReminder(profile);
    QVERIFY(dialog);

    ReminderOptionCard *chosen = dialog->card(card);
    QVERIFY(chosen);
    if (byKeyboard) {
        chosen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chosen, Qt::Key_Return);
    } else {
        QTest::mouseClick(chosen, Qt::LeftButton);
    }
    QTRY_VERIFY(!dialog || !dialog->isVisible());

    // The test environment records the links here, so the test can read what would have been
    // opened. Exactly one is expected per choice.
    const QList<QUrl> opened = m_ui->env().urlOpener().opened;
    QCOMPARE(opened.size(), 1);
    // The stored 0300-1234567 loses its hyphen, and its leading 0 gives way to 92.
    QCOMPARE(opened.first().path(), QStringLiteral("/923001234567"));
    // A direct chat must have no query at all; an empty "text" item would fail here too.
    if (contains.isEmpty()) {
        QVERIFY(!opened.first().hasQuery());
    } else {
        QVERIFY2(linkText(opened.first()).contains(contains), qPrintable(linkText(opened.first())));
    }
    // A fee reminder handed to WhatsApp marks the member reminded; the other
    // messages mark nothing. Nothing reloads.
    const bool feeReminder = card == Reminder::Overdue || card == Reminder::ExpiryReminder;
    Member stored = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(stored.reminderSent, feeReminder ? 1 : 0);
    // reminderSent has been checked and updatedAt may move with that write, so both are set back
    // to the seeded values. Comparing the whole member then catches a change to any other compared
    // field.
    stored.reminderSent = member.reminderSent;
    stored.updatedAt = member.updatedAt;
    QCOMPARE(stored, member);
    QCOMPARE(profile->reloadCount(), loads);
    QCOMPARE(messageTexts(profile), QStringList());
}

// The bar's wording depends on the card: "the reminder was not sent" for the two fee reminders,
// "the message was not sent" for welcome and comeback, and no such ending for a direct chat, which
// carries no message.
void TstMemberProfileScreen::reminder_notOpenedShowsARedBarAndMarksNothing_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Reminder>("card");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("error");
    const QString reminder =
        QStringLiteral("error: Could not open WhatsApp for Ali Raza (0300-1234567) — the reminder was not sent.");
    const QString message =
        QStringLiteral("error: Could not open WhatsApp for Ali Raza (0300-1234567) — the message was not sent.");
    QTest::newRow("overdue alert") << -12 << "expired" << Reminder::Overdue << "0300-1234567" << reminder;
    QTest::newRow("expiry reminder") << 3 << "active" << Reminder::ExpiryReminder << "0300-1234567" << reminder;
    // A phone without digits ends in the same kind of bar as a link that would not open, with the
    // stored text "none" quoted in it.
    QTest::newRow("no digits to send to")
        << 3 << "active" << Reminder::ExpiryReminder << "none"
        << "error: Could not open WhatsApp for Ali Raza (none) — the reminder was not sent.";
    QTest::newRow("welcome") << 10 << "active" << Reminder::Welcome << "0300-1234567" << message;
    QTest::newRow("motivation") << 10 << "inactive" << Reminder::Motivation << "0300-1234567" << message;
    QTest::newRow("direct chat") << 10 << "active" << Reminder::DirectChat << "0300-1234567"
                                 << "error: Could not open WhatsApp for Ali Raza.";
}

void TstMemberProfileScreen::reminder_notOpenedShowsARedBarAndMarksNothing()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(Reminder, card);
    QFETCH(QString, phone);
    QFETCH(QString, error);
    // Set before the card is clicked, so the attempt to open the link is refused.
    m_ui->env().urlOpener().openable = false;
    const Member added = addMember(daysLeft, status);
    db().exec(QStringLiteral("UPDATE members SET phone = ? WHERE id = ?"), {phone, *added.id});
    // Read again after the direct update, so that the comparison at the end starts from the row as
    // it really stands, phone included.
    const Member member = *MemberRepository().getMemberById(*added.id);
    MemberProfileScreen *profile = openProfile(*member.id);
    QPointer<ReminderDialog> dialog = openReminder(profile);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->card(card), Qt::LeftButton);
    QTRY_VERIFY(!dialog || !dialog->isVisible());

    QVERIFY(m_ui->env().urlOpener().opened.isEmpty());
    QCOMPARE(messageTexts(profile), QStringList{error});
    // Unlike the test for a sent message, nothing is set back first: neither the reminder mark nor
    // the time of change may have moved.
    QCOMPARE(*MemberRepository().getMemberById(*member.id), member);
    // The button is still there for another try.
    QVERIFY(profile->reminderButton()->isVisibleTo(profile));
    QVERIFY(profile->reminderButton()->isEnabled());
}

// Covers an active member without a freeze; the reactivate and freeze tests check the entries for
// the other states.
void TstMemberProfileScreen::menu_entriesInOrderWithNames()
{
    MemberProfileScreen *profile = openProfile(*addMember(10).id);
    QToolButton *menuButton = profile->menuButton();
    QVERIFY(!menuButton->toolTip().isEmpty());
    QVERIFY(!menuButton->accessibleName().isEmpty());
    QVERIFY(menuButton->isEnabled());
    QCOMPARE(menuButton->menu(), profile->menu());
    QStringList entries;
    for (const QAction *action : profile->menu()->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList{"Edit Member", "Adjust Expiry Days", "Freeze Membership", "Deactivate Member"}));
    QCOMPARE(ToneMenu::toneOf(profile->adjustAction()), AppColors::orange());
    QCOMPARE(ToneMenu::toneOf(profile->deactivateAction()), AppColors::error());
    QCOMPARE(ToneMenu::toneOf(profile->editAction()), AppColors::textPrimary());
    // Tab goes back, menu, WhatsApp, then the two actions at the foot.
    QList<QWidget *> order{profile->titleBar()->backButton(), menuButton,
                           profile->contactCard()->findChild<QToolButton *>(QStringLiteral("whatsAppButton")),
                           profile->collectButton(), profile->reminderButton()};
    order.first()->setFocus(Qt::TabFocusReason);
    // Tab is sent to whatever has the focus now, so a control that slips in between fails at that
    // step, and its position in the list tells where.
    for (QWidget *next : order.mid(1)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Every icon-only button says what it does.
    for (const QToolButton *button : profile->findChildren<QToolButton *>()) {
        if (button->isVisibleTo(profile) && button->text().isEmpty())
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
    }
}

// Opens the card first and the receipt second, using the type of the printable inside the preview
// to tell which one the page chose.
void TstMemberProfileScreen::print_receiptOfTheNewestFeeAndTheCard()
{
    Extras extras;
    extras.name = QStringLiteral("Fatima Khan");
    const Member member = addMember(10, QStringLiteral("active"), extras);
    MemberProfileScreen *profile = openProfile(*member.id);
    QToolButton *button = profile->printButton();
    QVERIFY(button->isEnabled());
    QVERIFY(!button->toolTip().isEmpty());
    QCOMPARE(button->menu()->actions(), (QList<QAction *>{profile->printReceiptAction(), profile->printCardAction()}));
    // No fee yet: nothing to print a receipt of.
    QVERIFY(!profile->printReceiptAction()->isEnabled());

    profile->printCardAction()->trigger();
    auto *preview = profile->findChild<PrintPreview *>();
    QVERIFY(preview);
    // The choice holds a general printable, so a successful cast is the proof that a card was
    // prepared; the receipt below is told apart in the same way.
    const auto *card = dynamic_cast<const CardPrintable *>(preview->choice().printable.get());
    QVERIFY(card);
    QCOMPARE(card->card().fullName, QStringLiteral("Fatima Khan"));
    QCOMPARE(card->card().payload, member.rollLabel());
    const QPointer<PrintPreview> closed = preview;
    preview->close();
    // Waits until the preview is destroyed, not just closed. Otherwise findChild() further down
    // could return this old preview, which still holds the card.
    QTRY_VERIFY(!closed);

    pay(*member.id, 2500, QStringLiteral("2025-02-01"));
    // The later of the two fees, so the receipt has to show Rs. 3,000 and not the 2,500 from
    // February.
    pay(*member.id, 3000, QStringLiteral("2025-03-01"));
    // The payments were written behind the page's back; without this the receipt action would stay
    // disabled.
    profile->reload();
    QTRY_VERIFY(profile->printReceiptAction()->isEnabled());
    profile->printReceiptAction()->trigger();
    preview = profile->findChild<PrintPreview *>();
    QVERIFY(preview);
    const auto *receipt = dynamic_cast<const ReceiptPrintable *>(preview->choice().printable.get());
    QVERIFY(receipt);
    QCOMPARE(receipt->data().amount, QStringLiteral("Rs. 3,000"));
    QCOMPARE(receipt->data().memberName, QStringLiteral("Fatima Khan"));
    const QPointer<PrintPreview> gone = preview;
    preview->close();
    QTRY_VERIFY(!gone);
}

void TstMemberProfileScreen::edit_reloadsOnlyAfterASave()
{
    const Member member = addMember(10);
    MemberProfileScreen *profile = openProfile(*member.id);
    const int loads = profile->reloadCount();

    // Left without saving: nothing to reload.
    profile->editAction()->trigger();
    auto *form = qobject_cast<AddMemberScreen *>(m_stack->top());
    QVERIFY(form);
    QVERIFY(form->isEditMode());
    // Leaves the form the way a user going back would, with no result from a save, so the reload
    // count has to stay put.
    m_stack->pop();
    QCOMPARE(profile->reloadCount(), loads);
    QCOMPARE(m_stack->top(), profile);

    profile->editAction()->trigger();
    form = qobject_cast<AddMemberScreen *>(m_stack->top());
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("Ali Raza Khan"));
    form->save();
    QTRY_COMPARE(m_stack->top(), profile);
    // Exactly one more load: a second one would mean that both the save and the return to the page
    // trigger it.
    QCOMPARE(profile->reloadCount(), loads + 1);
    QCOMPARE(profile->header()->nameText(), QStringLiteral("Ali Raza Khan"));
    QCOMPARE(profile->titleBar()->title(), QStringLiteral("Ali Raza Khan"));
    // The form came and went above the profile, which itself stayed on the stack.
    QCOMPARE(m_closed, 0);
}

void TstMemberProfileScreen::deactivate_asksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("confirmed") << true << false;
    QTest::newRow("cancelled") << false << false;
    QTest::newRow("confirmed, the write fails") << true << true;
}

void TstMemberProfileScreen::deactivate_asksFirst()
{
    QFETCH(bool, confirm);
    QFETCH(bool, writeFails);
    const Member member = addMember(10);
    // The trigger aborts updates that set the status, so loading the page still works and the
    // failure comes exactly at the deactivation. Its text, "disk is full", is what the red bar has
    // to pass on.
    if (writeFails)
        db().exec(QStringLiteral("CREATE TRIGGER no_status BEFORE UPDATE OF status ON members "
                                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    // Held in a QPointer because a confirmed deactivation closes the page and destroys it.
    QPointer<MemberProfileScreen> profile = openProfile(*member.id);
    profile->deactivateAction()->trigger();

    // Nothing is written before the answer.
    QPointer<ConfirmDialog> question = profile->deactivateConfirmation();
    QVERIFY(question);
    QCOMPARE(question->message(),
             QStringLiteral("Deactivate Ali Raza? They stay in your records and can be reactivated."));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("Deactivate"));
    QCOMPARE(MemberRepository().getMemberById(*member.id)->status, QStringLiteral("active"));
    // A second trigger while asked does not stack a second question.
    profile->deactivateAction()->trigger();
    // The same object must still be the question; a new one would leave two dialogs to answer.
    QCOMPARE(profile->deactivateConfirmation(), question.data());

    QTest::mouseClick(confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!question || !question->isVisible());

    // Only a confirmed change that was also written closes the page. Cancelling and a failed write
    // both leave the member active and the profile open.
    const bool deactivated = confirm && !writeFails;
    QCOMPARE(MemberRepository().getMemberById(*member.id)->status,
             deactivated ? QStringLiteral("inactive") : QStringLiteral("active"));
    QCOMPARE(m_closed, deactivated ? 1 : 0);
    QCOMPARE(m_stack->depth(), deactivated ? 0 : 1);
    if (deactivated) {
        // The page goes a little after it leaves the stack, hence the wait. The return keeps the
        // checks below from using a page that no longer exists.
        QTRY_VERIFY(!profile);
        return;
    }
    QVERIFY(profile);
    // Cancelling is silent; a failed write names the member and the cause.
    QCOMPARE(messageTexts(profile), writeFails ? QStringList{QStringLiteral("error: Could not deactivate Ali Raza: "
                                                                            "disk is full")}
                                               : QStringList());
}

// The status column is the one expected afterwards, since every member here is seeded as inactive.
// A date of today or later brings back "active", a passed one "expired".
void TstMemberProfileScreen::reactivate_followsTheExpiry_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("bar");
    QTest::newRow("expiry ahead") << 10 << "active"
                                  << "Active"
                                  << "ok: Ali Raza is active again";
    // Stored status and badge part ways at day 0: the member is active again, but the header
    // already says Overdue.
    QTest::newRow("expiry today") << 0 << "active"
                                  << "Overdue"
                                  << "ok: Ali Raza is active again";
    QTest::newRow("expiry passed") << -5 << "expired"
                                   << "Overdue"
                                   << "ok: Ali Raza is back, with the membership expired: collect the fee to renew it";
    // "inactive" as the expected status also tells the test to make the write fail.
    QTest::newRow("the write fails") << 10 << "inactive"
                                     << "Inactive"
                                     << "error: Could not reactivate Ali Raza: disk is full";
}

void TstMemberProfileScreen::reactivate_followsTheExpiry()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(QString, badge);
    QFETCH(QString, bar);
    const Member member = addMember(daysLeft, QStringLiteral("inactive"));
    // Both marks are set beforehand, so a reactivation that cleared either of them would show up
    // in the comparison below; left at 0 they could not reveal it.
    db().exec(QStringLiteral("UPDATE members SET notification_dismissed = 1, fee_reminded = 1 WHERE id = ?"),
              {*member.id});
    if (status == QStringLiteral("inactive"))
        db().exec(QStringLiteral("CREATE TRIGGER no_status BEFORE UPDATE OF status ON members "
                                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    // Taken after the direct update, so the marks are part of the baseline.
    const Member before = *MemberRepository().getMemberById(*member.id);
    MemberProfileScreen *profile = openProfile(*member.id);

    // An inactive member is offered the way back, not a second deactivation.
    QStringList entries;
    for (const QAction *action : profile->menu()->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList{"Edit Member", "Adjust Expiry Days", "Reactivate"}));
    // Unlike deactivating, this asks no question: the result is checked straight away.
    profile->reactivateAction()->trigger();

    Member after = *MemberRepository().getMemberById(*member.id);
    QCOMPARE(after.status, status);
    // Only the status moves: expiry and both marks stay as they were.
    after.status = before.status;
    after.updatedAt = before.updatedAt;
    QCOMPARE(after, before);
    QCOMPARE(m_closed, 0);
    QCOMPARE(profile->header()->statusBadge()->text(), badge);
    QCOMPARE(messageTexts(profile), QStringList{bar});
    entries.clear();
    for (const QAction *action : profile->menu()->actions())
        entries << action->text();
    // The last entry shows whether the menu followed the change: it becomes "Deactivate Member"
    // after a success and stays "Reactivate" when the write failed.
    QCOMPARE(entries.last(),
             status == QStringLiteral("inactive") ? QStringLiteral("Reactivate") : QStringLiteral("Deactivate Member"));
}

// No member has id 4242 in the new database, so the page has nothing to show and closes itself.
// The stack is back at its root and the page is destroyed.
void TstMemberProfileScreen::missingMember_closesThePage()
{
    QPointer<MemberProfileScreen> profile = openProfile(4242);
    QTRY_COMPARE(m_closed, 1);
    QCOMPARE(m_stack->depth(), 0);
    QTRY_VERIFY(!profile);
}

// A sheet causes one reload when it closes, whether or not it changed something: the first is
// dismissed, the second collects a fee.
void TstMemberProfileScreen::sheets_reloadWhenTheyClose()
{
    const Member member = addMember(-3, QStringLiteral("expired"));
    MemberProfileScreen *profile = openProfile(*member.id);
    const int loads = profile->reloadCount();

    profile->adjustAction()->trigger();
    QPointer<AdjustExpirySheet> adjust = shownWindow<AdjustExpirySheet>();
    QVERIFY(adjust);
    adjust->reject();
    // Waits for the reload before going on, so the fee sheet is opened on a settled page and the
    // next count is measured from a known value.
    QTRY_COMPARE(profile->reloadCount(), loads + 1);

    QTest::mouseClick(profile->collectButton(), Qt::LeftButton);
    QPointer<CollectFeeSheet> collect = shownWindow<CollectFeeSheet>();
    QVERIFY(collect);
    // The sheet works on the member the page is showing, which the comparison covers as a whole
    // and not just by id.
    QCOMPARE(collect->form()->renewal().member, *profile->member());
    QTest::mouseClick(collect->form()->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(profile->reloadCount(), loads + 2);
    // The month is added to the old expiry and not to today: 3 days before 5 March is 2 March, and
    // a month later is 2 April. From today that is 28 days.
    QCOMPARE(profile->member()->expiresOn, QStringLiteral("2025-04-02"));
    QCOMPARE(profile->daysLeftTile()->value(), QStringLiteral("28d"));
    QCOMPARE(profile->header()->statusBadge()->text(), QStringLiteral("Active"));
    QCOMPARE(profile->totalPaidTile()->value(), QStringLiteral("Rs. 2,500"));
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Last Payment")), QStringLiteral("05 Mar 2025"));
    // The first receipt number in a new database.
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Receipt")), QStringLiteral("R-000001"));
}

void TstMemberProfileScreen::freeze_thenUnfreezeFromTheMenu()
{
    const Member member = addMember(10);
    MemberProfileScreen *profile = openProfile(*member.id);
    // Reads the menu again at each call, because its entries change with the freeze.
    const auto menuEntries = [profile] {
        QStringList entries;
        for (const QAction *action : profile->menu()->actions())
            entries << action->text();
        return entries;
    };

    profile->freezeAction()->trigger();
    QPointer<FreezeSheet> sheet = shownWindow<FreezeSheet>();
    QVERIFY(sheet);
    // Today is the first frozen day, so 14 days run from 5 to 18 March, and the expiry moves by
    // the same 14 days, from 15 to 29 March.
    sheet->daysBox()->setValue(14);
    QCOMPARE(sheet->previewLabel()->text(),
             QStringLiteral("Frozen until 18 Mar 2025 • expiry 15 Mar 2025 → 29 Mar 2025"));
    // Without a reason nothing is written and the sheet stays.
    sheet->submit();
    QVERIFY(sheet);
    // The stored member is checked as well as the sheet: a sheet that stays open could still have
    // written the freeze.
    QCOMPARE(MemberRepository().getMemberById(*member.id)->frozenUntil, std::nullopt);
    sheet->reasonEdit()->setPlainText(QStringLiteral("Travelling"));
    sheet->submit();
    // The sheet deletes itself after a successful submit, which the QPointer reports as null.
    QTRY_VERIFY(!sheet);

    QTRY_COMPARE(profile->header()->statusBadge()->text(), QStringLiteral("Frozen until 18 Mar 2025"));
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Expiry")), QStringLiteral("29 Mar 2025"));
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Frozen")),
             QStringLiteral("until 18 Mar 2025: Travelling"));
    QCOMPARE(menuEntries(), (QStringList{"Edit Member", "Adjust Expiry Days", "Unfreeze", "Deactivate Member"}));

    profile->unfreezeAction()->trigger();
    sheet = shownWindow<FreezeSheet>();
    QVERIFY(sheet);
    // Freezing and unfreezing share one sheet class, so the mode is what tells that the right one
    // opened.
    QCOMPARE(sheet->mode(), FreezeSheet::Mode::Unfreeze);
    // The freeze is lifted on the day it began, so its full 14 days are taken back and the expiry
    // returns to 15 March.
    QCOMPARE(sheet->previewLabel()->text(), QStringLiteral("14 days given back • expiry 29 Mar 2025 → 15 Mar 2025"));
    sheet->reasonEdit()->setPlainText(QStringLiteral("Trip cancelled"));
    sheet->submit();
    QTRY_VERIFY(!sheet);
    QTRY_COMPARE(profile->header()->statusBadge()->text(), QStringLiteral("Active"));
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Expiry")), QStringLiteral("15 Mar 2025"));
    QCOMPARE(menuEntries(),
             (QStringList{"Edit Member", "Adjust Expiry Days", "Freeze Membership", "Deactivate Member"}));
}

// The preview has to state the last frozen day, counting today, and the moved expiry, or else the
// reason why a freeze is not possible.
void TstMemberProfileScreen::freeze_sheetSaysWhatItWouldDo_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<bool>("possible");
    // The shortest freeze: one day ends today itself, while the expiry still moves on by a day. It
    // also shows that a member due today can be frozen.
    QTest::newRow("due today, one day") << 0 << "active" << 1
                                        << "Frozen until 05 Mar 2025 • expiry 05 Mar 2025 → 06 Mar 2025" << true;
    // 27 days in March, 30 in April, 31 in May and 2 in June make 90, with 5 March as the first.
    // The expiry moves the same 90 days, from 15 March to 13 June.
    QTest::newRow("the most days") << 10 << "active" << 90
                                   << "Frozen until 02 Jun 2025 • expiry 15 Mar 2025 → 13 Jun 2025" << true;
    QTest::newRow("expired") << -2 << "expired" << 7 << "An expired membership cannot be frozen; collect the fee first."
                             << false;
}

void TstMemberProfileScreen::freeze_sheetSaysWhatItWouldDo()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, status);
    QFETCH(int, days);
    QFETCH(QString, preview);
    QFETCH(bool, possible);
    const Member member = addMember(daysLeft, status);
    MemberProfileScreen *profile = openProfile(*member.id);
    profile->freezeAction()->trigger();
    QPointer<FreezeSheet> sheet = shownWindow<FreezeSheet>();
    QVERIFY(sheet);
    sheet->daysBox()->setValue(days);
    QCOMPARE(sheet->previewLabel()->text(), preview);
    QCOMPARE(sheet->confirmButton()->isEnabled(), possible);
    sheet->reasonEdit()->setPlainText(QStringLiteral("Travelling"));
    // submit() is called directly, which gets past a disabled button. With a reason filled in, the
    // expired membership is the one thing left that can stop the write.
    sheet->submit();
    QTRY_COMPARE(MemberRepository().getMemberById(*member.id)->isFrozen(), possible);
    // A refused freeze keeps the sheet open, with its explanation still on show.
    if (!possible)
        QVERIFY(sheet);
}

// An adjustment is recorded as a payment of 0, so it moves the expiry and the date of the last
// payment but not the total.
void TstMemberProfileScreen::adjustment_showsNewExpiryAndLastPayment()
{
    const Member member = addMember(10);
    pay(*member.id, 2500, QStringLiteral("2025-02-20"));
    MemberProfileScreen *profile = openProfile(*member.id);
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Last Payment")), QStringLiteral("20 Feb 2025"));

    profile->adjustAction()->trigger();
    QPointer<AdjustExpirySheet> sheet = shownWindow<AdjustExpirySheet>();
    QVERIFY(sheet);
    sheet->adjustDays(7);
    sheet->reasonEdit()->setPlainText(QStringLiteral("Registered on the wrong plan"));
    sheet->submit();
    QTRY_VERIFY(!sheet);

    // 15 March plus the 7 days entered.
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Expiry")), QStringLiteral("22 Mar 2025"));
    // The amount-0 adjustment, dated today, is now the last payment.
    QCOMPARE(profile->membershipCard()->value(QStringLiteral("Last Payment")), QStringLiteral("05 Mar 2025"));
    QCOMPARE(profile->totalPaidTile()->value(), QStringLiteral("Rs. 2,500"));
}

void TstMemberProfileScreen::failedLoad_keepsWhatIsShown()
{
    const Member member = addMember(10);
    MemberProfileScreen *profile = openProfile(*member.id);
    // The new name is the probe: if a load that breaks off halfway had already updated the header,
    // it would read "Renamed" there.
    db().exec(QStringLiteral("UPDATE members SET full_name = 'Renamed' WHERE id = ?"), {*member.id});
    // Takes away one of the tables the page reads, so loading fails although the member's own row
    // is intact.
    db().exec(QStringLiteral("DROP TABLE attendance"));
    // Has to be announced before the reload. QtTest also fails the test if the message does not
    // come, so this checks that the cause is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading member profile: .*attendance")));
    profile->reload();
    QCOMPARE(profile->header()->nameText(), QStringLiteral("Ali Raza"));
    QVERIFY(!profile->isLoading());
    QCOMPARE(m_stack->depth(), 1);

    // A first load that fails shows why, with "Try Again", and no member.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading member profile: ")));
    MemberProfileScreen *second = openProfile(*member.id);
    QVERIFY(!second->isLoading());
    // With no earlier content to keep, the page switches to its empty state instead.
    auto *failed = qobject_cast<EmptyState *>(second->shownPage());
    QVERIFY(failed != nullptr);
    QCOMPARE(failed->title(), QStringLiteral("The member could not be loaded"));
    QVERIFY(!second->member());
    QVERIFY(!second->menuButton()->isEnabled());
    // The failed page stays on the stack above the first one, unlike the page of a missing member,
    // which closes.
    QCOMPARE(m_stack->depth(), 2);
}

// Widgets need a QApplication, which this creates after calling initMain().
QTEST_MAIN(TstMemberProfileScreen)
#include "tst_member_profile_screen.moc"
