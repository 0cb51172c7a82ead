/*
 * Runs one form for two jobs: registering a new member, or editing the one passed to the
 * constructor. Whether m_member is set decides which sections are built and which way save() goes.
 * The chosen plan, fees, method, start date and photo live in fields, not in the widgets, and the
 * methods that change what is collected end in refreshSummary. save() checks the input, locks the
 * form and hands over to registerMember or saveChanges, which finish through closeWithSuccess or,
 * on an error, through fail.
 */
#include "members/add_member_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

#include "database/settings.h"
#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/text_field.h"
#include "kit/toggle_switch.h"
#include "members/choice_tile.h"
#include "members/collection_summary.h"
#include "members/member_repository.h"
#include "members/payment_method_tiles.h"
#include "members/photo_button.h"
#include "members/photo_sheet.h"
#include "members/plan_card.h"
#include "members/plan_picker.h"
#include "members/start_date_field.h"
#include "messaging/whatsapp_service.h"
#include "packages/plan_repository.h"
#include "platform/image_picker.h"
#include "platform/platform_services.h"
#include "shell/page_stack.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kFormMaxWidth = 800;
constexpr int kSaveHeight = 54;
constexpr int kNotesLines = 2;

// A trimmed optional text: none when nothing but blanks was typed.
std::optional<QString> optionalText(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::TitleLarge);
    return label;
}

} // namespace

// Without a member the form starts empty, with the current time as its start date. The fields are
// filled from the member before buildForm runs, because the widgets take their first values from
// them.
AddMemberScreen::AddMemberScreen(std::optional<Member> member, QWidget *parent)
    : ScreenScaffold(member ? QStringLiteral("Edit Member") : QStringLiteral("Add New Member"),
                     Options{false, false, false}, parent)
    , m_member(std::move(member))
    , m_startDate(Clock::now())
{
    setObjectName(QStringLiteral("addMemberScreen"));
    if (m_member) {
        m_photoPath = m_member->photoPath;
        m_planName = m_member->plan;
        m_price = m_member->monthlyFee;
        m_joiningFee = m_member->joiningFee;
        // A join date that cannot be parsed leaves the start date at the current time.
        if (const auto joined = DateHelper::parseDateTime(m_member->joinDate))
            m_startDate = *joined;
    }
    // loadPlans needs the widgets that buildForm makes: it fills the plan picker and links the tab
    // order.
    buildForm();
    loadPlans();
    // The shortcut calls save() directly and not through the button, so disabling the button does
    // not stop it. The m_saving test in save() does.
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &AddMemberScreen::save);
    // Whoever focuses the page lands in the first field.
    setFocusProxy(m_name);
}

// Builds the sections in the order they appear. The summary, the payment tiles and the welcome
// switch are made only for a registration, so code shared with editing must test for them first.
void AddMemberScreen::buildForm()
{
    auto *scroll = new QScrollArea(body());
    // The page follows the width of the scroll area, so the form needs no horizontal scroll bar
    // and scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyLayout()->addWidget(scroll, 1);

    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXxl);
    auto *form = new QWidget(page);
    form->setMaximumWidth(kFormMaxWidth);
    centre->addWidget(form, 1);
    scroll->setWidget(page);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceL);

    // 1. Photo.
    m_photo = new PhotoButton(form);
    m_photo->setObjectName(QStringLiteral("photoButton"));
    m_photo->setPhotoPath(m_photoPath.value_or(QString()));
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    m_photoHint = new QLabel(QStringLiteral("Add Photo (Optional)"), form);
    AppTheme::applyTextStyle(m_photoHint, TextStyle::BodySmall);
    m_photoHint->setAlignment(Qt::AlignHCenter);
    // The hint shows only while there is no photo. setPhotoPath keeps to the same rule later.
    m_photoHint->setVisible(!m_photoPath);
    column->addWidget(m_photoHint);
    connect(m_photo, &PhotoButton::clicked, this, &AddMemberScreen::pickPhoto);

    // 2. Basic information.
    column->addWidget(sectionHeading(QStringLiteral("Basic Information"), form));
    // Makes one labelled field and appends it to the column, so the order of the calls below is
    // the order on screen. The accessible name goes on the inner line edit, the widget that takes
    // the focus.
    const auto field = [form, column](const QString &label, const QString &icon, const QString &name) {
        auto *edit = new LabeledTextField(label, form);
        edit->setObjectName(name);
        edit->setLeadingIcon(icon);
        edit->lineEdit()->setAccessibleName(label);
        column->addWidget(edit);
        return edit;
    };
    m_name = field(QStringLiteral("Full Name *"), QStringLiteral("person"), QStringLiteral("nameField"));
    m_phone = field(QStringLiteral("WhatsApp Number *"), QStringLiteral("phone"), QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(QStringLiteral("0312-3456789"));
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_cnic = field(QStringLiteral("CNIC (optional)"), QStringLiteral("badge"), QStringLiteral("cnicField"));
    m_cnic->setPlaceholderText(QStringLiteral("35202-XXXXXXX-X"));
    m_emergency = field(QStringLiteral("Emergency Contact (optional)"), QStringLiteral("phone"),
                        QStringLiteral("emergencyField"));
    m_emergency->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // A missing optional value shows as empty text, and optionalText turns empty text back into
    // none when saving.
    if (m_member) {
        m_name->setText(m_member->fullName);
        m_phone->setText(m_member->phone);
        m_cnic->setText(m_member->cnic.value_or(QString()));
        m_emergency->setText(m_member->emergencyContact.value_or(QString()));
    }

    // 3. Packages.
    column->addWidget(sectionHeading(QStringLiteral("Select Package"), form));
    m_plans = new PlanPicker(form);
    m_plans->setObjectName(QStringLiteral("planPicker"));
    column->addWidget(m_plans);
    connect(m_plans, &PlanPicker::planChosen, this, &AddMemberScreen::choosePlan);

    // 4. What a registration collects today.
    if (!m_member) {
        // Stays hidden until a plan is chosen, as there is no amount to show before that.
        // refreshSummary shows it.
        m_summary = new CollectionSummary(form);
        m_summary->hide();
        column->addWidget(m_summary);
        column->addWidget(sectionHeading(QStringLiteral("Payment Method"), form));
        column->addWidget(buildMethodRow(form));
    }

    // 5. Start date.
    column->addWidget(sectionHeading(QStringLiteral("Membership Start Date"), form));
    m_startField = new StartDateField(form);
    m_startField->setObjectName(QStringLiteral("startDateField"));
    m_startField->setDate(m_startDate.date());
    column->addWidget(m_startField);
    connect(m_startField, &StartDateField::clicked, this, &AddMemberScreen::pickStartDate);

    // 6. Notes.
    auto *notesBox = new QWidget(form);
    auto *notesColumn = new QVBoxLayout(notesBox);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    notesColumn->setSpacing(6);
    auto *notesLabel = new QLabel(QStringLiteral("Notes (optional)"), notesBox);
    AppTheme::applyTextStyle(notesLabel, TextStyle::TitleSmall);
    notesColumn->addWidget(notesLabel);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setAccessibleName(QStringLiteral("Notes (optional)"));
    // Tab moves on to the next field instead of typing a tab into the notes, which the tab order
    // set in loadPlans relies on.
    m_notes->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(AppTheme::current().font(TextStyle::BodyMedium)).lineSpacing();
    // Room for two lines of text plus a fixed allowance above and below; longer notes scroll
    // inside the box.
    m_notes->setFixedHeight(kNotesLines * lineHeight + 2 * AppMetrics::kSpaceM + 4);
    notesLabel->setBuddy(m_notes);
    if (m_member)
        m_notes->setPlainText(m_member->notes.value_or(QString()));
    notesColumn->addWidget(m_notes);
    column->addWidget(notesBox);

    // 7. Welcome message.
    if (!m_member) {
        auto *box = new QFrame(form);
        box->setProperty("card", true);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceM, AppMetrics::kSpaceL, AppMetrics::kSpaceM);
        row->setSpacing(AppMetrics::kSpaceM);
        auto *symbol = new QLabel(QStringLiteral("\U0001F4AC"), box);
        AppTheme::applyTextStyle(symbol, TextStyle::HeadlineSmall);
        row->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(QStringLiteral("Send Welcome WhatsApp"), box);
        AppTheme::applyTextStyle(title, TextStyle::TitleMedium);
        auto *line = new QLabel(QStringLiteral("Sends roll number, plan & fee details"), box);
        AppTheme::applyTextStyle(line, TextStyle::BodySmall);
        texts->addWidget(title);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        m_welcome = new ToggleSwitch(box);
        m_welcome->setObjectName(QStringLiteral("welcomeSwitch"));
        // A welcome message is sent unless the user switches this off.
        m_welcome->setChecked(true);
        m_welcome->setAccessibleName(QStringLiteral("Send Welcome WhatsApp"));
        m_welcome->setToolTip(QStringLiteral("Send Welcome WhatsApp"));
        row->addWidget(m_welcome);
        column->addWidget(box);
    }

    // 8. Save.
    m_save = new QPushButton(m_member ? QStringLiteral("Save Changes") : QStringLiteral("Add Member && Record Payment"),
                             form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setFixedHeight(kSaveHeight);
    m_save->setCursor(Qt::PointingHandCursor);
    // "&&" above shows one "&" instead of a shortcut underline; names and tips
    // take the plain text.
    const QString label = QString(m_save->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    m_save->setAccessibleName(label);
    m_save->setToolTip(label + QStringLiteral(" (Ctrl+S)"));
    // A child of the button, so it is drawn on top of it. setSaving places it, because the button
    // has no final width yet.
    m_saveSpinner = new Spinner(22, m_save);
    m_saveSpinner->setColor(AppColors::textHint());
    m_saveSpinner->hide();
    column->addSpacing(AppMetrics::kSpaceS);
    column->addWidget(m_save);
    column->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, &AddMemberScreen::save);
}

// Hands over m_methods for the tiles, keyed by method. chooseMethod and loadPlans look the tiles
// up there.
QWidget *AddMemberScreen::buildMethodRow(QWidget *parent)
{
    // The same tiles as the collect-fee sheets.
    QWidget *box =
        buildPaymentMethodTiles(parent, m_method, m_methods, [this](PaymentMethod method) { chooseMethod(method); });
    box->setObjectName(QStringLiteral("paymentMethods"));
    return box;
}

// Keeps exactly the tile of the chosen method checked, then passes the new method on to the
// summary.
void AddMemberScreen::chooseMethod(PaymentMethod method)
{
    m_method = method;
    // Only tiles in the wrong state are touched. If a click on the chosen tile unchecks it, it is
    // checked again here, so the choice cannot end up empty.
    for (auto it = m_methods.cbegin(); it != m_methods.cend(); ++it) {
        if (it.value()->isChecked() != (it.key() == method))
            it.value()->setChecked(it.key() == method);
    }
    refreshSummary();
}

// Fills the picker, finds the edited member's plan in it, and links the tab order. The tab order
// and the summary come after the guarded part, so they do not depend on its last step.
void AddMemberScreen::loadPlans()
{
    Guard::guarded(QStringLiteral("Error loading plans: "), [this] {
        const QList<Plan> plans = PlanRepository().getActivePlans();
        m_plans->setPlans(plans);
        if (m_member) {
            // Keep the member's own fees until the user picks a card.
            for (const Plan &plan : plans) {
                // The member holds its plan by name, so the name is compared to find the id. Only
                // the id and the duration are taken over: a member who pays 2000 on a plan now
                // priced at 2500 stays at 2000. If no active plan has the name, m_planId stays
                // empty.
                if (plan.name == m_member->plan) {
                    m_planId = plan.id;
                    m_durationMonths = plan.durationMonths;
                    break;
                }
            }
        }
        m_plans->setSelectedId(m_planId);
    });
    // Top to bottom, the cards in their order.
    QList<QWidget *> chain{m_photo, m_name->lineEdit(), m_phone->lineEdit(), m_cnic->lineEdit(),
                           m_emergency->lineEdit()};
    // The tab chain is built here and not in buildForm because the cards depend on the loaded
    // plans.
    for (QWidget *card : m_plans->cards())
        chain.append(card);
    // Walks kPaymentMethods for a fixed order. value() gives null for a method without a tile,
    // which is the case for all of them when editing.
    for (const PaymentMethodInfo &choice : kPaymentMethods) {
        if (ChoiceTile *tile = m_methods.value(choice.method))
            chain.append(tile);
    }
    chain << m_startField << m_notes;
    if (m_welcome)
        chain.append(m_welcome);
    chain.append(m_save);
    // Links neighbours from first to last. The order matters, since each call places its second
    // widget right after the first.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    refreshSummary();
}

// Takes over name, fees and duration together, so they always belong to the same plan. When
// editing, this replaces the member's own fees with the plan's current ones.
void AddMemberScreen::choosePlan(const Plan &plan)
{
    m_planId = plan.id;
    m_planName = plan.name;
    m_price = plan.price;
    m_joiningFee = plan.joiningFee;
    m_durationMonths = plan.durationMonths;
    refreshSummary();
}

// Does nothing when editing, where there is no summary, so callers need not check.
void AddMemberScreen::refreshSummary()
{
    if (m_summary == nullptr)
        return;
    m_summary->setVisible(m_planId.has_value());
    m_summary->setAmounts(m_joiningFee, m_price, m_durationMonths);
    const QString start = DateHelper::toIso(m_startDate);
    // Two different dates go in: the money is booked today, while the membership runs from the
    // start date. A 3-month plan ends 3 months after its start, even if that start is weeks away.
    m_summary->setBooking(DateHelper::toIso(Clock::today()), paymentMethodLabel(m_method), start,
                          DateHelper::addMonths(start, m_durationMonths));
}

// The one way to change the date after the form is built: the field, the shown date and the
// summary stay in step.
void AddMemberScreen::setStartDate(const QDateTime &start)
{
    m_startDate = start;
    m_startField->setDate(start.date());
    refreshSummary();
}

// Takes none to remove the photo. The stored path, the button and the hint change together.
void AddMemberScreen::setPhotoPath(const std::optional<QString> &path)
{
    m_photoPath = path;
    m_photo->setPhotoPath(path.value_or(QString()));
    m_photoHint->setVisible(!path);
}

void AddMemberScreen::pickPhoto()
{
    // A second click while the sheet is open must not open another.
    if (m_photoSheet)
        return;
    // The choice arrives later, when this screen may be gone. The guarded pointer turns null in
    // that case, where a captured this would dangle.
    const QPointer<AddMemberScreen> self(this);
    m_photoSheet = PhotoSheet::open(this, m_photoPath.has_value(), [self](PhotoSheet::Choice choice) {
        if (!self)
            return;
        if (choice == PhotoSheet::Remove)
            self->setPhotoPath(std::nullopt);
        else
            self->takePhoto(choice);
    });
}

// Anything other than Camera is treated as the gallery, so Remove has to be dealt with before this
// call.
void AddMemberScreen::takePhoto(int choice)
{
    const QPointer<AddMemberScreen> self(this);
    // A machine without a camera, or a picker that fails, leaves the photo as it was.
    Guard::guarded(QStringLiteral("Error picking photo: "), [self, choice] {
        const auto source = choice == PhotoSheet::Camera ? ImagePicker::Source::Camera : ImagePicker::Source::Gallery;
        // No result leaves the present photo alone. The screen is tested only after the pick,
        // because it may have been closed in the meantime.
        const std::optional<QString> picked = PlatformServices::imagePicker().pickImage(source);
        if (picked && self)
            self->setPhotoPath(*picked);
    });
}

// Opens the dialog without waiting for it. The date is taken over only when the dialog is
// accepted, so cancelling changes nothing.
void AddMemberScreen::pickStartDate()
{
    auto *dialog = new DatePickerDialog(this, m_startDate.date(), kFirstStartDate, kLastStartDate,
                                        QStringLiteral("Membership Start Date"));
    dialog->setObjectName(QStringLiteral("startDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AddMemberScreen> self(this);
    // The dialog is also the context object, so the connection ends with it. The screen is covered
    // by the guarded pointer.
    connect(dialog, &QDialog::accepted, dialog, [self, dialog] {
        const QDate picked = dialog->selectedDate();
        // Only the day changes: the time of day already in m_startDate is kept.
        if (self && picked.isValid())
            self->setStartDate(QDateTime(picked, self->m_startDate.time()));
    });
    dialog->open();
}

// Sets or clears both errors before it looks at either, so the user sees every problem at once.
// The focus then goes to the first field in error.
bool AddMemberScreen::validate()
{
    const QString name = m_name->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    m_name->setErrorText(name.isEmpty() ? QStringLiteral("Name is required") : QString());
    // Empty input gets its own message, and the number check sees only text that is there.
    if (phone.isEmpty())
        m_phone->setErrorText(QStringLiteral("Phone is required"));
    else if (!WhatsAppService::isValidPakistaniPhone(phone))
        m_phone->setErrorText(QStringLiteral("Enter valid Pakistani number"));
    else
        m_phone->clearError();
    for (LabeledTextField *field : {m_name, m_phone}) {
        if (field->hasError()) {
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// The single entry for both the button and Ctrl+S. Each test that fails returns before the form is
// locked, so nothing has to be undone.
void AddMemberScreen::save()
{
    if (m_saving || !validate())
        return;
    // A plan is required only if there is one to pick. With an empty picker the form goes on with
    // the plan name and fees it already holds. An edited member whose plan is no longer offered
    // must be given another one here.
    if (!m_planId && !m_plans->isEmpty()) {
        MessageBar::showError(this, QStringLiteral("Please select a membership plan"));
        return;
    }
    // Keeps NaN and infinity out of the stored fees and of the sum in the success message.
    if (!std::isfinite(m_price) || !std::isfinite(m_joiningFee)) {
        MessageBar::showError(this, QStringLiteral("The package's fee is not a valid amount."));
        return;
    }
    setSaving(true);
    if (m_member)
        saveChanges();
    else
        registerMember();
}

// Works in two stages: store the member, then try the welcome message. An error in the first ends
// the method with the form still open, while one in the second is only reported.
void AddMemberScreen::registerMember()
{
    const QString joinDate = DateHelper::toIso(m_startDate);
    // Counted from the start date, not from today, just as the summary shows it.
    const QString expiry = DateHelper::addMonths(joinDate, m_durationMonths);

    Member draft;
    draft.fullName = m_name->text().trimmed();
    draft.phone = m_phone->text().trimmed();
    draft.cnic = optionalText(m_cnic->text());
    draft.emergencyContact = optionalText(m_emergency->text());
    draft.notes = optionalText(m_notes->toPlainText());
    draft.photoPath = m_photoPath;
    draft.plan = m_planName;
    draft.joiningFee = m_joiningFee;
    draft.monthlyFee = m_price;
    draft.joinDate = joinDate;
    draft.expiresOn = expiry;
    draft.setStatus(MemberStatus::Active);

    // Filled inside the guarded call, so it stays empty if that call throws.
    std::optional<Member> stored;
    const bool saved = Guard::guarded(
        QStringLiteral("Error registering member: "),
        [&] {
            // The money is dated today, the membership from its start date.
            stored = MemberRepository().registerMember(draft, m_method, m_durationMonths);
        },
        [this](const QString &error) { fail(error); });
    if (!saved || !stored)
        return;

    // Held back until the screen has been closed with the success message, so a failed message
    // does not look like a failed registration.
    QString welcomeError;
    if (m_welcome->isChecked()) {
        // The registration stands whatever happens to the message.
        Guard::guarded(
            QStringLiteral("Error sending welcome message: "),
            [&] {
                // Uses the stored member and not the draft, because the draft was never given a
                // roll number.
                const QString text = WhatsAppService::welcomeMessage(
                    Settings::gymName.read(), stored->fullName, stored->rollNoDisplay(), stored->plan,
                    stored->joiningFee, stored->monthlyFee, DateHelper::toDisplay(expiry));
                WhatsAppService::sendMessage(stored->phone, text);
            },
            [&](const QString &error) { welcomeError = error; });
    }
    // A negative joining fee counts as zero: 500 with a price of 2000 books 2500, and -500 books
    // 2000.
    const double booked = (m_joiningFee > 0 ? m_joiningFee : 0) + m_price;
    // All four values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a name containing "%2" would be taken for a marker.
    closeWithSuccess(QStringLiteral("\u2705 %1 added! Roll No: %2 \u2014 %3 booked, valid until %4")
                         .arg(TextFormat::isolate(stored->fullName), stored->rollNoDisplay(),
                              CurrencyFormatter::format(booked), DateHelper::toDisplay(expiry)));
    if (!welcomeError.isEmpty())
        MessageBar::showError(this, QStringLiteral("Could not open WhatsApp: ") + welcomeError);
}

// Builds the changes from the form and applies them to a copy of the member, so m_member keeps its
// old values if the update fails. The expiry and the status are not among the changes set here,
// and the payment method plays no part.
void AddMemberScreen::saveChanges()
{
    MemberChanges changes;
    changes.fullName = m_name->text().trimmed();
    changes.phone = m_phone->text().trimmed();
    changes.cnic = optionalText(m_cnic->text());
    changes.emergencyContact = optionalText(m_emergency->text());
    changes.notes = optionalText(m_notes->toPlainText());
    changes.photoPath = m_photoPath;
    changes.plan = m_planName;
    changes.joiningFee = m_joiningFee;
    changes.monthlyFee = m_price;
    changes.joinDate = DateHelper::toIso(m_startDate);
    const Member edited = m_member->copyWith(changes);
    const bool saved = Guard::guarded(
        QStringLiteral("Error saving member: "), [&] { MemberRepository().updateMember(edited); },
        [this](const QString &error) { fail(error); });
    if (saved)
        closeWithSuccess(QStringLiteral("\u2705 Member details updated!"));
}

// Locks or unlocks the save action as a whole: the flag stops Ctrl+S, the disabled button stops
// clicks, and the spinner takes the place of the text.
void AddMemberScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving
                        ? QString()
                        : (m_member ? QStringLiteral("Save Changes") : QStringLiteral("Add Member && Record Payment")));
    // Worked out on each call, since the button's width follows the window.
    m_saveSpinner->move((m_save->width() - m_saveSpinner->width()) / 2,
                        (m_save->height() - m_saveSpinner->height()) / 2);
    m_saveSpinner->setVisible(saving);
}

// Unlocks the form first, so it is usable again even if there is no page stack to close it.
void AddMemberScreen::closeWithSuccess(const QString &message)
{
    setSaving(false);
    // The bar belongs to the window, so it stays up on the screen below.
    QWidget *window = MessageBar::hostWindow(this);
    // The window has to be looked up before this call, while the screen is still inside it.
    if (PageStack *stack = PageStack::of(this))
        stack->close(this, true);
    MessageBar::showSuccess(window != nullptr ? window : this, message);
}

// Leaves the form open with everything typed in it, and unlocked, so the user can try again.
void AddMemberScreen::fail(const QString &error)
{
    setSaving(false);
    MessageBar::showError(this, error);
}
