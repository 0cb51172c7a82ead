/*
 * Lets the user create or edit a package in a bottom sheet and writes it to the repository. The
 * constructor fills the fields from a draft, of the given plan or of a new one; save() validates
 * them, collects them through draft() and stores the row. Success emits saved(), which accepts the
 * sheet and so runs the caller's callback; failure keeps the sheet open. While a save runs,
 * m_saving blocks a second one, whichever of button, Return or shortcut asks for it.
 */
#include "packages/package_form_sheet.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/busy_button.h"
#include "kit/message_bar.h"
#include "kit/segmented_control.h"
#include "kit/text_field.h"
#include "packages/plan_repository.h"
#include "utils/guard.h"

namespace {

// Gives the position of a duration among the offered ones, or -1 if it is not offered, which
// leaves no tile selected.
int tileOf(int months)
{
    const auto &durations = PlanDraft::kDurations;
    const auto found = std::find(durations.begin(), durations.end(), months);
    return found == durations.end() ? -1 : static_cast<int>(std::distance(durations.begin(), found));
}

} // namespace

BottomSheet *PackageFormSheet::open(QWidget *anyWidgetInWindow, const std::optional<Plan> &plan,
                                    std::function<void()> onSaved)
{
    auto *sheet = new BottomSheet(anyWidgetInWindow);
    // The sheet deletes itself when closed, so the returned pointer must not be kept beyond that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMaxSheetWidth(AppMetrics::kSheetMaxWidth);
    auto *form = new PackageFormSheet(plan);
    sheet->setContent(form);
    connect(form, &PackageFormSheet::saved, sheet, &QDialog::accept);
    // Tied to accepted, so closing the sheet without saving does not run the callback. An empty
    // callback is allowed.
    connect(sheet, &QDialog::accepted, sheet, [onSaved = std::move(onSaved)] {
        if (onSaved)
            onSaved();
    });
    sheet->open();
    form->nameField()->setFocus(Qt::OtherFocusReason);
    return sheet;
}

PackageFormSheet::PackageFormSheet(const std::optional<Plan> &plan, QWidget *parent)
    : QWidget(parent)
    , m_plan(plan)
{
    setObjectName(QStringLiteral("packageFormSheet"));
    const PlanDraft draft = plan ? PlanDraft::of(*plan) : PlanDraft::forNew();
    m_durationMonths = draft.durationMonths;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceL);

    m_heading = new QLabel(isEditing() ? tr("Edit Package") : tr("New Package"), this);
    AppTheme::applyTextStyle(m_heading, TextStyle::HeadlineSmall);
    column->addWidget(m_heading);

    m_name = new LabeledTextField(tr("Package Name *"), this);
    m_name->setText(draft.name);
    // The first edit is measured against this text. Left empty, it would make one letter typed
    // into a stored name look like a longer insertion.
    m_typedName = draft.name;
    // A draft with just this field set is enough to ask for its error, so the rule itself stays in
    // PlanDraft. Both fee fields work the same way.
    m_name->setValidator([](const QString &text) {
        PlanDraft typed;
        typed.name = text;
        return typed.nameError();
    });
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, &PackageFormSheet::capitaliseTypedWordStart);
    column->addWidget(m_name);

    m_description = new LabeledTextField(tr("Description (optional)"), this);
    m_description->setPlaceholderText(tr("e.g. Includes cardio & weights access"));
    m_description->setText(draft.description);
    column->addWidget(m_description);

    auto *durationBlock = new QVBoxLayout;
    durationBlock->setSpacing(AppMetrics::kSpaceS);
    auto *durationCaption = new QLabel(tr("Duration"), this);
    AppTheme::applyTextStyle(durationCaption, TextStyle::TitleSmall);
    durationBlock->addWidget(durationCaption);
    m_durations = new SegmentedControl(this);
    m_durations->setLook(SegmentedControl::Look::Tiles);
    QList<SegmentedControl::Segment> tiles;
    for (const int months : PlanDraft::kDurations)
        tiles.append({QString::number(months), months == 1 ? tr("mo") : tr("mos")});
    m_durations->setSegments(tiles);
    m_durations->setAccessibleName(tr("Duration"));
    // A stored duration the tiles do not offer shows no tile and is kept.
    m_durations->setCurrentIndex(tileOf(m_durationMonths));
    // Only the user's choice of a tile replaces the months; the index counts in the order of
    // kDurations, from which the tiles were built.
    connect(m_durations, &SegmentedControl::activated, this,
            [this](int index) { m_durationMonths = PlanDraft::kDurations.at(static_cast<std::size_t>(index)); });
    durationBlock->addWidget(m_durations);
    column->addLayout(durationBlock);

    auto *fees = new QHBoxLayout;
    fees->setSpacing(AppMetrics::kSpaceM);
    m_fee = new LabeledTextField(tr("Monthly Fee Rs *"), this);
    m_fee->setText(draft.fee);
    m_fee->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_fee->setValidator([](const QString &text) {
        PlanDraft typed;
        typed.fee = text;
        return typed.feeError();
    });
    fees->addWidget(m_fee, 1, Qt::AlignTop);
    m_joiningFee = new LabeledTextField(tr("Joining Fee Rs"), this);
    m_joiningFee->setText(draft.joiningFee);
    m_joiningFee->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_joiningFee->setValidator([](const QString &text) {
        PlanDraft typed;
        typed.joiningFee = text;
        return typed.joiningFeeError();
    });
    fees->addWidget(m_joiningFee, 1, Qt::AlignTop);
    column->addLayout(fees);

    m_save = new BusyButton(isEditing() ? tr("Save Changes") : tr("Create Package"), this);
    AppTheme::setStyleProperty(m_save, "buttonHeight", QStringLiteral("large"));
    // Return in a field already saves through returnPressed. An auto-default button in a dialog
    // would react to the same key.
    m_save->setAutoDefault(false);
    m_save->setToolTip(tr("Save (Ctrl+S)"));
    connect(m_save, &QPushButton::clicked, this, &PackageFormSheet::save);
    column->addSpacing(AppMetrics::kSpaceXs);
    column->addWidget(m_save);

    for (LabeledTextField *field : {m_name, m_description, m_fee, m_joiningFee})
        connect(field, &LabeledTextField::returnPressed, this, &PackageFormSheet::save);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WindowShortcut);
    connect(saveKey, &QShortcut::activated, this, &PackageFormSheet::save);

    // Each call continues from the widget where the previous one ended, so the pairs must stay in
    // this order to form one chain.
    setTabOrder(m_name->lineEdit(), m_description->lineEdit());
    setTabOrder(m_description->lineEdit(), m_durations);
    setTabOrder(m_durations, m_fee->lineEdit());
    setTabOrder(m_fee->lineEdit(), m_joiningFee->lineEdit());
    setTabOrder(m_joiningFee->lineEdit(), m_save);
}

QPushButton *PackageFormSheet::saveButton() const
{
    return m_save;
}

PlanDraft PackageFormSheet::draft() const
{
    PlanDraft draft;
    draft.name = m_name->text();
    draft.description = m_description->text();
    draft.fee = m_fee->text();
    draft.joiningFee = m_joiningFee->text();
    // Taken from the member, not from the selected tile, because a stored duration may have no
    // tile.
    draft.durationMonths = m_durationMonths;
    return draft;
}

void PackageFormSheet::save()
{
    if (m_saving)
        return;
    // All three run before the test, so each wrong field shows its error at once; joining the
    // calls with && would stop at the first. The focus goes to the first wrong field in form
    // order.
    const bool nameValid = m_name->validate();
    const bool feeValid = m_fee->validate();
    const bool joiningValid = m_joiningFee->validate();
    if (!nameValid || !feeValid || !joiningValid) {
        (!nameValid ? m_name : !feeValid ? m_fee : m_joiningFee)->setFocus(Qt::OtherFocusReason);
        return;
    }
    setSaving(true);
    const Plan row = draft().toPlan();
    // A plan with an id is updated; with no plan, or one without an id, a new row is added.
    const std::optional<qint64> id = m_plan ? m_plan->id : std::nullopt;
    // The form may be deleted before the call returns, so it is checked before each later use. The
    // write itself needs only the local row and id.
    const QPointer<PackageFormSheet> self(this);
    const bool written = Guard::guarded(
        QStringLiteral("Error saving package: "),
        [&] {
            const PlanRepository plans;
            if (id)
                plans.updatePlan(*id, row);
            else
                plans.addPlan(row);
        },
        [&](const QString &error) {
            if (!self)
                return;
            // The sheet stays open with what was typed, ready for another try.
            setSaving(false);
            MessageBar::showError(this, tr("Could not save the package: %1").arg(error));
        });
    // The busy state is left on after success, so no second save can start while the sheet closes.
    if (written && self)
        emit saved();
}

void PackageFormSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setBusy(saving);
}

void PackageFormSheet::capitaliseTypedWordStart()
{
    // Words start with a capital as they are typed. Taking such a capital
    // back with Backspace and typing the small letter again keeps it small.
    QLineEdit *edit = m_name->lineEdit();
    const QString text = edit->text();
    // The change in length tells the edits apart: 1 is a typed letter, -1 a deletion, and longer
    // pastes are left as they are.
    const qsizetype grown = text.size() - m_typedName.size();
    m_typedName = text;
    const int cursor = edit->cursorPosition();
    // Typing "g" in an empty field gives "G" and m_autoCapital 0. Backspace as the very next edit
    // puts the cursor back at 0, so position 0 is remembered as declined.
    if (grown == -1 && m_autoCapital >= 0 && cursor == m_autoCapital) {
        m_declinedCapital = m_autoCapital;
        m_autoCapital = -1;
        return;
    }
    m_autoCapital = -1;
    if (grown != 1 || cursor < 1)
        return;
    const QChar typed = text.at(cursor - 1);
    // Only a small letter at the very start or after a space goes on: in "gold p" the "p" has its
    // space at index 4.
    if (!typed.isLower() || (cursor >= 2 && !text.at(cursor - 2).isSpace()))
        return;
    // The exchange clears the remembered position, so a declined capital is respected once.
    if (cursor - 1 == std::exchange(m_declinedCapital, -1))
        return;
    // Replacing the selected letter keeps the undo history, which setText() would clear. The
    // length stays the same, so a nested textEdited would see no growth and stop; m_autoCapital is
    // set afterwards because such a call would reset it.
    edit->setSelection(cursor - 1, 1);
    edit->insert(typed.toUpper());
    m_typedName = edit->text();
    m_autoCapital = cursor - 1;
}
