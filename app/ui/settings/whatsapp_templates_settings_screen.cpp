/*
 * Lets the user edit five message templates and copy placeholder tags into them. The constructor
 * lays out the tag chips, one card per entry of kTemplates and the save button, then asks for the
 * stored texts. load() and save() walk kTemplates and m_cards by the same index, so a card and its
 * setting belong together by position alone. Both run under Guard::guarded, which turns an error
 * into a message on the page.
 */
#include "settings/whatsapp_templates_settings_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <array>

#include "activity/activity_log.h"
#include "database/database_helper.h"
#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/chip.h"
#include "kit/message_bar.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "settings/flow_layout.h"
#include "settings/template_card.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnWidth = 700;
constexpr int kCopiedBarMs = 1000;

// Ties one stored setting to the words on its card. setting points at the Settings object itself,
// so reading its name and writing its value go through the shared definition.
struct TemplateText
{
    const Settings::Template *setting;
    const char *title;
    const char *description;
};

// The order here is the order of the cards and of the indexes card() takes. The array's size is
// kTemplateCount: an entry too many does not compile, but a missing one would leave null pointers
// that the constructor then follows.
const std::array<TemplateText, WhatsAppTemplatesSettingsScreen::kTemplateCount> kTemplates{{
    {&Settings::welcomeTemplate, "\U0001F389 Welcome Message",
     "Message sent automatically when a new member registers."},
    {&Settings::feeReminderTemplate, "\u23F0 Fee Payment Reminder",
     "Message sent to remind members about upcoming fee expiries."},
    {&Settings::receiptTemplate, "\U0001F9FE Paid Invoice Receipt",
     "Receipt invoice format fired after successful payment collection."},
    {&Settings::expiryWarningTemplate, "\U0001F534 Expiry Danger Alert",
     "Alert sent immediately upon membership expiration."},
    {&Settings::motivationTemplate, "\U0001F4AA Inactive Motivation",
     "Motivational comeback message sent to inactive members. No fee talk \u2014 just inspiration to return!"},
}};

} // namespace

QStringList WhatsAppTemplatesSettingsScreen::tagTexts()
{
    return {
        QStringLiteral("{name}"),       QStringLiteral("{plan}"),   QStringLiteral("{expiry}"),
        QStringLiteral("{days}"),       QStringLiteral("{amount}"), QStringLiteral("{gym}"),
        QStringLiteral("{roll_no}"),    QStringLiteral("{method}"), QStringLiteral("{date}"),
        QStringLiteral("{receipt_no}"),
    };
}

WhatsAppTemplatesSettingsScreen::WhatsAppTemplatesSettingsScreen(bool embedded, QWidget *parent)
    : SettingsPage(QStringLiteral("WhatsApp Templates"), embedded, kColumnWidth, parent)
{
    setObjectName(QStringLiteral("whatsAppTemplatesSettingsScreen"));
    addTagList();
    for (const TemplateText &text : kTemplates) {
        auto *card = new TemplateCard(QString::fromUtf8(text.title), QString::fromUtf8(text.description),
                                      column()->parentWidget());
        // The editor is named after the setting's key, the same name load() looks the value up by.
        card->editor()->setObjectName(text.setting->name());
        column()->addWidget(card);
        m_cards.append(card);
    }
    m_save = new BusyButton(QStringLiteral("Save Templates Config"), column()->parentWidget());
    m_save->setObjectName(QStringLiteral("saveTemplates"));
    m_save->setToolTip(QStringLiteral("Save Templates Config (Ctrl+S)"));
    column()->addSpacing(AppMetrics::kSpaceS);
    column()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &WhatsAppTemplatesSettingsScreen::save);

    // Comes last because load() fills the cards by index and needs all five in m_cards.
    reload();
}

void WhatsAppTemplatesSettingsScreen::addTagList()
{
    addSectionLabel(QStringLiteral("VARIABLE CODES (Click to copy)"));
    auto *box = new QWidget(column()->parentWidget());
    auto *flow = new FlowLayout(box, AppMetrics::kSpaceS);
    for (const QString &tag : tagTexts()) {
        auto *chip = new Chip(tag, box);
        chip->setIconName(QStringLiteral("content_copy"));
        chip->setToolTip(QStringLiteral("Copy ") + tag);
        chip->setAccessibleName(QStringLiteral("Copy tag ") + tag);
        // tag is captured by value: the list it comes from is gone once the loop ends, long before
        // a click.
        connect(chip, &Chip::clicked, this, [this, tag] { copyTag(tag); });
        flow->addWidget(chip);
        m_tags.append(chip);
    }
    column()->addWidget(box);
}

void WhatsAppTemplatesSettingsScreen::copyTag(const QString &tag)
{
    PlatformServices::clipboard().setText(tag);
    MessageBar::showSuccess(this, QStringLiteral("Copied tag: ") + tag, kCopiedBarMs);
}

void WhatsAppTemplatesSettingsScreen::load()
{
    Guard::guarded(
        QStringLiteral("Error loading templates: "),
        [this] {
            QStringList keys;
            for (const TemplateText &text : kTemplates)
                keys.append(text.setting->name());
            // The values are read in one call before the first card is touched, so if the read
            // throws, the cards keep what they showed.
            const QMap<QString, QString> settings = Settings::values(keys);
            // A key missing from the map gives an empty string, which leaves that card empty.
            for (int i = 0; i < kTemplateCount; ++i)
                m_cards.at(i)->setText(settings.value(kTemplates.at(std::size_t(i)).setting->name()));
        },
        [this](const QString &error) { showLoadError(QStringLiteral("Failed to load templates: ") + error); });
}

void WhatsAppTemplatesSettingsScreen::save()
{
    // save() is a public slot and can be reached without the button, so the busy state is checked
    // here too and a second call during a save does nothing.
    if (m_save->isBusy())
        return;
    m_save->setBusy(true);
    const bool saved = Guard::guarded(
        QStringLiteral("Error saving templates: "),
        [this] {
            // Nothing is checked: an emptied template falls back to the built-in message.
            DatabaseHelper::instance().transaction([this] {
                // Surrounding white space is dropped: a card holding "  Hi {name} " is stored as
                // "Hi {name}", and one holding just spaces or line breaks is stored as empty. The
                // five writes and the log entry share one transaction.
                for (int i = 0; i < kTemplateCount; ++i)
                    kTemplates.at(std::size_t(i)).setting->write(m_cards.at(i)->text().trimmed());
                ActivityLog::append(QLatin1String(ActivityLog::Action::Settings), std::nullopt, std::nullopt,
                                    QStringLiteral("Saved the WhatsApp templates"));
            });
        },
        [this](const QString &error) {
            MessageBar::showError(this, QStringLiteral("Failed to save templates: ") + error);
        });
    // Cleared after success and failure alike; otherwise the check at the top would turn away the
    // next try.
    m_save->setBusy(false);
    if (saved)
        finishSave(QStringLiteral("\u2705 Templates saved successfully!"));
}
