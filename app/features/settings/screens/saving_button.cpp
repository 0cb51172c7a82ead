/*
 * Swaps the button's label for a spinner while saving; m_label keeps the text to restore
 * afterwards.
 */
#include "features/settings/screens/saving_button.h"

#include "core/widgets/progress.h"

namespace {
constexpr int kSpinnerSize = 20;
}

SavingButton::SavingButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_label(text)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new Spinner(kSpinnerSize, this);
    m_spinner->hide();
}

void SavingButton::setSaving(bool saving)
{
    m_saving = saving;
    setText(saving ? QString() : m_label);
    setEnabled(!saving);
    m_spinner->setVisible(saving);
}

void SavingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // No layout places the spinner, so it is centred by hand: a width of 200 puts it at x = 90.
    m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}
