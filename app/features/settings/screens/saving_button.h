#pragma once

#include <QPushButton>

class Spinner;

// A page's full-width save button: while saving it is disabled and shows a
// small spinner instead of its label.
class SavingButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SavingButton)

public:
    explicit SavingButton(const QString &text, QWidget *parent = nullptr);

    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }
    QString label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Spinner *m_spinner = nullptr;
    QString m_label;
    bool m_saving = false;
};
