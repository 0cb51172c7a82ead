/*
 * Puts a CollectFeeForm into a bottom sheet and closes it when the form reports a payment. The
 * form's collected() leads to accept(), then to the sheet's own collected(), and last to the
 * optional callback.
 */
#include "members/quick_collect_sheet.h"

#include <QPointer>

#include "members/collect_fee_form.h"
#include "utils/guard.h"

QuickCollectSheet::QuickCollectSheet(const Member &member, QWidget *anyWidgetInWindow,
                                     std::function<void()> onCollected)
    : BottomSheet(anyWidgetInWindow)
    , m_onCollected(std::move(onCollected))
{
    setObjectName(QStringLiteral("quickCollectSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_form = new CollectFeeForm(member, CollectFeeForm::Variant::Quick);
    setContent(m_form);
    connect(m_form, &CollectFeeForm::collected, this, [this](const CollectedFee &fee) {
        // The sheet deletes itself on close, and slots run by accept() or collected() may destroy
        // it sooner. The pointer is checked after both, before the sheet's members are used again.
        const QPointer<QuickCollectSheet> self(this);
        accept();
        if (!self)
            return;
        emit collected(fee);
        if (self && m_onCollected)
            Guard::guarded(QStringLiteral("Error after collecting fee: "), m_onCollected);
    });
}

void QuickCollectSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // The amount first: typing replaces the proposed fee.
    m_form->setFocus(Qt::OtherFocusReason);
}
