#pragma once

#include "kit/modal_overlay.h"

#include <QColor>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

// The themed dialog: a 20-px rounded card centred over the dimmed window,
// with a title, the caller's content and a row of buttons at the bottom
// right. Frameless with a translucent background; the card is painted.
// Results are QDialog's (Accepted / Rejected or a code given to a button).
class DialogFrame : public ModalOverlay
{
    Q_OBJECT
public:
    explicit DialogFrame(QWidget *anyWidgetInWindow, const QString &title = {});

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    // A Material icon before the title, in its colour; an empty name removes it.
    void setTitleIcon(const QString &iconName, const QColor &color);
    // An X button at the right of the title that rejects the dialog.
    void setCloseButtonVisible(bool visible);

    // A widget at the right of the title row, before the close button (e.g.
    // a "Reset" button). Takes ownership.
    void addTitleWidget(QWidget *widget);

    void setMaxDialogWidth(int width);
    int maxDialogWidth() const { return m_maxWidth; }

    // A button in the bottom row, left to right in the order added. variant
    // is the button style ("filled", "text", "outlined", "danger", ...).
    // With a result code the button closes the dialog with done(code).
    QPushButton *addButton(const QString &text, const QString &variant, std::optional<int> resultCode = {});
    QPushButton *addAcceptButton(const QString &text, const QString &variant = QStringLiteral("filled"));
    QPushButton *addRejectButton(const QString &text, const QString &variant = QStringLiteral("text"));
    QWidget *buttonRow() const { return m_buttons; }

protected:
    QRect panelGeometry(const QRect &area) const override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_titleIcon = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_buttons = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    int m_maxWidth = 560;
};
