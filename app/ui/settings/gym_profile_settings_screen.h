#pragma once

#include "shell/settings_page.h"

class LabeledTextField;
class BusyButton;

// The gym's own details: its name (which the dashboard and every WhatsApp
// message use), address, phone and the owner's WhatsApp number.
class GymProfileSettingsScreen final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GymProfileSettingsScreen)

public:
    explicit GymProfileSettingsScreen(bool embedded = false, QWidget *parent = nullptr);

    LabeledTextField *nameField() const { return m_name; }
    LabeledTextField *addressField() const { return m_address; }
    LabeledTextField *phoneField() const { return m_phone; }
    LabeledTextField *whatsappField() const { return m_whatsapp; }
    BusyButton *saveButton() const { return m_save; }

public slots:
    void save() override;

protected:
    void load() override;

private:
    LabeledTextField *addField(const QString &label, const QString &hint, bool phone);

    LabeledTextField *m_name = nullptr;
    LabeledTextField *m_address = nullptr;
    LabeledTextField *m_phone = nullptr;
    LabeledTextField *m_whatsapp = nullptr;
    BusyButton *m_save = nullptr;
};
