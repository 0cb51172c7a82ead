#pragma once

#include "shell/settings_page.h"

class LabeledTextField;
class BusyButton;

// The two numbers of the status sweep: the grace period after which an
// expired member turns inactive, and how often an inactive member gets a
// motivational alert.
class RetentionSettingsScreen final : public SettingsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RetentionSettingsScreen)

public:
    explicit RetentionSettingsScreen(bool embedded = false, QWidget *parent = nullptr);

    LabeledTextField *graceField() const { return m_grace; }
    LabeledTextField *intervalField() const { return m_interval; }
    BusyButton *saveButton() const { return m_save; }

public slots:
    void save() override;

protected:
    void load() override;

private:
    void addNote(const QString &text, const QString &tone);
    void addHeading(const QString &heading, const QString &line);
    LabeledTextField *addNumberField(const QString &label, const QString &example);

    LabeledTextField *m_grace = nullptr;
    LabeledTextField *m_interval = nullptr;
    BusyButton *m_save = nullptr;
};
