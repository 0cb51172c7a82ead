#pragma once

#include <functional>

#include "kit/bottom_sheet.h"
#include "members/fee_renewal.h"

class CollectFeeForm;

// The fee collection screen's collect sheet for a member of its due list:
// "Collect Monthly Fee" over the name and roll number. A confirmed payment
// closes it and then emits collected() and runs onCollected; Esc or a click
// outside close it without writing.
//
//   auto *sheet = new QuickCollectSheet(member, this);
//   connect(sheet, &QuickCollectSheet::collected, this, &FeeCollectionScreen::reload);
//   sheet->open();
class QuickCollectSheet final : public BottomSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickCollectSheet)

public:
    QuickCollectSheet(const Member &member, QWidget *anyWidgetInWindow, std::function<void()> onCollected = {});

    CollectFeeForm *form() const { return m_form; }

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // After the payment and its renewal were written and the sheet closed.
    void collected(const CollectedFee &collected);

private:
    CollectFeeForm *m_form = nullptr;
    std::function<void()> m_onCollected;
};
