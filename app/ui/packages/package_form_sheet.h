#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "packages/plan.h"
#include "packages/plan_draft.h"

class BottomSheet;
class BusyButton;
class LabeledTextField;
class QLabel;
class QPushButton;
class SegmentedControl;

// The form that creates a package or edits one, shown in a bottom sheet:
// name, description, the duration tiles (1, 2, 3, 6, 12 months) and the two
// fees. It edits a copy and writes only on "Create Package" / "Save
// Changes" (or Ctrl+S); Esc or a click beside the sheet closes it without
// writing. A failed write keeps the sheet open with the typed values and
// shows the error.
class PackageFormSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageFormSheet)

public:
    // Opens the form over anyWidgetInWindow's window: to create a package
    // when plan is absent, else to edit it. onSaved runs once the package is
    // written and the sheet has closed.
    static BottomSheet *open(QWidget *anyWidgetInWindow, const std::optional<Plan> &plan,
                             std::function<void()> onSaved);

    explicit PackageFormSheet(const std::optional<Plan> &plan, QWidget *parent = nullptr);

    bool isEditing() const { return m_plan.has_value(); }
    PlanDraft draft() const;
    bool isSaving() const { return m_saving; }

    QLabel *heading() const { return m_heading; }
    LabeledTextField *nameField() const { return m_name; }
    LabeledTextField *descriptionField() const { return m_description; }
    SegmentedControl *durationTiles() const { return m_durations; }
    LabeledTextField *feeField() const { return m_fee; }
    LabeledTextField *joiningFeeField() const { return m_joiningFee; }
    QPushButton *saveButton() const;

public slots:
    // Validates, then inserts or updates the row; emits saved() once written.
    void save();

signals:
    void saved();

private:
    void setSaving(bool saving);
    void capitaliseTypedWordStart();

    std::optional<Plan> m_plan;
    int m_durationMonths = 1;
    bool m_saving = false;
    QString m_typedName;
    int m_autoCapital = -1;     // where the last capital was put in
    int m_declinedCapital = -1; // where one was taken back
    QLabel *m_heading = nullptr;
    LabeledTextField *m_name = nullptr;
    LabeledTextField *m_description = nullptr;
    SegmentedControl *m_durations = nullptr;
    LabeledTextField *m_fee = nullptr;
    LabeledTextField *m_joiningFee = nullptr;
    BusyButton *m_save = nullptr;
};
