/*
 * Edits two day counts kept in Settings and writes them back. The constructor lays out notes,
 * headings and fields, then reload() fills the fields through load(). The button and the Return
 * key in either field both end in save(), which parses both texts, refuses out-of-range numbers at
 * their field, stores the pair with an activity log entry, and puts the stored numbers back into
 * the fields. Reads and writes run inside Guard::guarded, so a failure ends as a message to the
 * user.
 */
#include "settings/retention_settings_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnWidth = 550;

// The stored text is passed on unparsed, so the field shows what the database holds. The fallback
// steps in only when stored() has no value; a stored empty text stays empty.
QString storedOrDefault(const Settings::Number &setting)
{
    return setting.stored().value_or(QString::number(setting.fallback));
}

} // namespace

RetentionSettingsScreen::RetentionSettingsScreen(bool embedded, QWidget *parent)
    : SettingsPage(QStringLiteral("Grace Rules"), embedded, kColumnWidth, parent)
{
    setObjectName(QStringLiteral("retentionSettingsScreen"));
    addNote(
        QStringLiteral("\U0001F6E1\uFE0F  Overdue deactivation rules automatically enforce billing rules across your "
                       "members database to eliminate unpaid training leakages."),
        QStringLiteral("amber"));
    addHeading(QStringLiteral("Auto-Deactivate Grace Period"),
               QStringLiteral("Set the number of days a member can remain expired before their status is "
                              "automatically switched to INACTIVE."));
    m_grace = addNumberField(
        QStringLiteral("Grace Duration (Days)"),
        QStringLiteral("\U0001F4DD Example: If set to 20 days, members expiring on June 1 will remain as \"Expired\" "
                       "until June 21, with check-in warnings, and will then turn \"Inactive\" and lose access to "
                       "training packages."));
    m_grace->setObjectName(QStringLiteral("graceField"));

    column()->addSpacing(AppMetrics::kSpaceS);
    addNote(QStringLiteral("\U0001F4AA  Motivation reminders are sent to inactive members via notification to "
                           "encourage them to come back. No fee pressure \u2014 just inspiration!"),
            QStringLiteral("accent"));
    addHeading(QStringLiteral("Motivation Reminder Frequency"),
               QStringLiteral("How often (in days) should each inactive member receive a motivational comeback "
                              "notification?"));
    m_interval = addNumberField(
        QStringLiteral("Reminder Interval"),
        QStringLiteral("\U0001F4DD Example: If set to 3, each inactive member will receive one motivational "
                       "notification every 3 days reminding them to come back."));
    m_interval->setObjectName(QStringLiteral("intervalField"));

    m_save = new BusyButton(QStringLiteral("Save Retention Rules"), column()->parentWidget());
    m_save->setObjectName(QStringLiteral("saveRetention"));
    m_save->setToolTip(QStringLiteral("Save Retention Rules (Ctrl+S)"));
    AppTheme::setStyleProperty(m_save, "variant", QStringLiteral("amber"));
    column()->addSpacing(AppMetrics::kSpaceS);
    column()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &RetentionSettingsScreen::save);

    // Last, because load() writes to m_grace and m_interval, which are null until the fields above
    // are made.
    reload();
}

void RetentionSettingsScreen::addNote(const QString &text, const QString &tone)
{
    auto *note = new QLabel(text, column()->parentWidget());
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("retentionNote"));
    note->setProperty("note", tone);
    AppTheme::applyTextStyle(note, TextStyle::BodyMedium);
    column()->addWidget(note);
}

void RetentionSettingsScreen::addHeading(const QString &heading, const QString &line)
{
    auto *title = new QLabel(heading, column()->parentWidget());
    AppTheme::applyTextStyle(title, TextStyle::TitleLarge);
    column()->addWidget(title);
    auto *about = new QLabel(line, column()->parentWidget());
    about->setWordWrap(true);
    AppTheme::applyTextStyle(about, TextStyle::BodySmall);
    column()->addWidget(about);
}

LabeledTextField *RetentionSettingsScreen::addNumberField(const QString &label, const QString &example)
{
    auto *field = new LabeledTextField(label, column()->parentWidget());
    field->setSuffixText(QStringLiteral("Days"));
    field->lineEdit()->setAccessibleName(label);
    // Only a hint for on-screen keyboards: it checks nothing, and it allows a minus sign. Letters
    // and negative numbers can still arrive, so save() has to parse and check the text.
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(field, &LabeledTextField::returnPressed, this, &RetentionSettingsScreen::save);
    column()->addWidget(field);
    auto *text = new QLabel(example, column()->parentWidget());
    text->setWordWrap(true);
    AppTheme::applyTextStyle(text, TextStyle::BodySmall);
    column()->addWidget(text);
    return field;
}

void RetentionSettingsScreen::load()
{
    // Both reads share one guard. If the second one fails, the grace field already has its new
    // text while the interval field keeps its old one.
    Guard::guarded(
        QStringLiteral("Error loading grace settings: "),
        [this] {
            m_grace->setText(storedOrDefault(Settings::deactivateThresholdDays));
            m_interval->setText(storedOrDefault(Settings::motivationReminderIntervalDays));
        },
        [this](const QString &error) { showLoadError(QStringLiteral("Failed to load grace settings: ") + error); });
}

void RetentionSettingsScreen::save()
{
    // Return in a field reaches this method without the button, so the busy state has to be
    // checked here too.
    if (m_save->isBusy())
        return;
    // Text that is not a whole number stores the fallback; a sign is fine.
    const int grace = Settings::deactivateThresholdDays.parse(m_grace->text());
    const int interval = Settings::motivationReminderIntervalDays.parse(m_interval->text());
    // A negative grace period would make every expired member inactive at the next sweep.
    if (grace < 0) {
        // Only the first bad field is reported: with -1 and 0 typed, the grace error shows and the
        // interval is not checked until the next save. Nothing has been written at this point.
        m_grace->setErrorText(QStringLiteral("Enter 0 or more"));
        m_grace->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_grace->clearError();
    // Every 0 days, or less, means no interval at all between comeback alerts.
    if (interval < 1) {
        // The limits differ by one: 0 is a valid grace period but not a valid interval, so 0 and 1
        // are the smallest pair that can be stored.
        m_interval->setErrorText(QStringLiteral("Enter 1 or more"));
        m_interval->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_interval->clearError();
    m_save->setBusy(true);
    const bool saved = Guard::guarded(
        QStringLiteral("Error saving grace settings: "),
        [grace, interval] {
            // One transaction holds both values and the log entry, so that they are stored
            // together or not at all.
            DatabaseHelper::instance().transaction([grace, interval] {
                Settings::deactivateThresholdDays.write(grace);
                Settings::motivationReminderIntervalDays.write(interval);
                ActivityLog::append(QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                                    QStringLiteral("Saved retention settings: grace %1, reminders every %2")
                                        .arg(TextFormat::days(grace), TextFormat::days(interval)));
            });
        },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to save grace settings: ") + error);
        });
    // Reached after success and failure alike, since guarded() reports a failure through its
    // result. Without this line the check at the top would turn away every later save.
    m_save->setBusy(false);
    // After a failure the fields keep what was typed, so the user can try again.
    if (!saved)
        return;
    // What is stored, so a fallback taken for unreadable text shows.
    m_grace->setText(QString::number(grace));
    m_interval->setText(QString::number(interval));
    finishSave(QStringLiteral("\u2705 Grace settings saved successfully!"));
}
