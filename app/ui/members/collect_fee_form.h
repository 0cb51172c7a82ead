#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

#include "members/fee_renewal.h"

class BusyButton;
class ChoiceTile;
class LabeledTextField;
class QLabel;
class QToolButton;
class ToggleSwitch;

// What both collect-fee sheets show: the amount, the payment method, the
// renewal mode with the expiry each gives, a note, the receipt switch and
// the confirm button. The variant decides the heading, the switch's caption
// and the button's label. Edits a FeeRenewal copy; confirm() writes it
// (Ctrl+S does the same) and then emits collected(), after which the sheet
// closes and the window shows a green bar naming the amount, the member and
// the new expiry. A failed write shows a red bar in the sheet and lets the
// user try again; an amount that does not read as one above 0 keeps the
// sheet open with a message beside the field. Resume is preselected unless
// it would leave the member due tomorrow; the preview under the modes says
// which expiry and status the chosen mode gives, and why Reset was chosen.
class CollectFeeForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectFeeForm)

public:
    enum class Variant {
        Quick,   // from the fee collection screen's due list
        Profile, // from the member profile, with a close button
    };

    CollectFeeForm(const Member &member, Variant variant, QWidget *parent = nullptr);

    const FeeRenewal &renewal() const { return m_renewal; }
    bool isSaving() const { return m_saving; }

    LabeledTextField *amountField() const { return m_amount; }
    LabeledTextField *notesField() const { return m_notes; }
    ChoiceTile *methodTile(const QString &method) const;
    ChoiceTile *modeTile(RenewalMode mode) const;
    ToggleSwitch *receiptSwitch() const { return m_receipt; }
    // The line under the modes: the resulting expiry and status.
    QLabel *expiryPreview() const { return m_preview; }
    BusyButton *confirmButton() const { return m_confirm; }
    // The X of the profile's sheet; nullptr in the quick sheet.
    QToolButton *closeButton() const { return m_close; }

public slots:
    void confirm();
    // The date picker of the custom mode; a picked day becomes the custom expiry.
    void pickCustomExpiry();

signals:
    void collected(const CollectedFee &collected);
    void closeRequested();

private:
    QWidget *buildHeading(Variant variant);
    QWidget *buildMethodRow();
    QWidget *buildModeRow();
    QWidget *buildReceiptRow(Variant variant);
    void chooseMode(RenewalMode mode);
    void refresh();
    void setSaving(bool saving);

    FeeRenewal m_renewal;
    Variant m_variant;
    bool m_saving = false;
    LabeledTextField *m_amount = nullptr;
    LabeledTextField *m_notes = nullptr;
    QMap<PaymentMethod, ChoiceTile *> m_methods;
    QMap<RenewalMode, ChoiceTile *> m_modes;
    QLabel *m_preview = nullptr;
    ToggleSwitch *m_receipt = nullptr;
    BusyButton *m_confirm = nullptr;
    QToolButton *m_close = nullptr;
    QPointer<QWidget> m_picker;
};
