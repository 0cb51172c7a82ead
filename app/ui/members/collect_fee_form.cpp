/*
 * Collects one member's fee: the form edits a renewal, previews the expiry it gives, and books it
 * on confirm. m_renewal holds the choices; the fields, tiles, switch and date picker write into
 * it, and refresh redraws the tiles, preview and button label from it. Nothing watches m_renewal,
 * so code that changes the mode, method, custom date or receipt choice must call refresh
 * afterwards. confirm validates the amount, collects under a guard, opens the receipt if wanted,
 * shows a message and emits collected; closing is left to whoever listens to that signal and to
 * closeRequested.
 */
#include "members/collect_fee_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/date_picker.h"
#include "kit/elided_label.h"
#include "kit/message_bar.h"
#include "kit/text_field.h"
#include "kit/toggle_switch.h"
#include "members/choice_tile.h"
#include "members/payment_method_tiles.h"
#include "printing/print_actions.h"
#include "shell/screen_title_bar.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"
#include "utils/money.h"

namespace {

constexpr int kConfirmHeight = 50;
constexpr int kPickerDaysBack = 365;
constexpr int kPickerDaysAhead = 1825;

struct ModeChoice
{
    RenewalMode mode;
    const char *label;
};

// The order is shared: it sets the tiles' places and the tab order, and refresh takes the labels
// by index 0, 1 and 2. Moving an entry without changing refresh would put the wrong label on a
// tile.
constexpr ModeChoice kModeChoices[] = {
    {RenewalMode::Resume, "Resume Last Expiry"},
    {RenewalMode::Reset, "Reset from Today"},
    {RenewalMode::Custom, "Custom Date"},
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::TitleSmall);
    return label;
}

// Words the days left as a status: 5 gives "Active, 5 days left", 0 still counts as due, and -3
// gives "still expired 3 days ago". 1 and -1 have their own branches for the singular, and no
// value means the expiry could not be read.
QString statusAfter(const std::optional<qint64> &days)
{
    if (!days)
        return QObject::tr("the expiry cannot be read");
    if (*days > 1)
        return QObject::tr("Active, %1 days left").arg(*days);
    if (*days == 1)
        return QObject::tr("Active, 1 day left");
    if (*days == 0)
        return QObject::tr("still due today");
    if (*days == -1)
        return QObject::tr("still expired 1 day ago");
    return QObject::tr("still expired %1 days ago").arg(-*days);
}

// What the chosen mode gives, and why Reset stands when Resume would leave
// the member due.
QString previewText(const FeeRenewal &renewal)
{
    QString text = QObject::tr("New expiry: %1 \u2014 %2")
                       .arg(DateHelper::toDisplay(renewal.newExpiry()), statusAfter(renewal.daysLeft()));
    // Custom without a date is a state the user can reach by cancelling the picker, so the text
    // names the rule in force until then.
    if (renewal.mode == RenewalMode::Custom && !renewal.customExpiry)
        text += QObject::tr(" (as Resume until a date is picked)");
    if (!renewal.resumeReachesTomorrow() && renewal.mode == RenewalMode::Reset)
        text = QObject::tr("Resuming from the last expiry would end on %1, so the member would still be due: "
                           "counting from today instead.\n")
                   .arg(DateHelper::toDisplay(renewal.resumeExpiry())) +
               text;
    return text;
}

} // namespace

// Builds the form, then sets the tab order, then fills in the texts. The build methods must all
// have run before the first refresh, which uses the tiles, the preview and the confirm button
// without checking them.
CollectFeeForm::CollectFeeForm(const Member &member, Variant variant, QWidget *parent)
    : QWidget(parent)
    , m_renewal(member)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("collectFeeForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceL);

    column->addWidget(buildHeading(variant));

    m_amount = new LabeledTextField(tr("Amount (Rs.)"), this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    // Set before the connection below, so the proposed amount is not written back to m_renewal as
    // if it were typed.
    m_amount->setText(m_renewal.amountText);
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->lineEdit()->setAccessibleName(tr("Amount (Rs.)"));
    m_amount->setValidator([](const QString &text) { return Money::amountError(text); });
    connect(m_amount, &LabeledTextField::textChanged, this,
            [this](const QString &text) { m_renewal.amountText = text; });
    column->addWidget(m_amount);

    column->addWidget(buildMethodRow());
    column->addWidget(buildModeRow());

    m_notes = new LabeledTextField(tr("Notes (optional)"), this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->lineEdit()->setAccessibleName(tr("Notes (optional)"));
    connect(m_notes, &LabeledTextField::textChanged, this, [this](const QString &text) { m_renewal.notes = text; });
    column->addWidget(m_notes);

    column->addWidget(buildReceiptRow(variant));

    m_confirm = new BusyButton(QString(), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // In the style sheet: the theme's button rule would set its own height at polish.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(kConfirmHeight));
    // Enter in the amount or the note confirms, as in any dialog.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &CollectFeeForm::confirm);
    column->addWidget(m_confirm);

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &CollectFeeForm::confirm);

    // Top to bottom, whatever order the pieces were built in.
    QList<QWidget *> order;
    if (m_close != nullptr)
        order << m_close;
    order << m_amount->lineEdit();
    for (const PaymentMethodInfo &choice : kPaymentMethods)
        order << m_methods.value(choice.method);
    for (const ModeChoice &choice : kModeChoices)
        order << m_modes.value(choice.mode);
    order << m_notes->lineEdit() << m_receipt << m_confirm;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Drawn at once with one month; the previews follow the plan's duration.
    refresh();
    m_renewal.loadPlanDuration();
    // Taken after the duration has been loaded; the second refresh is what brings both to the
    // screen.
    m_renewal.mode = m_renewal.defaultMode();
    refresh();
    // Typing replaces the proposed amount.
    m_amount->lineEdit()->selectAll();
    setFocusProxy(m_amount);
}

// Quick puts the title over the member's name and roll number; the other layout is one row with
// the name in the title and a close button. That button emits closeRequested and does not close
// anything itself.
QWidget *CollectFeeForm::buildHeading(Variant variant)
{
    auto *heading = new QWidget(this);
    const Member &member = m_renewal.member;
    if (variant == Variant::Quick) {
        auto *lines = new QVBoxLayout(heading);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(AppMetrics::kSpaceXs);
        auto *title = new QLabel(tr("Collect Monthly Fee"), heading);
        title->setObjectName(QStringLiteral("sheetTitle"));
        AppTheme::applyTextStyle(title, TextStyle::HeadlineSmall);
        lines->addWidget(title);
        auto *who = new ElidedLabel(
            TextFormat::isolate(member.fullName) + QStringLiteral(" • ") + member.rollNoDisplay(), heading);
        who->setObjectName(QStringLiteral("sheetSubtitle"));
        AppTheme::applyTextStyle(who, TextStyle::BodyMedium);
        AppTheme::setStyleProperty(who, "tone", QStringLiteral("muted"));
        lines->addWidget(who);
        return heading;
    }
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceS);
    auto *title = new ElidedLabel(tr("Collect Fee — ") + TextFormat::isolate(member.fullName), heading);
    title->setObjectName(QStringLiteral("sheetTitle"));
    AppTheme::applyTextStyle(title, TextStyle::HeadlineSmall);
    row->addWidget(title, 1);
    m_close = ScreenTitleBar::iconButton(QStringLiteral("close"), tr("Close (Esc)"), heading);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QToolButton::clicked, this, &CollectFeeForm::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignTop);
    return heading;
}

// The helper fills m_methods, which refresh, methodTile and the tab order rely on. Its callback
// stores the choice and refreshes, and that refresh unchecks the tile chosen before.
QWidget *CollectFeeForm::buildMethodRow()
{
    return buildPaymentMethodTiles(this, m_renewal.method, m_methods, [this](PaymentMethod method) {
        m_renewal.method = method;
        refresh();
    });
}

// Leaves the tiles without text: refresh gives them label and date, since the dates change with
// the renewal.
QWidget *CollectFeeForm::buildModeRow()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);
    column->addWidget(caption(tr("Next Expiry Calculation:"), box));
    auto *row = new QHBoxLayout;
    row->setSpacing(AppMetrics::kSpaceS);
    for (const ModeChoice &choice : kModeChoices) {
        auto *tile = new ChoiceTile(box);
        tile->setLineStyles(TextStyle::BodySmall, TextStyle::TitleMedium);
        m_modes.insert(choice.mode, tile);
        const RenewalMode mode = choice.mode;
        // Listens to clicked, not toggled: refresh calls setChecked on these tiles, and toggled
        // would then call chooseMode again and could open the picker. clicked also comes when the
        // tile is already checked, so a second click on Custom reopens the picker to change the
        // date.
        connect(tile, &QAbstractButton::clicked, this, [this, mode] { chooseMode(mode); });
        row->addWidget(tile, 1);
    }
    m_modes.value(RenewalMode::Resume)->setObjectName(QStringLiteral("mode_resume"));
    m_modes.value(RenewalMode::Reset)->setObjectName(QStringLiteral("mode_reset"));
    m_modes.value(RenewalMode::Custom)->setObjectName(QStringLiteral("mode_custom"));
    column->addLayout(row);
    m_preview = new QLabel(box);
    m_preview->setObjectName(QStringLiteral("expiryPreview"));
    m_preview->setWordWrap(true);
    m_preview->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_preview, TextStyle::BodyMedium);
    column->addWidget(m_preview);
    return box;
}

QWidget *CollectFeeForm::buildReceiptRow(Variant variant)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceM);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = new QLabel(tr("Send WhatsApp Receipt"), box);
    AppTheme::applyTextStyle(title, TextStyle::TitleMedium);
    lines->addWidget(title);
    if (variant == Variant::Quick) {
        auto *hint = new QLabel(tr("Auto-sends after payment"), box);
        AppTheme::applyTextStyle(hint, TextStyle::BodySmall);
        lines->addWidget(hint);
    }
    row->addLayout(lines, 1);
    m_receipt = new ToggleSwitch(box);
    m_receipt->setObjectName(QStringLiteral("receiptSwitch"));
    m_receipt->setAccessibleName(tr("Send WhatsApp Receipt"));
    // Set before connecting: toggled would run refresh, and the confirm button that refresh labels
    // is built after this row.
    m_receipt->setChecked(m_renewal.sendReceipt);
    connect(m_receipt, &QAbstractButton::toggled, this, [this](bool on) {
        m_renewal.sendReceipt = on;
        refresh();
    });
    row->addWidget(m_receipt, 0, Qt::AlignVCenter);
    return box;
}

// Text that names no known payment method gives nullptr, so callers must check the result.
ChoiceTile *CollectFeeForm::methodTile(const QString &method) const
{
    const std::optional<PaymentMethod> known = paymentMethodFromText(method);
    return known ? m_methods.value(*known) : nullptr;
}

ChoiceTile *CollectFeeForm::modeTile(RenewalMode mode) const
{
    return m_modes.value(mode);
}

// Refreshes before opening the picker, so the tile and the preview already follow Custom behind
// the dialog. Cancelling keeps the mode and whatever date was picked earlier.
void CollectFeeForm::chooseMode(RenewalMode mode)
{
    m_renewal.mode = mode;
    refresh();
    if (mode == RenewalMode::Custom)
        pickCustomExpiry();
}

void CollectFeeForm::pickCustomExpiry()
{
    // One picker at a time, and none while a payment is being saved, as its answer would change
    // m_renewal.
    if (m_picker || m_saving)
        return;
    const QDateTime now = Clock::now();
    auto *picker = new DatePickerDialog(this, m_renewal.customPickerStart(), now.addDays(-kPickerDaysBack).date(),
                                        now.addDays(kPickerDaysAhead).date());
    picker->setObjectName(QStringLiteral("customExpiryPicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        if (picker->selectedDate().isValid()) {
            m_renewal.customExpiry = DateHelper::toIso(picker->selectedDate());
            refresh();
        }
    });
    m_picker = picker;
    picker->open();
}

void CollectFeeForm::refresh()
{
    const auto show = [this](RenewalMode mode, const QString &label, const QString &date) {
        ChoiceTile *tile = m_modes.value(mode);
        tile->setLines(label, date);
        // setChecked runs checkStateSet even when the state is unchanged, which would cut short
        // the fade of the tile just clicked; hence the comparison, here and for the method tiles.
        if (tile->isChecked() != (m_renewal.mode == mode))
            tile->setChecked(m_renewal.mode == mode);
    };
    for (auto it = m_methods.cbegin(); it != m_methods.cend(); ++it) {
        if (it.value()->isChecked() != (it.key() == m_renewal.method))
            it.value()->setChecked(it.key() == m_renewal.method);
    }
    show(RenewalMode::Resume, tr(kModeChoices[0].label), DateHelper::toDisplay(m_renewal.resumeExpiry()));
    show(RenewalMode::Reset, tr(kModeChoices[1].label), DateHelper::toDisplay(m_renewal.resetExpiry()));
    show(RenewalMode::Custom, tr(kModeChoices[2].label),
         m_renewal.customExpiry ? DateHelper::toDisplay(*m_renewal.customExpiry) : tr("Click to select"));

    m_preview->setText(previewText(m_renewal));
    // Accent needs at least 1 day left. 0, a past date and an unreadable expiry, which counts as
    // 0, all give the error tone.
    AppTheme::setStyleProperty(
        m_preview, "tone", m_renewal.daysLeft().value_or(0) > 0 ? QStringLiteral("accent") : QStringLiteral("error"));

    if (m_variant == Variant::Quick)
        m_confirm->setLabel(tr("Confirm Payment & Send Receipt"));
    else
        m_confirm->setLabel(m_renewal.sendReceipt ? tr("Confirm + Send WhatsApp") : tr("Confirm + Save"));
}

void CollectFeeForm::setSaving(bool saving)
{
    m_saving = saving;
    m_confirm->setBusy(saving);
}

void CollectFeeForm::confirm()
{
    // The shortcut reaches this method without going through the button, so the flag, not the
    // button's busy state, stops a repeated confirm.
    if (m_saving)
        return;
    // Not an amount above 0: the field says why and keeps the focus.
    if (!m_amount->validate() || !m_renewal.amount()) {
        m_amount->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    setSaving(true);
    // Stays empty if collect fails, and that is how the code after the guard tells success from
    // failure.
    std::optional<CollectedFee> result;
    Guard::guarded(
        QStringLiteral("Error collecting fee: "), [&] { result = m_renewal.collect(); },
        [this](const QString &error) {
            MessageBar::showInPlace(this, tr("❌ Error: ") + error, MessageBar::Kind::Error);
        });
    if (!result) {
        // Nothing was written: the user may correct and confirm again.
        setSaving(false);
        return;
    }
    // The payment stands whatever happens to the receipt.
    if (m_renewal.sendReceipt)
        Guard::guarded(QStringLiteral("Error sending receipt: "), [&] { m_renewal.openReceipt(*result); });
    // In the window under the sheet, so it stays once the sheet has closed.
    const QString done = QStringLiteral("\u2705 ") + m_renewal.confirmation(*result);
    // The receipt preview finds the payment by its id, so without one the message offers no print
    // action.
    if (result->payment.id) {
        // The message can outlive this form, so its action captures a guarded window pointer and a
        // copy of the id, not this or result.
        const QPointer<QWidget> window = MessageBar::hostWindow(this);
        const qint64 paymentId = *result->payment.id;
        MessageBar::showSuccess(this, done, {tr("Print Receipt"), [window, paymentId] {
                                                 if (window)
                                                     PrintActions::previewReceiptOf(window, paymentId);
                                             }});
    } else {
        MessageBar::showSuccess(this, done);
    }
    // Saving is not switched off on this path: confirm stays blocked, so a repeated click or
    // Ctrl+S does not book the renewal again. The message comes first, since a listener may close
    // the form.
    emit collected(*result);
}
