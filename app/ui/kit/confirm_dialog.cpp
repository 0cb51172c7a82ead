/*
 * Fills a dialog frame with a plain-text question and two buttons. The dialog deletes itself on
 * closing, so it must be created with new, and pointers to it, its label or its buttons are dead
 * after the answer.
 */
#include "kit/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "kit/app_theme.h"

ConfirmDialog::ConfirmDialog(QWidget *anyWidgetInWindow, const QString &title, const QString &message,
                             const QString &confirmText, const QString &confirmVariant)
    : DialogFrame(anyWidgetInWindow, title)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_message = new QLabel(message);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_message, TextStyle::BodyMedium);
    setContent(m_message);
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = addAcceptButton(confirmText, confirmVariant);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // The focus starts on Cancel, so Space pressed at once answers no.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

QString ConfirmDialog::message() const
{
    return m_message->text();
}
