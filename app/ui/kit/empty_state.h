#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The centred placeholder of an empty list or page: an emoji or icon, a
// title, a message and an optional action button.
class EmptyState final : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr);
    // What a screen shows when its first load failed: the warning sign, the
    // title and a "Try Again" button (actionTriggered); the error goes in
    // with setMessage.
    static EmptyState *forFailedLoad(const QString &title, QWidget *parent);

    void setEmoji(const QString &emoji);
    // Material icon name, drawn 48 px in the muted colour.
    void setIconName(const QString &name);
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // Shows the button; actionTriggered() is emitted when it is pressed.
    QPushButton *setAction(const QString &text, const QString &variant = QStringLiteral("filled"));

    QString title() const;
    QString message() const;
    QPushButton *actionButton() const { return m_action; }

signals:
    void actionTriggered();

private:
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_action = nullptr;
};
