#pragma once

#include <QPushButton>

class Spinner;

// A push button that, while busy, is disabled and shows a small spinner in
// place of its label ("Confirm Payment" while the payment is written).
class BusyButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyButton)

public:
    explicit BusyButton(const QString &text = {}, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The label, also while busy (when the button shows none).
    void setLabel(const QString &text);
    QString label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Spinner *m_spinner = nullptr;
    QString m_label;
    bool m_busy = false;
};
