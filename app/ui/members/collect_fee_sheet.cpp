/*
 * Hosts the profile variant of the fee form in a bottom sheet and turns the form's two signals
 * into the dialog's accepted or rejected result.
 */
#include "members/collect_fee_sheet.h"

#include "members/collect_fee_form.h"

CollectFeeSheet::CollectFeeSheet(const Member &member, QWidget *anyWidgetInWindow)
    : BottomSheet(anyWidgetInWindow)
{
    setObjectName(QStringLiteral("collectFeeSheet"));
    // Closing deletes the sheet and the form with it, so a caller must not use either afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_form = new CollectFeeForm(member, CollectFeeForm::Variant::Profile);
    setContent(m_form);
    connect(m_form, &CollectFeeForm::collected, this, &QDialog::accept);
    connect(m_form, &CollectFeeForm::closeRequested, this, &QDialog::reject);
}

void CollectFeeSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // The amount first: typing replaces the proposed fee.
    m_form->setFocus(Qt::OtherFocusReason);
}
