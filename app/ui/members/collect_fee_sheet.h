#pragma once

#include "kit/bottom_sheet.h"
#include "members/member.h"

class CollectFeeForm;

// The member profile's collect-fee sheet: "Collect Fee — " and the name with
// a close button. A confirmed payment closes it (accepted); the close
// button, Esc or a click outside close it without writing (rejected). The
// profile reloads when it has closed, however it closed:
//
//   auto *sheet = new CollectFeeSheet(member, this);
//   connect(sheet, &QDialog::finished, this, [this] { reload(); });
//   sheet->open();
class CollectFeeSheet final : public BottomSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectFeeSheet)

public:
    CollectFeeSheet(const Member &member, QWidget *anyWidgetInWindow);

    CollectFeeForm *form() const { return m_form; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CollectFeeForm *m_form = nullptr;
};
