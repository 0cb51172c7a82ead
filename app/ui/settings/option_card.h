#pragma once

#include <QFrame>

class QPushButton;

// One manual action of the backup page: the icon in a tinted square beside
// the bold title, the description, and a full-width button in the card's
// accent.
class OptionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionCard)

public:
    // buttonVariant: "filled" (accent green) or "amber".
    OptionCard(const QString &icon, const QColor &accent, const QString &buttonVariant, const QString &title,
               const QString &description, const QString &buttonLabel, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};
