#pragma once

#include "shell/settings_page.h"

#include <QList>

class Chip;
class BusyButton;
class TemplateCard;

// The texts of the WhatsApp messages, with the placeholder tags to copy.
// Reads the stored templates once, when it opens.
class WhatsAppTemplatesSettingsScreen final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhatsAppTemplatesSettingsScreen)

public:
    static constexpr int kTemplateCount = 5;

    explicit WhatsAppTemplatesSettingsScreen(bool embedded = false, QWidget *parent = nullptr);

    // In the order welcome, fee reminder, receipt, expiry alert, motivation.
    TemplateCard *card(int index) const { return m_cards.value(index); }
    QList<Chip *> tags() const { return m_tags; }
    BusyButton *saveButton() const { return m_save; }

    // The nine tags, braces included, in the order shown.
    static QStringList tagTexts();

public slots:
    void save() override;

protected:
    void load() override;

private:
    void addTagList();
    void copyTag(const QString &tag);

    QList<TemplateCard *> m_cards;
    QList<Chip *> m_tags;
    BusyButton *m_save = nullptr;
};
