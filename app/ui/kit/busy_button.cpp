/*
 * Swaps the label for a centred spinner while busy. m_label keeps the caller's text, since the
 * button's own text is escaped and, while busy, empty.
 */
#include "kit/busy_button.h"

#include "kit/app_theme.h"
#include "kit/progress.h"

namespace {
constexpr int kSpinnerSize = 22;

// Shown as typed: an "&" is not a shortcut marker here.
QString shownText(const QString &label)
{
    return QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

BusyButton::BusyButton(const QString &text, QWidget *parent)
    : QPushButton(shownText(text), parent)
    , m_label(text)
{
    setCursor(Qt::PointingHandCursor);
    // Set from the plain text, so the name stays when setBusy() empties the label.
    setAccessibleName(text);
    m_spinner = new Spinner(kSpinnerSize, this);
    m_spinner->setColor(AppColors::textMuted());
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : shownText(m_label));
    m_spinner->setVisible(busy);
    // A 200 x 48 button puts the spinner at (89, 13).
    m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}

void BusyButton::setLabel(const QString &text)
{
    m_label = text;
    setAccessibleName(text);
    // While busy the new label is only stored; setBusy(false) shows it.
    if (!m_busy)
        setText(shownText(text));
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}
