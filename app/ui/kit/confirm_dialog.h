#pragma once

#include "kit/dialog_frame.h"

class QLabel;

// A yes/no question over the window: the message, "Cancel" (no) and the
// confirming button. Esc, the scrim and Cancel all answer no. Opens
// without blocking and deletes itself once answered.
class ConfirmDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    ConfirmDialog(QWidget *anyWidgetInWindow, const QString &title, const QString &message, const QString &confirmText,
                  const QString &confirmVariant);

    QString message() const;
    // For a caller that tones the message down.
    QLabel *messageLabel() const { return m_message; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_message = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
