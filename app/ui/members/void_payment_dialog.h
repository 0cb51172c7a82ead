#pragma once

#include "kit/dialog_frame.h"

#include <QString>

#include <functional>

class LabeledTextField;
class QLabel;
class QPushButton;

// The payment a void is asked for, as the screens hold it.
struct VoidTarget
{
    qint64 paymentId = 0;
    qint64 memberId = 0;
    qint64 receiptNo = 0;
    double amount = 0.0;
    QString memberName;
    QString paymentDate; // "yyyy-MM-dd"
};

// "Void Payment…": names the receipt, asks for the required reason and,
// on "Void Payment", records the reversing payment. A refusal (already
// voided, gone) shows in the dialog and writes nothing. After the void the
// dialog says so and offers "Adjust Expiry", since a void leaves the
// membership's dates as they were. Opens without blocking; deletes itself
// once closed.
class VoidPaymentDialog final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoidPaymentDialog)

public:
    VoidPaymentDialog(const VoidTarget &target, QWidget *anyWidgetInWindow);

    // Opens the dialog over the window of `screen`; after a void, and after
    // an expiry adjustment chosen next, runs reload.
    static VoidPaymentDialog *openFor(const VoidTarget &target, QWidget *screen, const std::function<void()> &reload);

    LabeledTextField *reasonField() const { return m_reason; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *voidButton() const { return m_void; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *adjustButton() const { return m_adjust; }
    QPushButton *doneButton() const { return m_done; }
    bool isVoided() const { return m_voided; }

public slots:
    void submit();

signals:
    // The void is stored (the screens reload).
    void voided();
    // "Adjust Expiry" after the void; the dialog has closed.
    void adjustExpiryRequested(qint64 memberId);

private:
    VoidTarget m_target;
    bool m_voided = false;
    QLabel *m_message = nullptr;
    LabeledTextField *m_reason = nullptr;
    QPushButton *m_void = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_adjust = nullptr;
    QPushButton *m_done = nullptr;
};
