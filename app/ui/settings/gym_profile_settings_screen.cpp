/*
 * Edits the gym's name, address, phone and WhatsApp number, kept as four stored settings. The
 * constructor builds a labelled field for each and a save button, then asks for a reload; load()
 * copies the settings into the fields, and save() writes the trimmed fields back in one
 * transaction. Return in a field and a click on the button both lead to save(), and an error in
 * loading or saving is shown to the user.
 */
#include "settings/gym_profile_settings_screen.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "utils/guard.h"

namespace {
constexpr int kColumnWidth = 600;
const QString kHintPhone = QStringLiteral("e.g. 0312-3456789");
} // namespace

GymProfileSettingsScreen::GymProfileSettingsScreen(bool embedded, QWidget *parent)
    : SettingsPage(QStringLiteral("Gym Profile"), embedded, kColumnWidth, parent)
{
    setObjectName(QStringLiteral("gymProfileSettingsScreen"));
    m_name = addField(QStringLiteral("Gym Name"), QStringLiteral("e.g. Brightmoor Gym Peshawar"), false);
    m_address = addField(QStringLiteral("Address"), QStringLiteral("e.g. Peshawar, KPK, Pakistan"), false);
    m_phone = addField(QStringLiteral("Gym Phone Number"), kHintPhone, true);
    m_whatsapp = addField(QStringLiteral("Owner WhatsApp Support"), kHintPhone, true);

    m_save = new BusyButton(QStringLiteral("Save Profile Details"), column()->parentWidget());
    m_save->setObjectName(QStringLiteral("saveProfile"));
    m_save->setToolTip(QStringLiteral("Save Profile Details (Ctrl+S)"));
    column()->addSpacing(AppMetrics::kSpaceS);
    column()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &GymProfileSettingsScreen::save);

    // Comes last because load() writes into the fields created above.
    reload();
}

LabeledTextField *GymProfileSettingsScreen::addField(const QString &label, const QString &hint, bool phone)
{
    auto *field = new LabeledTextField(label, column()->parentWidget());
    field->setPlaceholderText(hint);
    field->lineEdit()->setAccessibleName(label);
    // Asks an on-screen keyboard for dialling keys; it does not check what a hardware keyboard
    // types.
    if (phone)
        field->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(field, &LabeledTextField::returnPressed, this, &GymProfileSettingsScreen::save);
    column()->addWidget(field);
    return field;
}

void GymProfileSettingsScreen::load()
{
    Guard::guarded(
        QStringLiteral("Error loading gym profile: "),
        [this] {
            const QMap<QString, QString> settings =
                Settings::values({Settings::gymName.name(), Settings::gymAddress.name(), Settings::gymPhone.name(),
                                  Settings::ownerWhatsapp.name()});
            // A setting absent from the map comes back as an empty text and clears its field.
            m_name->setText(settings.value(Settings::gymName.name()));
            m_address->setText(settings.value(Settings::gymAddress.name()));
            m_phone->setText(settings.value(Settings::gymPhone.name()));
            m_whatsapp->setText(settings.value(Settings::ownerWhatsapp.name()));
        },
        [this](const QString &error) { showLoadError(QStringLiteral("Failed to load profile: ") + error); });
}

void GymProfileSettingsScreen::save()
{
    // Return in a field calls save() directly, past the button, so the busy state is checked here
    // as well.
    if (m_save->isBusy())
        return;
    m_save->setBusy(true);
    const bool saved = Guard::guarded(
        QStringLiteral("Error saving gym profile: "),
        [this] {
            // Saved as typed, only trimmed; an empty field stores an empty text.
            DatabaseHelper::instance().transaction([this] {
                Settings::gymName.write(m_name->text().trimmed());
                Settings::gymAddress.write(m_address->text().trimmed());
                Settings::gymPhone.write(m_phone->text().trimmed());
                Settings::ownerWhatsapp.write(m_whatsapp->text().trimmed());
                // Inside the transaction, so the log entry is kept or dropped together with the
                // four settings.
                ActivityLog::append(QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                                    QStringLiteral("Saved the gym profile"));
            });
        },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to save profile: ") + error);
        });
    // Reached after a failure too, since guarded() hands the error to the second function and
    // returns false. Without it the button would stay busy and block the next save.
    m_save->setBusy(false);
    if (saved)
        finishSave(QStringLiteral("\u2705 Profile settings saved!"));
}
