/*
 * Asks for a reason, has PaymentRepository record the void, and then turns the same dialog into a
 * result view. submit() is the single way to the repository, reached by the button or by Return in
 * the reason field, and m_voided marks that it succeeded. openFor() connects the dialog to a
 * screen: voided() reloads it, and adjustExpiryRequested() opens the expiry sheet after the dialog
 * has closed.
 */
#include "members/void_payment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/member_repository.h"
#include "utils/formatters.h"
#include "utils/guard.h"

VoidPaymentDialog::VoidPaymentDialog(const VoidTarget &target, QWidget *anyWidgetInWindow)
    : DialogFrame(anyWidgetInWindow, QStringLiteral("Void Payment"))
    , m_target(target)
{
    setObjectName(QStringLiteral("voidPaymentDialog"));
    // The dialog frees itself when closed, so the pointer from openFor() must not be kept beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setTitleIcon(QStringLiteral("block"), AppColors::error());
    setMaxDialogWidth(480);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);
    m_message = new QLabel(
        QStringLiteral("Void receipt %1 of %2 paid by %3 on %4?\n\nA reversing entry is recorded under a new receipt "
                       "number; nothing is deleted, and the membership dates stay as they are.")
            .arg(formatReceiptNo(target.receiptNo), CurrencyFormatter::format(target.amount),
                 TextFormat::isolate(target.memberName), DateHelper::toDisplay(target.paymentDate)),
        body);
    m_message->setObjectName(QStringLiteral("voidMessage"));
    m_message->setWordWrap(true);
    // The text holds the member's name, which must not be read as markup.
    m_message->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_message, TextStyle::BodyMedium);
    column->addWidget(m_message);
    m_reason = new LabeledTextField(QStringLiteral("Reason (required)"), body);
    m_reason->setObjectName(QStringLiteral("voidReason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. wrong amount typed"));
    m_reason->lineEdit()->setMaxLength(200);
    // An empty result means valid. Spaces alone are refused, because the text is trimmed before
    // the test.
    m_reason->setValidator([](const QString &text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Give a reason for the void") : QString();
    });
    connect(m_reason, &LabeledTextField::returnPressed, this, &VoidPaymentDialog::submit);
    column->addWidget(m_reason);
    setContent(body);

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Made with addButton() and connected to submit(), not as an accept button: the dialog has to
    // stay open when storing fails and also to show the result.
    m_void = addButton(QStringLiteral("Void Payment"), QStringLiteral("danger"));
    m_void->setObjectName(QStringLiteral("voidButton"));
    connect(m_void, &QPushButton::clicked, this, &VoidPaymentDialog::submit);
    m_adjust = addButton(QStringLiteral("Adjust Expiry"), QStringLiteral("outlined"));
    m_adjust->setObjectName(QStringLiteral("adjustExpiryButton"));
    // "Adjust Expiry" and "Done" exist from the start but stay hidden until submit() has stored
    // the void.
    m_adjust->hide();
    connect(m_adjust, &QPushButton::clicked, this, [this] {
        // The id is copied before accept() closes the dialog. Closing comes first so that the
        // adjustment sheet does not open over this dialog.
        const qint64 memberId = m_target.memberId;
        accept();
        emit adjustExpiryRequested(memberId);
    });
    m_done = addAcceptButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->hide();
    m_reason->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void VoidPaymentDialog::submit()
{
    // Once the void is stored, a further call ends here, so the same payment is not sent to the
    // repository twice.
    if (m_voided || !m_reason->validate())
        return;
    const QString reason = m_reason->text();
    // On failure the error appears at the reason field and the function returns with the dialog
    // unchanged, so the user can correct the reason or try again.
    const bool stored = Guard::guarded(
        QStringLiteral("Error voiding payment: "), [&] { PaymentRepository().voidPayment(m_target.paymentId, reason); },
        [this](const QString &error) { m_reason->setErrorText(error); });
    if (!stored)
        return;
    // Set before voided() is emitted, so the guard above already holds while the slots run.
    m_voided = true;
    m_message->setText(QStringLiteral("Receipt %1 is voided: %2 taken back from the totals.\n\nThe membership dates "
                                      "did not change. Adjust the expiry too if the payment had moved it.")
                           .arg(formatReceiptNo(m_target.receiptNo), CurrencyFormatter::format(m_target.amount)));
    m_reason->hide();
    m_void->hide();
    m_cancel->hide();
    m_adjust->show();
    m_done->show();
    // The reason field that had the focus is now hidden; the keyboard continues on "Done".
    m_done->setFocus(Qt::OtherFocusReason);
    // Emitted while the dialog is still open, so the screen behind reloads at once and not only
    // after "Done".
    emit voided();
}

VoidPaymentDialog *VoidPaymentDialog::openFor(const VoidTarget &target, QWidget *screen,
                                              const std::function<void()> &reload)
{
    auto *dialog = new VoidPaymentDialog(target, screen);
    // With the screen as context, the connection ends when the screen is destroyed. The callback
    // is copied and may be empty.
    connect(dialog, &VoidPaymentDialog::voided, screen, [reload] {
        if (reload)
            reload();
    });
    // The lambdas below hold the screen through this pointer, which turns null if the screen goes
    // away before the sheet or the error bar needs it.
    QPointer<QWidget> owner(screen);
    connect(dialog, &VoidPaymentDialog::adjustExpiryRequested, screen, [owner, reload](qint64 memberId) {
        Guard::guarded(
            QStringLiteral("Could not open the expiry adjustment: "),
            [&] {
                // The member is read again at this point, so the sheet starts from the stored
                // state after the void. If no member is found, no sheet opens and no message
                // appears.
                const std::optional<Member> member = MemberRepository().getMemberById(memberId);
                if (!member || !owner)
                    return;
                auto *sheet = new AdjustExpirySheet(*member, owner);
                // finished() comes after cancelling as well as accepting, so the screen reloads in
                // both cases.
                connect(sheet, &QDialog::finished, owner, [reload] {
                    if (reload)
                        reload();
                });
                sheet->open();
            },
            [owner](const QString &error) {
                if (owner)
                    MessageBar::showError(owner, QStringLiteral("Could not open the expiry adjustment: ") + error);
            });
    });
    // open() returns without waiting for an answer; the outcome arrives through the signals
    // connected above, which is why they are connected first.
    dialog->open();
    return dialog;
}
