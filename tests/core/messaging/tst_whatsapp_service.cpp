/*
 * Checks the texts WhatsAppService builds and the wa.me links it hands to the platform's URL
 * opener. Message tests pick a builder through compose, set or delete the matching settings row
 * through templateKey, and compare the result with a text written out in full. Link tests call
 * sendMessage or openChat and then look at what the opener was asked and told to open. The tests
 * share one TestEnv member, rebuilt around each run, so a changed template or a dropped table must
 * not be expected to survive into the next row. Most cases sit in data tables, with one row per
 * rule.
 */
#include <memory>
#include <stdexcept>

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "database/database_helper.h"
#include "database/settings.h"
#include "messaging/whatsapp_service.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "support/test_env.h"
#include "utils/database_error.h"

namespace {

// The member every message below is composed for.
const QString kGym = QStringLiteral("Iron Den");
const QString kName = QStringLiteral("Ali Khan");
const QString kRoll = QStringLiteral("7");
const QString kPlan = QStringLiteral("Basic Monthly");
const QString kPaid = QStringLiteral("05 Mar 2025");
const QString kExpiry = QStringLiteral("05 Apr 2025");
const QString kReceiptNo = QStringLiteral("R-000042");
constexpr double kJoiningFee = 1000.0;
constexpr double kMonthlyFee = 2499.5; // written as 2500

// Which builder a table row exercises, with the values that vary per row.
QString compose(const QString &kind, const QString &name, const QString &method, int days)
{
    // Only the receipt uses method and only the reminder uses days, so rows for other kinds fill
    // those columns with an empty string and 0.
    if (kind == QLatin1String("welcome"))
        return WhatsAppService::welcomeMessage(kGym, name, kRoll, kPlan, kJoiningFee, kMonthlyFee, kExpiry);
    if (kind == QLatin1String("receipt"))
        return WhatsAppService::paymentReceiptMessage(kGym, name, kRoll, kMonthlyFee, method, kPaid, kExpiry,
                                                      kReceiptNo);
    if (kind == QLatin1String("reminder"))
        return WhatsAppService::feeReminderMessage(kGym, name, kRoll, kMonthlyFee, days);
    if (kind == QLatin1String("motivation"))
        return WhatsAppService::inactiveMotivationMessage(kGym, name, kRoll);
    // A mistyped kind in a table stops here instead of running off the end of a function that must
    // return a string.
    throw std::logic_error("unknown builder");
}

// Gives the settings key whose template the builder of the same kind reads. The kinds must stay in
// step with compose, or a test would store one template and build a message from another.
QString templateKey(const QString &kind)
{
    if (kind == QLatin1String("welcome"))
        return QStringLiteral("welcome_message_template");
    if (kind == QLatin1String("receipt"))
        return QStringLiteral("receipt_template");
    if (kind == QLatin1String("reminder"))
        return QStringLiteral("fee_reminder_template");
    // Anything that is not one of the three kinds above lands here, so a wrong kind is caught by
    // compose and not by this function.
    return QStringLiteral("inactive_motivation_template");
}

// Serves as the expected text both for the stored default template and for the built-in fallback,
// so the two wordings must stay identical. The monthly fee of 2499.5 appears twice, both times
// rounded to 2500.
const QString kWelcome = QStringLiteral(
    "💪 Welcome to Iron Den!\n\nHi Ali Khan, you're officially a member!\n\n🔢 Your Roll No: *7*\n"
    "📋 Plan: Basic Monthly\n💰 Joining Fee Paid: Rs 1000\n📅 Monthly Fee: Rs 2500\n⏰ Valid Until: 05 Apr 2025\n\n"
    "From next month, just pay Rs 2500 to renew.\n\nTo check or renew, use Roll No: 7\n"
    "Questions? WhatsApp us anytime! 💪");

// Shared by the default and fallback tables like the welcome text. The gym name comes in twice, so
// a builder that filled only the first placeholder would fail.
const QString kMotivation =
    QStringLiteral("💪 We Miss You at Iron Den!\n\nHi Ali Khan, it's been a while since we saw you!\n\n"
                   "🏋️ Your fitness journey doesn't end here.\n"
                   "Every champion takes breaks — but the real ones come back stronger!\n\n"
                   "🔥 Your gym family is waiting for you.\nCome back and let's crush those goals together!\n\n"
                   "See you soon! 💪\n— Iron Den");

// The receipt as the stored default template words it: name and roll number share the Member line,
// and Amount comes before Type. The fallback receipt differs in both points, which lets a test
// tell which of the two sources was used.
QString defaultReceipt(const QString &label)
{
    return QStringLiteral("✅ Payment Received — Iron Den\n\nReceipt: R-000042\nMember: Ali Khan (Roll No: 7)\n"
                          "Amount: Rs 2500\nType: Monthly Fee\nMethod: ") +
           label + QStringLiteral("\nDate: 05 Mar 2025\nValid Until: 05 Apr 2025\n\nThank you! 💪 — Iron Den");
}

// The caller passes the whole expiry sentence because its wording, not just its number, changes
// once the membership has run out. With the default template the sentence carries asterisks,
// WhatsApp's mark for bold.
QString defaultReminder(const QString &sentence)
{
    return QStringLiteral("⚠️ Fee Reminder — Iron Den\n\nHi Ali Khan (Roll No: 7),\n\n") + sentence +
           QStringLiteral("\nMonthly Fee: Rs 2500\n\nPlease renew to continue training!\nContact: Iron Den");
}

// The receipt built when no usable template is stored. Roll No has a line of its own in asterisks
// and Type stands before Amount, unlike the default template.
QString fallbackReceipt(const QString &label)
{
    return QStringLiteral("✅ Payment Received — Iron Den\n\nReceipt: R-000042\nMember: Ali Khan\nRoll No: *7*\n"
                          "Type: Monthly Fee\nAmount: Rs 2500\nMethod: ") +
           label + QStringLiteral("\nDate: 05 Mar 2025\nValid Until: 05 Apr 2025\n\nThank you! 💪 — Iron Den");
}

// The reminder built when no usable template is stored. Its sentence is passed without asterisks,
// and the closing line reads differently from the default template's.
QString fallbackReminder(const QString &sentence)
{
    return QStringLiteral("⚠️ Fee Reminder — Iron Den\n\nHi Ali Khan (Roll No: 7),\n\n") + sentence +
           QStringLiteral("\nMonthly Fee: Rs 2500\n\nPlease renew to continue training!\n"
                          "Contact us anytime — Iron Den");
}

// An opener whose answers the test chooses.
class ScriptedOpener final : public UrlOpener
{
public:
    // Agreeing to the link lets sendMessage get as far as open, which is the step this class is
    // there to control.
    bool canOpen(const QUrl &) override { return true; }
    bool open(const QUrl &url) override
    {
        // Checked before accepts, so with throwOnOpen set the value of accepts has no effect.
        if (throwOnOpen)
            throw TravikError(QStringLiteral("no handler for ") + url.scheme());
        return accepts;
    }

    // False by default, so an opener installed without any setup declines the link after canOpen
    // has agreed to it.
    bool accepts = false;
    bool throwOnOpen = false;
};

} // namespace

// Qt Test calls the private slots by name: init and cleanup surround each test function and, for a
// table, each of its rows. The other slots can therefore change settings, the database or the
// opener without restoring them.
class TestWhatsAppService final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    // Destroys the old environment before init builds the next one. Assigning over it in init
    // alone would construct the new one while the old one still existed.
    void cleanup() { m_env.reset(); }

    // Qt Test pairs a table with its test by the _data suffix, so the two slots have to be renamed
    // together.
    void validPhones_data();
    void validPhones();
    void internationalForm_data();
    void internationalForm();

    void sendMessageLink_data();
    void sendMessageLink();
    void sendMessageRefusedLink();
    void sendMessageWithoutDigits_data();
    void sendMessageWithoutDigits();
    void sendMessageNotAccepted();
    void openerFailurePropagates();
    void openChat();
    void openChatRefusedOrEmpty();

    void defaultTemplates_data();
    void defaultTemplates();
    void fallbacks_data();
    void fallbacks();
    void customTemplates_data();
    void customTemplates();
    void messageAmounts_data();
    void messageAmounts();
    void methodLabels_data();
    void methodLabels();
    void settingsFailurePropagates();

private:
    // Owns the environment of the current run and is empty between cleanup and the next init.
    // References taken from urlOpener() must not outlive the test function.
    std::unique_ptr<TestEnv> m_env;
};

// Separators are ignored and the remaining digits must fit one of three shapes: 03 and nine more,
// 3 and nine more, or 923 and nine more. For example, "(0300) 123-4567" leaves 03001234567, which
// has the first shape.
void TestWhatsAppService::validPhones_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("valid");

    QTest::newRow("local with zero, blank") << "0312 3456789" << true;
    QTest::newRow("local without zero, dash") << "312-3456789" << true;
    QTest::newRow("international with plus") << "+92 312 3456789" << true;
    QTest::newRow("international bare") << "923001234567" << true;
    QTest::newRow("brackets and dashes") << "(0300) 123-4567" << true;
    // Ten digits is the right length for the form without a zero, but that form has to begin with
    // 3.
    QTest::newRow("landline 04, ten digits") << "0423456789" << false;
    QTest::newRow("nine digits from 923") << "923123456" << false;
    // Twelve digits is the length of the 923 form, so this row shows that length and prefix are
    // judged together.
    QTest::newRow("twelve digits from 03") << "031234567890" << false;
    QTest::newRow("ten digits from 03") << "0312345678" << false;
    // The 00 dialling prefix is not treated as a plus sign: the digits stay 00923123456789,
    // fourteen in all.
    QTest::newRow("double zero prefix") << "0092 312 3456789" << false;
    QTest::newRow("other country") << "+44 7911 123456" << false;
    QTest::newRow("empty") << "" << false;
    // Eleven Arabic-Indic digits spelling 03123456789. QChar::isDigit would accept them, so this
    // row fails if the digit filter is widened beyond ASCII.
    QTest::newRow("only non-ASCII digits") << "٠٣١٢٣٤٥٦٧٨٩" << false;
}

void TestWhatsAppService::validPhones()
{
    QFETCH(QString, phone);
    QFETCH(bool, valid);
    QCOMPARE(WhatsAppService::isValidPakistaniPhone(phone), valid);
}

// After separators are dropped, eleven digits from 0 lose the zero and gain 92, ten digits gain
// 92, and other lengths pass through. So "0312-3456789" becomes 03123456789 and then 923123456789.
// The conversion does not validate its input.
void TestWhatsAppService::internationalForm_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("expected");

    QTest::newRow("local with zero") << "0312-3456789"
                                     << "923123456789";
    QTest::newRow("with country code") << "+92 312 3456789"
                                       << "923123456789";
    QTest::newRow("local without zero") << "3123456789"
                                        << "923123456789";
    // Ten digits are prefixed on length alone. The leading zero is removed only from an
    // eleven-digit number.
    QTest::newRow("ten digits keep their zero") << "0312345678"
                                                << "920312345678";
    // A number that already begins with 92 still gets the prefix when it has ten digits, because
    // here too the length decides.
    QTest::newRow("ten digits from 92") << "9231234567"
                                        << "929231234567";
    QTest::newRow("long from 92 unchanged") << "92312345678901"
                                            << "92312345678901";
    QTest::newRow("eleven not from 0") << "12345678901"
                                       << "12345678901";
    QTest::newRow("short") << "12345"
                           << "12345";
    // An empty result means there is no number to link to; sendMessage and openChat leave the
    // opener alone for such input.
    QTest::newRow("no digits") << "phone: n/a"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWhatsAppService::internationalForm()
{
    QFETCH(QString, phone);
    QFETCH(QString, expected);
    QCOMPARE(WhatsAppService::toInternational(phone), expected);
}

// The expected link is held as bytes and compared with the encoded URL, so a change in escaping
// shows even where the decoded text would be the same.
void TestWhatsAppService::sendMessageLink_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("link");

    // A blank becomes %20 and not a plus sign.
    QTest::newRow("blank") << "0312-3456789"
                           << "Hi there" << QByteArray("https://wa.me/923123456789?text=Hi%20there");
    // The emoji is U+1F4AA, four bytes in UTF-8 and so four escapes. The ampersand must become
    // %26, since a bare one would end the text parameter and cut the message to its first words.
    QTest::newRow("emoji, ampersand, line break")
        << "03123456789"
        << "💪 Fee & more\nLine 2"
        << QByteArray("https://wa.me/923123456789?text=%F0%9F%92%AA%20Fee%20%26%20more%0ALine%202");
    // These are the characters JavaScript's encodeURIComponent leaves alone, so they must not be
    // escaped here either.
    QTest::newRow("unreserved marks stay")
        << "03123456789"
        << "Az09-_.!~*'()" << QByteArray("https://wa.me/923123456789?text=Az09-_.!~*'()");
    // Each of these marks could change how the link is read: a bare # would start the fragment, a
    // bare % would look like the start of an escape, and a plus sign is often decoded as a blank.
    QTest::newRow("reserved marks encoded")
        << "03123456789"
        << "a+b=c?d/e#f%g,h;i:j@k$l[m]"
        << QByteArray("https://wa.me/923123456789?text=a%2Bb%3Dc%3Fd%2Fe%23f%25g%2Ch%3Bi%3Aj%40k%24l%5Bm%5D");
    // The warning sign is two code points, U+26A0 and the variation selector U+FE0F. Both must
    // reach the link, giving E2 9A A0 and EF B8 8F.
    QTest::newRow("em dash, accent, variation selector")
        << "03123456789"
        << "Rs — é ⚠️"
        << QByteArray("https://wa.me/923123456789?text=Rs%20%E2%80%94%20%C3%A9%20%E2%9A%A0%EF%B8%8F");
    // The carriage return is kept next to the line feed; line ends are not normalised.
    QTest::newRow("carriage return and tab") << "03123456789"
                                             << "a\r\n\tb" << QByteArray("https://wa.me/923123456789?text=a%0D%0A%09b");
    // The text parameter stays in the link even when it has no value, which sets this apart from
    // the plain link openChat makes.
    QTest::newRow("empty message") << "03123456789"
                                   << "" << QByteArray("https://wa.me/923123456789?text=");
    // sendMessage does not require a valid Pakistani number. Five digits pass through the
    // conversion unchanged and are linked as they are.
    QTest::newRow("invalid number still sent") << "12345"
                                               << "x" << QByteArray("https://wa.me/12345?text=x");
}

void TestWhatsAppService::sendMessageLink()
{
    QFETCH(QString, phone);
    QFETCH(QString, message);
    QFETCH(QByteArray, link);

    QVERIFY(WhatsAppService::sendMessage(phone, message));

    FakeUrlOpener &opener = m_env->urlOpener();
    // QCOMPARE leaves the function on a mismatch, so the two size checks also protect the calls to
    // first() that follow.
    QCOMPARE(opener.asked.size(), 1);
    QCOMPARE(opener.opened.size(), 1);
    // The link checked with canOpen must be the one that is opened, or the check would say nothing
    // about it.
    QCOMPARE(opener.asked.first(), opener.opened.first());
    const QUrl &url = opener.opened.first();
    QCOMPARE(url.toEncoded(), link);
    // The handler reads back exactly the message that was composed.
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), message);
}

void TestWhatsAppService::sendMessageRefusedLink()
{
    // The refusal comes from canOpen here, so one question is recorded and open is not reached.
    m_env->urlOpener().openable = false;
    QVERIFY(!WhatsAppService::sendMessage(QStringLiteral("03123456789"), QStringLiteral("Hi")));
    QCOMPARE(m_env->urlOpener().asked.size(), 1);
    QVERIFY(m_env->urlOpener().opened.isEmpty());
}

void TestWhatsAppService::sendMessageWithoutDigits_data()
{
    QTest::addColumn<QString>("phone");
    QTest::newRow("empty") << "";
    // Only characters that may surround a phone number, so nothing is left once the separators are
    // gone.
    QTest::newRow("punctuation") << "+-- ()";
    QTest::newRow("letters") << "none";
}

void TestWhatsAppService::sendMessageWithoutDigits()
{
    QFETCH(QString, phone);
    QVERIFY(!WhatsAppService::sendMessage(phone, QStringLiteral("Hi")));
    // The missing number must be noticed before the opener is involved, so not even canOpen may be
    // called.
    QVERIFY(m_env->urlOpener().asked.isEmpty());
    QVERIFY(m_env->urlOpener().opened.isEmpty());
}

// Here canOpen agrees and open returns false, unlike the refused-link test, where open is not
// reached. This shows that the result of open decides what sendMessage returns.
void TestWhatsAppService::sendMessageNotAccepted()
{
    // A handler that declines the link is not reported as sent.
    PlatformServices::setUrlOpener(std::make_unique<ScriptedOpener>());
    QVERIFY(!WhatsAppService::sendMessage(QStringLiteral("03123456789"), QStringLiteral("Hi")));
}

void TestWhatsAppService::openerFailurePropagates()
{
    auto opener = std::make_unique<ScriptedOpener>();
    // Has to be set before the move below, which hands the opener to PlatformServices and leaves
    // this pointer null.
    opener->throwOnOpen = true;
    PlatformServices::setUrlOpener(std::move(opener));
    // An exception from the opener must come out of sendMessage as it is and not be turned into a
    // false result, which callers could not tell from a declined link.
    QVERIFY_THROWS_EXCEPTION(TravikError,
                             WhatsAppService::sendMessage(QStringLiteral("03123456789"), QStringLiteral("Hi")));
    // The same opener is still installed and still throws. openChat returns nothing, so the
    // exception is how its caller learns of the failure.
    QVERIFY_THROWS_EXCEPTION(TravikError, WhatsAppService::openChat(QStringLiteral("03123456789")));
}

void TestWhatsAppService::openChat()
{
    WhatsAppService::openChat(QStringLiteral("+92 312 3456789"));
    const FakeUrlOpener &opener = m_env->urlOpener();
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened.first().toEncoded(), QByteArray("https://wa.me/923123456789"));
    // A chat link ends after the number, without even an empty text parameter.
    QVERIFY(!opener.opened.first().hasQuery());
}

void TestWhatsAppService::openChatRefusedOrEmpty()
{
    FakeUrlOpener &opener = m_env->urlOpener();
    // Runs while the opener has not yet been told to refuse, so an empty asked list shows that the
    // missing digits alone stopped the call.
    WhatsAppService::openChat(QStringLiteral("n/a"));
    QVERIFY(opener.asked.isEmpty());

    opener.openable = false;
    WhatsAppService::openChat(QStringLiteral("03123456789"));
    // Counts only the second call, because the first one asked nothing.
    QCOMPARE(opener.asked.size(), 1);
    QVERIFY(opener.opened.isEmpty());
}

void TestWhatsAppService::defaultTemplates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    QTest::newRow("welcome") << "welcome"
                             << "" << 0 << kWelcome;
    QTest::newRow("receipt cash") << "receipt"
                                  << "cash" << 0 << defaultReceipt(QStringLiteral("Cash"));
    QTest::newRow("receipt easypaisa") << "receipt"
                                       << "easypaisa" << 0 << defaultReceipt(QStringLiteral("EasyPaisa"));
    QTest::newRow("receipt jazzcash") << "receipt"
                                      << "jazzcash" << 0 << defaultReceipt(QStringLiteral("JazzCash"));
    QTest::newRow("reminder 3 days left")
        << "reminder"
        << "" << 3 << defaultReminder(QStringLiteral("Your membership expires in *3 day(s)*."));
    // Zero days belongs to the not-yet-expired wording; the expired sentence starts at -1.
    QTest::newRow("reminder expires today")
        << "reminder"
        << "" << 0 << defaultReminder(QStringLiteral("Your membership expires in *0 day(s)*."));
    // The minus sign is dropped and the direction is put into words, so -1 reads "1 day(s) ago".
    // The asterisks still enclose the count and its unit.
    QTest::newRow("reminder expired yesterday")
        << "reminder"
        << "" << -1 << defaultReminder(QStringLiteral("Your membership expired *1 day(s) ago*."));
    QTest::newRow("reminder expired 5 days")
        << "reminder"
        << "" << -5 << defaultReminder(QStringLiteral("Your membership expired *5 day(s) ago*."));
    QTest::newRow("motivation") << "motivation"
                                << "" << 0 << kMotivation;
}

void TestWhatsAppService::defaultTemplates()
{
    QFETCH(QString, kind);
    QFETCH(QString, method);
    QFETCH(int, days);
    QFETCH(QString, expected);
    // A new database holds the default templates.
    QCOMPARE(compose(kind, kName, method, days), expected);
}

void TestWhatsAppService::fallbacks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    // A template made only of white space counts as missing, so clearing the field in either way
    // brings back the built-in text.
    const QString blanks = QStringLiteral("  \n\t ");
    QTest::newRow("welcome blank") << "welcome" << false << blanks << "" << 0 << kWelcome;
    QTest::newRow("welcome absent") << "welcome" << true << ""
                                    << "" << 0 << kWelcome;
    QTest::newRow("receipt blank") << "receipt" << false << blanks << "jazzcash" << 0
                                   << fallbackReceipt(QStringLiteral("JazzCash"));
    QTest::newRow("receipt empty") << "receipt" << false << ""
                                   << "cash" << 0 << fallbackReceipt(QStringLiteral("Cash"));
    // Combines two fallbacks: no stored template and a method that is not known, which is labelled
    // Cash.
    QTest::newRow("receipt absent") << "receipt" << true << ""
                                    << "card" << 0 << fallbackReceipt(QStringLiteral("Cash"));
    QTest::newRow("reminder 3 days left") << "reminder" << false << blanks << "" << 3
                                          << fallbackReminder(QStringLiteral("Your membership expires in 3 day(s)."));
    QTest::newRow("reminder expires today")
        << "reminder" << true << ""
        << "" << 0 << fallbackReminder(QStringLiteral("Your membership expires in 0 day(s)."));
    QTest::newRow("reminder expired 5 days")
        << "reminder" << false << blanks << "" << -5
        << fallbackReminder(QStringLiteral("Your membership expired 5 day(s) ago."));
    QTest::newRow("motivation blank") << "motivation" << false << blanks << "" << 0 << kMotivation;
    QTest::newRow("motivation absent") << "motivation" << true << ""
                                       << "" << 0 << kMotivation;
}

void TestWhatsAppService::fallbacks()
{
    QFETCH(QString, kind);
    QFETCH(bool, absent);
    QFETCH(QString, stored);
    QFETCH(QString, method);
    QFETCH(int, days);
    QFETCH(QString, expected);

    DatabaseHelper &db = DatabaseHelper::instance();
    // Deletes the row itself, because storing an empty string would still leave a row. The two
    // states reach the fallback differently and are tested apart; stored is ignored when absent is
    // true.
    if (absent)
        db.exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {templateKey(kind)});
    else
        Settings::set(templateKey(kind), stored);
    QCOMPARE(compose(kind, kName, method, days), expected);
}

void TestWhatsAppService::customTemplates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    // Outside the known phrase, an expired {days} brings its own unit and direction: -4 turns into
    // "4 day(s) ago" wherever it stands.
    QTest::newRow("reminder without the expires phrase") << "reminder"
                                                         << "{name}: {days}, again {days}"
                                                         << "Ali" << -4 << "Ali: 4 day(s) ago, again 4 day(s) ago";
    // The whole phrase is swapped, not just the number. Filling {days} alone would give "expires
    // in 2 day(s) ago day(s)".
    QTest::newRow("reminder plain expires phrase") << "reminder"
                                                   << "It expires in {days} day(s)!"
                                                   << "Ali" << -2 << "It expired 2 day(s) ago!";
    // Both phrases must be replaced before the bare placeholder, since filling {days} first would
    // destroy the text they are matched by.
    QTest::newRow("reminder both phrases")
        << "reminder"
        << "expires in *{days} day(s)* | expires in {days} day(s) | {days}"
        << "Ali" << -3 << "expired *3 day(s) ago* | expired 3 day(s) ago | 3 day(s) ago";
    QTest::newRow("reminder not expired keeps the wording") << "reminder"
                                                            << "expires in {days} day(s), {days}"
                                                            << "Ali" << 2 << "expires in 2 day(s), 2";
    // Placeholders the reminder does not supply stay in the message as typed and are not blanked
    // out.
    QTest::newRow("reminder amount and unknown braces") << "reminder"
                                                        << "Rs {amount} for {plan} {expiry}"
                                                        << "Ali" << 1 << "Rs 2500 for {plan} {expiry}";
    // White space matters only for deciding whether a template is blank; the text that is used
    // keeps its outer blanks and line end.
    QTest::newRow("stored value is not trimmed") << "motivation"
                                                 << "  Hi {name} ({roll_no})  \n"
                                                 << "Ali" << 0 << "  Hi Ali (7)  \n";
    QTest::newRow("receipt every placeholder")
        << "receipt"
        << "{gym}|{name}|{roll_no}|{amount}|{type}|{method}|{date}|{expiry}|{days}"
        << "Ali" << 0 << "Iron Den|Ali|7|2500|Monthly Fee|EasyPaisa|05 Mar 2025|05 Apr 2025|{days}";
    QTest::newRow("receipt number") << "receipt"
                                    << "{receipt_no}: Rs {amount} from {name}"
                                    << "Ali" << 0 << "R-000042: Rs 2500 from Ali";
    // Placeholders are filled one after another over the whole text, so a {plan} brought in by the
    // name is filled when its turn comes.
    QTest::newRow("name holding a later placeholder") << "welcome"
                                                      << "{name} on {plan}"
                                                      << "{plan} Fan" << 0 << "Basic Monthly Fan on Basic Monthly";
    // The gym is filled before the name, so a {gym} inside the name arrives too late. With the row
    // above, this fixes the order gym, name, plan.
    QTest::newRow("name holding an earlier placeholder") << "welcome"
                                                         << "{gym}: {name}"
                                                         << "{gym} Fan" << 0 << "Iron Den: {gym} Fan";
    QTest::newRow("welcome fees") << "welcome"
                                  << "{joining_fee}/{monthly_fee}/{expiry}"
                                  << "Ali" << 0 << "1000/2500/05 Apr 2025";
    QTest::newRow("motivation roll number") << "motivation"
                                            << "{roll_no} {name} {gym} {plan}"
                                            << "Ali" << 0 << "7 Ali Iron Den {plan}";
}

void TestWhatsAppService::customTemplates()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(int, days);
    QFETCH(QString, expected);

    Settings::set(templateKey(kind), stored);
    // The table has no method column; easypaisa is used throughout and shows up only in receipts
    // whose template contains {method}.
    QCOMPARE(compose(kind, name, QStringLiteral("easypaisa"), days), expected);
}

// Amounts are rounded to whole rupees with halves going away from zero, so 2499.5 gives 2500 and
// -2.5 gives -3. Nothing is grouped, and -0.4 must read 0, not -0.
void TestWhatsAppService::messageAmounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("half up") << 2499.5 << "2500";
    QTest::newRow("whole") << 2500.0 << "2500";
    QTest::newRow("no grouping") << 1234567.0 << "1234567";
    QTest::newRow("below half") << 999.4 << "999";
    QTest::newRow("half of one") << 0.5 << "1";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("small negative") << -0.4 << "0";
    QTest::newRow("negative half away from zero") << -2.5 << "-3";
}

void TestWhatsAppService::messageAmounts()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);

    // Templates reduced to the bare placeholders make the whole message equal to the formatted
    // number.
    Settings::set(QStringLiteral("receipt_template"), QStringLiteral("{amount}"));
    Settings::set(QStringLiteral("welcome_message_template"), QStringLiteral("{joining_fee} {monthly_fee}"));
    QCOMPARE(WhatsAppService::paymentReceiptMessage(kGym, kName, kRoll, amount, QStringLiteral("cash"), kPaid, kExpiry),
             expected);
    // A payment without a number: the template says so, the built-in text leaves the line out.
    Settings::set(QStringLiteral("receipt_template"), QStringLiteral("{receipt_no}"));
    QCOMPARE(WhatsAppService::paymentReceiptMessage(kGym, kName, kRoll, amount, QStringLiteral("cash"), kPaid, kExpiry),
             QStringLiteral("\u2014"));
    // The same amount is passed for both fees, so both must be formatted by the same rule.
    QCOMPARE(WhatsAppService::welcomeMessage(kGym, kName, kRoll, kPlan, amount, amount, kExpiry),
             expected + QLatin1Char(' ') + expected);
}

void TestWhatsAppService::methodLabels_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("label");

    QTest::newRow("cash") << "cash"
                          << "Cash";
    QTest::newRow("easypaisa") << "easypaisa"
                               << "EasyPaisa";
    QTest::newRow("jazzcash") << "jazzcash"
                              << "JazzCash";
    QTest::newRow("empty") << ""
                           << "Cash";
    QTest::newRow("unknown") << "bank"
                             << "Cash";
    // The comparison is case-sensitive and expects the stored value jazzcash. Passing the display
    // label falls back to Cash like other unknown text.
    QTest::newRow("label instead of value") << "JazzCash"
                                            << "Cash";
}

void TestWhatsAppService::methodLabels()
{
    QFETCH(QString, method);
    QFETCH(QString, label);
    QCOMPARE(WhatsAppService::methodLabel(method), label);
}

// A missing table must not be treated like a missing row: the row leads to the built-in text,
// while a failed read has to reach the caller as DatabaseError.
void TestWhatsAppService::settingsFailurePropagates()
{
    DatabaseHelper::instance().exec(QStringLiteral("DROP TABLE settings"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, WhatsAppService::inactiveMotivationMessage(kGym, kName, kRoll));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, WhatsAppService::feeReminderMessage(kGym, kName, kRoll, 1.0, 1));
}

// Supplies a main with a QCoreApplication and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWhatsAppService)
#include "tst_whatsapp_service.moc"
