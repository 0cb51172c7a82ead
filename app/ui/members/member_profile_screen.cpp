/*
 * Builds one member's page and keeps it in step with the database. The constructor creates the
 * widgets once and starts the first load; load() reads everything through m_reader, stores the
 * result in m_member, m_totalPaid, m_lastPayment and m_attendancePercent, and showMember() then
 * fills the cards, menus and buttons from those fields. The actions work on the stored m_member
 * and mostly do nothing until it is set. Those that may change the member end in another load, so
 * the page shows what was stored rather than patching itself, while a deactivated or missing
 * member leads to closePage().
 */
#include "members/member_profile_screen.h"
#include "members/profile_history_card.h"
#include "members/void_payment_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "attendance/attendance_repository.h"
#include "database/settings.h"
#include "fees/payment_repository.h"
#include "fees/receipt_number.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/confirm_dialog.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "kit/stat_card.h"
#include "kit/tone_menu.h"
#include "members/collect_fee_sheet.h"
#include "members/expiry_adjustment_sheet.h"
#include "members/freeze_sheet.h"
#include "members/info_card.h"
#include "members/member_editor.h"
#include "members/member_repository.h"
#include "members/profile_header_card.h"
#include "members/profile_rules.h"
#include "members/reminder_dialog.h"
#include "messaging/whatsapp_service.h"
#include "printing/print_actions.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnMaxWidth = 800;
constexpr int kColumnMargin = 20;
// In pixels. showMember() cuts a wider name to this width and keeps the full name in the tooltip.
constexpr int kTitleMaxWidth = 520;

// A free function because its result goes to the base class constructor, before any member of the
// page exists.
ScreenScaffold::Options pageOptions()
{
    ScreenScaffold::Options options;
    options.settingsButton = false;
    options.refreshButton = false;
    return options;
}

// An absent value and an empty string count the same, so neither gives a row with nothing in it.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// The order of the steps matters: the title bar buttons and the content must exist before the Tab
// order can join them, and all widgets must exist before the first load, because showMember()
// writes to them without checking for null.
MemberProfileScreen::MemberProfileScreen(qint64 memberId, QWidget *parent)
    : ScreenScaffold(QString(), pageOptions(), parent)
    , m_memberId(memberId)
{
    setObjectName(QStringLiteral("memberProfileScreen"));
    // Before buildMenu(), so that the print button goes onto the title bar ahead of the menu
    // button.
    buildPrintMenu();
    buildMenu();

    m_pages = new LoadPages(tr("The member could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_pages, 1);

    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("profileScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click lets the keys scroll the page; Tab goes from button to button
    // (and scrolls to each).
    m_scroll->setFocusPolicy(Qt::ClickFocus);
    // The scroll area takes ownership of the page. The call also sets m_contact and
    // m_reminderButton, which the Tab order below needs.
    m_scroll->setWidget(buildContent());
    m_pages->addWidget(m_scroll);
    // The WhatsApp button has no field of its own and is found by its object name, so the name
    // here must match the one set in buildContent().
    setTabOrder(m_menuButton, m_contact->findChild<QToolButton *>(QStringLiteral("whatsAppButton")));
    // Left of the menu on the bar, after the page's own buttons for Tab.
    setTabOrder(m_reminderButton, m_printButton);

    reload();
}

MemberProfileScreen::~MemberProfileScreen() = default;

// All six actions are made once and live as long as the page. Taking one out of the menu does not
// delete it, so showMember() can put the same pointer back later with its connection intact.
void MemberProfileScreen::buildMenu()
{
    m_menu = new ToneMenu(this);
    m_menu->setObjectName(QStringLiteral("profileMenu"));
    m_editAction = m_menu->addToneAction(tr("Edit Member"), QStringLiteral("edit"));
    m_adjustAction =
        m_menu->addToneAction(tr("Adjust Expiry Days"), QStringLiteral("edit_calendar"), AppColors::orange());
    // One of the two, as the member stands.
    m_freezeAction =
        m_menu->addToneAction(tr("Freeze Membership"), QStringLiteral("hourglass_empty"), AppColors::cyan());
    m_unfreezeAction = m_menu->addToneAction(tr("Unfreeze"), QStringLiteral("play_arrow"), AppColors::cyan());
    m_deactivateAction =
        m_menu->addToneAction(tr("Deactivate Member"), QStringLiteral("person_off"), AppColors::error());
    // Takes the place of "Deactivate Member" while the member is inactive.
    m_reactivateAction = m_menu->addToneAction(tr("Reactivate"), QStringLiteral("restore"), AppColors::accent());
    // Which of these three apply is known only after a load, so the menu starts without them and
    // showMember() adds what fits.
    m_menu->removeAction(m_reactivateAction);
    m_menu->removeAction(m_freezeAction);
    m_menu->removeAction(m_unfreezeAction);
    connect(m_editAction, &QAction::triggered, this, &MemberProfileScreen::editMember);
    connect(m_adjustAction, &QAction::triggered, this, &MemberProfileScreen::adjustExpiry);
    connect(m_freezeAction, &QAction::triggered, this, [this] { changeFreeze(true); });
    connect(m_unfreezeAction, &QAction::triggered, this, [this] { changeFreeze(false); });
    connect(m_deactivateAction, &QAction::triggered, this, &MemberProfileScreen::deactivateMember);
    connect(m_reactivateAction, &QAction::triggered, this, &MemberProfileScreen::reactivateMember);

    m_menuButton = ScreenTitleBar::iconButton(QStringLiteral("more_vert"), tr("Member actions"), this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // The actions need a loaded member. showMember() enables the button after the first successful
    // load, and nothing disables it again during later loads.
    m_menuButton->setEnabled(false);
    titleBar()->addAction(m_menuButton);
}

// The receipt is looked up by the member id at the moment of the click, while the card is drawn
// from the stored m_member and so shows the data of the last load.
void MemberProfileScreen::buildPrintMenu()
{
    auto *menu = new ToneMenu(this);
    menu->setObjectName(QStringLiteral("printMenu"));
    m_printReceiptAction = menu->addToneAction(tr("Print Receipt"), QStringLiteral("receipt_long"));
    m_printCardAction = menu->addToneAction(tr("Print Card"), QStringLiteral("badge"));
    connect(m_printReceiptAction, &QAction::triggered, this,
            [this] { PrintActions::previewLatestReceipt(this, m_memberId); });
    connect(m_printCardAction, &QAction::triggered, this, [this] {
        if (m_member)
            PrintActions::previewCard(this, *m_member);
    });
    m_printButton = ScreenTitleBar::iconButton(QStringLiteral("print"), tr("Print a receipt or the member card"), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_printButton->setAccessibleName(tr("Print"));
    m_printButton->setMenu(menu);
    m_printButton->setPopupMode(QToolButton::InstantPopup);
    // Stays disabled until showMember() has run once, like the member menu.
    m_printButton->setEnabled(false);
    titleBar()->addAction(m_printButton);
}

// Builds the page without data: the tiles have empty values and the cards no rows until
// showMember() fills them. It returns the page without a parent, and the caller hands it to the
// scroll area.
QWidget *MemberProfileScreen::buildContent()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("profilePage"));
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(kColumnMargin, kColumnMargin, kColumnMargin, kColumnMargin + AppMetrics::kSpaceS);
    auto *columnBox = new QWidget(page);
    // The column grows with the window up to this width. In a page 1000 wide, the side margins
    // leave 960, of which the column takes 800 and stands centred.
    columnBox->setMaximumWidth(kColumnMaxWidth);
    centre->addWidget(columnBox, 1);
    auto *column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceL);

    m_header = new ProfileHeaderCard(columnBox);
    column->addWidget(m_header);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(AppMetrics::kSpaceM);
    m_daysTile = new StatCard(tr("Days Left"), QString(), AppColors::accent(), columnBox);
    m_daysTile->setObjectName(QStringLiteral("daysLeftTile"));
    m_attendanceTile = new StatCard(tr("Attendance"), QString(), AppColors::secondary(), columnBox);
    m_attendanceTile->setObjectName(QStringLiteral("attendanceTile"));
    m_paidTile = new StatCard(tr("Total Paid"), QString(), AppColors::accent(), columnBox);
    m_paidTile->setObjectName(QStringLiteral("totalPaidTile"));
    for (StatCard *tile : {m_daysTile, m_attendanceTile, m_paidTile})
        tiles->addWidget(tile, 1);
    column->addLayout(tiles);

    m_membership = new InfoCard(tr("Membership"), columnBox);
    m_membership->setObjectName(QStringLiteral("membershipCard"));
    column->addWidget(m_membership);

    m_contact = new InfoCard(tr("Contact"), columnBox);
    m_contact->setObjectName(QStringLiteral("contactCard"));
    QToolButton *chat = ScreenTitleBar::iconButton(QStringLiteral("chat"), tr("Open WhatsApp chat"), m_contact);
    chat->setObjectName(QStringLiteral("whatsAppButton"));
    chat->setIcon(AppIcons::icon(QStringLiteral("chat"), AppColors::accent()));
    connect(chat, &QToolButton::clicked, this, [this] {
        if (!m_member)
            return;
        // Copies, so the chat and the error text use the same member even if a load replaces
        // m_member in the meantime.
        const QString phone = m_member->phone;
        const QString name = m_member->fullName;
        // Two kinds of failure meet here: a thrown error is caught by the guard, and a false from
        // openChat() is turned into a message naming the member.
        Guard::guarded(QStringLiteral("Error opening WhatsApp chat: "), [&] {
            if (!WhatsAppService::openChat(phone))
                MessageBar::showError(this, tr("Could not open WhatsApp for %1.").arg(name));
        });
    });
    m_contact->addHeadingAction(chat);
    column->addWidget(m_contact);

    m_notes = new InfoCard(tr("Notes"), columnBox);
    m_notes->setObjectName(QStringLiteral("notesCard"));
    // Hidden until showMember() finds notes with text in them.
    m_notes->hide();
    column->addWidget(m_notes);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(AppMetrics::kSpaceM);
    m_collectButton = new QPushButton(AppIcons::icon(QStringLiteral("payments"), AppColors::onAccent()),
                                      tr("Collect Fee"), columnBox);
    m_collectButton->setObjectName(QStringLiteral("collectFeeButton"));
    m_collectButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_collectButton, "variant", QStringLiteral("filled"));
    connect(m_collectButton, &QPushButton::clicked, this, &MemberProfileScreen::collectFee);
    m_reminderButton = new QPushButton(AppIcons::icon(QStringLiteral("notifications"), AppColors::accent()),
                                       tr("Reminder"), columnBox);
    m_reminderButton->setObjectName(QStringLiteral("reminderButton"));
    m_reminderButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_reminderButton, "variant", QStringLiteral("outlined"));
    connect(m_reminderButton, &QPushButton::clicked, this, &MemberProfileScreen::showReminderDialog);
    actions->addWidget(m_collectButton, 1);
    actions->addWidget(m_reminderButton, 1);
    column->addLayout(actions);

    m_paymentsCard = new ProfilePaymentsCard(columnBox);
    // The card only asks for the void; voidPayment() opens the dialog for the row it is given.
    connect(m_paymentsCard, &ProfilePaymentsCard::voidRequested, this, &MemberProfileScreen::voidPayment);
    column->addWidget(m_paymentsCard);
    m_visitsCard = new ProfileVisitsCard(columnBox);
    column->addWidget(m_visitsCard);
    // Takes up the spare height, so the cards keep to the top when the page is shorter than the
    // window.
    column->addStretch(1);

    return page;
}

// m_confirmation is a guarded QWidget pointer, so the result is null before the first question and
// again once the dialog has been destroyed. The cast needs the full ConfirmDialog type, which is
// included here and only declared in the header.
ConfirmDialog *MemberProfileScreen::deactivateConfirmation() const
{
    return qobject_cast<ConfirmDialog *>(m_confirmation.data());
}

bool MemberProfileScreen::isLoading() const
{
    return m_pages->isLoading();
}

QWidget *MemberProfileScreen::shownPage() const
{
    return m_pages->currentWidget();
}

// Runs in three steps: the page goes into its loading state, the first function reads the data
// away from the widgets, and the second takes the result and shows it. Both a failed read and a
// failure while showing end in the same failed handler.
void MemberProfileScreen::load()
{
    m_pages->startLoading();
    // Carries the whole result from the reading function to the page in one piece, so the page
    // never shows a new member beside old payments.
    struct Loaded
    {
        std::optional<Member> member;
        double totalPaid = 0.0;
        std::optional<Payment> lastPayment;
        double attendancePercent = 0.0;
        QList<PaymentHistoryRow> history;
        QList<AttendanceRepository::MemberVisit> visits;
    };
    const QString logPrefix = QStringLiteral("Error loading member profile: ");
    // A later failure keeps what the page shows.
    const auto failed = [this](const QString &failure) {
        m_pages->showFailed(failure, tr("Could not load the member: %1").arg(failure));
    };
    m_reader.start<Loaded>(
        logPrefix,
        [id = m_memberId] {
            Loaded loaded;
            loaded.member = MemberRepository().getMemberById(id);
            // Without a member the other queries are skipped, and the empty optional tells the
            // receiving function to close the page.
            if (!loaded.member)
                return loaded;
            const PaymentRepository payments;
            loaded.totalPaid = payments.getTotalPaidByMember(id);
            loaded.lastPayment = payments.getLastPaymentForMember(id);
            // Needs the join date of the member just read, so it has to come after the check
            // above.
            loaded.attendancePercent = AttendanceRepository().getMemberAttendancePercent(id, loaded.member->joinDate);
            loaded.history = payments.getMemberPayments(id);
            loaded.visits = AttendanceRepository().getRecentVisits(id, ProfileVisitsCard::kShown);
            return loaded;
        },
        [this, logPrefix, failed](Loaded &&loaded) {
            if (!loaded.member) {
                closePage();
                return;
            }
            // The fields are set before showMember(), which reads them and takes no arguments.
            // Payment history and visits are not kept in the page; they go straight to their
            // cards.
            m_member = std::move(loaded.member);
            m_totalPaid = loaded.totalPaid;
            m_lastPayment = std::move(loaded.lastPayment);
            m_attendancePercent = loaded.attendancePercent;
            // An error thrown while filling the page is handled like a failed read, instead of
            // leaving the callback.
            Guard::guarded(
                logPrefix,
                [this, &loaded] {
                    showMember();
                    m_paymentsCard->setPayments(loaded.history);
                    m_visitsCard->setVisits(loaded.visits);
                },
                failed);
        },
        failed);
}

// Expects m_member to be set, since it is dereferenced at once; load() assigns it just before the
// call. It may run any number of times, so each step replaces what an earlier load showed instead
// of adding to it.
void MemberProfileScreen::showMember()
{
    const Member &member = *m_member;
    const QFontMetrics titleMetrics(AppTheme::current().font(TextStyle::HeadlineSmall));
    // A name wider than the limit ends in an ellipsis, measured in the HeadlineSmall font.
    titleBar()->setTitle(titleMetrics.elidedText(member.fullName, Qt::ElideRight, kTitleMaxWidth));
    titleBar()->setToolTip(member.fullName);
    m_header->setMember(member);

    const ProfileRules::DaysTile days = ProfileRules::daysLeft(member);
    m_daysTile->setCaption(days.caption);
    m_daysTile->setValue(days.value.text);
    m_daysTile->setColor(days.value.color);
    // Rounded to a whole percent, with halves going up: 86.4 shows as 86% and 86.5 as 87%.
    m_attendanceTile->setValue(QString::number(std::lround(m_attendancePercent)) + QStringLiteral("%"));
    m_paidTile->setValue(CurrencyFormatter::format(m_totalPaid));

    QList<InfoCard::Row> membership{
        {tr("Plan"), member.plan},
        {tr("Monthly Fee"), CurrencyFormatter::format(member.monthlyFee)},
        {tr("Join Date"), DateHelper::toDisplay(member.joinDate)},
        {tr("Expiry"), DateHelper::toDisplay(member.expiresOn)},
    };
    // The date is dereferenced without a check, so this relies on isFrozen() being true only when
    // frozenUntil has a value. A missing reason leaves the text after the colon empty.
    if (member.isFrozen())
        membership.append({tr("Frozen"), tr("until %1: %2")
                                             .arg(DateHelper::toDisplay(*member.frozenUntil),
                                                  member.freezeReason.value_or(QString()))});
    // A member who has never paid gets neither row, and a payment without a receipt number gets
    // only the date.
    if (m_lastPayment) {
        membership.append({tr("Last Payment"), DateHelper::toDisplay(m_lastPayment->paymentDate)});
        if (m_lastPayment->receiptNo)
            membership.append({tr("Receipt"), formatReceiptNo(*m_lastPayment->receiptNo)});
    }
    m_membership->setRows(membership);

    // The phone row is there for every member; the other two appear only with text in them.
    QList<InfoCard::Row> contact{{tr("Phone"), member.phone}};
    if (hasText(member.cnic))
        contact.append({tr("CNIC"), *member.cnic});
    if (hasText(member.emergencyContact))
        contact.append({tr("Emergency"), *member.emergencyContact});
    m_contact->setRows(contact);

    // The row is set even when there are no notes, which clears the previous text; the next line
    // then hides the card.
    m_notes->setRows({{QString(), member.notes.value_or(QString())}});
    m_notes->setVisible(hasText(member.notes));

    // An inactive member is offered the way back instead of a second deactivation.
    QAction *shown = member.isInactive() ? m_reactivateAction : m_deactivateAction;
    QAction *hidden = member.isInactive() ? m_deactivateAction : m_reactivateAction;
    // Does nothing when the right action is already in the menu. Otherwise the two swap, and since
    // addAction() appends, the (de)activation stays the last entry.
    if (!m_menu->actions().contains(shown)) {
        m_menu->removeAction(hidden);
        m_menu->addAction(shown);
    }

    // Freeze for a running membership, Unfreeze for a frozen one, neither
    // for an inactive member; just before the (de)activation.
    QAction *freeze = member.isInactive() ? nullptr : member.isFrozen() ? m_unfreezeAction : m_freezeAction;
    // Takes out whatever does not apply. With a null choice that is both actions, and removing one
    // that is not in the menu has no effect.
    for (QAction *action : {m_freezeAction, m_unfreezeAction}) {
        if (action != freeze)
            m_menu->removeAction(action);
    }
    // Inserted before the (de)activation, which must therefore already be in the menu; this is why
    // the swap above comes first.
    if (freeze != nullptr && !m_menu->actions().contains(freeze))
        m_menu->insertAction(shown, freeze);

    // Without a payment there is no receipt to print, but the card can still be printed, so the
    // button itself is enabled either way.
    m_printReceiptAction->setEnabled(m_lastPayment.has_value());
    m_printButton->setEnabled(true);
    m_menuButton->setEnabled(true);
    // Last, so the page comes into view only once everything on it is filled in.
    m_pages->showLoaded(m_scroll);
}

// Used when the member is not found and after a deactivation. When close() succeeds nothing more
// is done; a missing stack or a false from close() leads to one more try from the event loop.
void MemberProfileScreen::closePage()
{
    PageStack *stack = PageStack::of(this);
    if (stack != nullptr && stack->close(this))
        return;
    // Not on the stack yet: the first load runs in the constructor, before
    // the opener has pushed the page.
    QTimer::singleShot(0, this, [self = QPointer<MemberProfileScreen>(this)] {
        if (self) {
            if (PageStack *later = PageStack::of(self))
                later->close(self);
        }
    });
}

void MemberProfileScreen::editMember()
{
    if (!m_member)
        return;
    Guard::guarded(QStringLiteral("Error opening the member form: "), [&] {
        // Reloads only after a save; a form closed without one leaves the page as it is.
        MemberEditor::openForEdit(this, *m_member, [reload = reloader()](bool saved) {
            if (saved)
                reload();
        });
    });
}

// open() returns at once, so the result comes through the signal. finished is sent on cancel as
// well as on acceptance, so the page reloads either way.
void MemberProfileScreen::adjustExpiry()
{
    if (!m_member)
        return;
    auto *sheet = new AdjustExpirySheet(*m_member, this);
    connect(sheet, &QDialog::finished, this, [this] { reload(); });
    sheet->open();
}

// Serves both menu entries: true opens the sheet to freeze, false to unfreeze. As with the expiry
// sheet, closing it in any way reloads the page.
void MemberProfileScreen::changeFreeze(bool freezing)
{
    if (!m_member)
        return;
    auto *sheet = new FreezeSheet(*m_member, freezing ? FreezeSheet::Mode::Freeze : FreezeSheet::Mode::Unfreeze, this);
    connect(sheet, &QDialog::finished, this, [this] { reload(); });
    sheet->open();
}

void MemberProfileScreen::deactivateMember()
{
    // While the first question still exists, a second call is ignored, so two dialogs can't be
    // open for the same member.
    if (!m_member || m_confirmation)
        return;
    auto *confirm = new ConfirmDialog(
        this, tr("Deactivate Member?"),
        tr("Deactivate %1? They stay in your records and can be reactivated.").arg(m_member->fullName),
        tr("Deactivate"), QStringLiteral("danger"));
    confirm->setObjectName(QStringLiteral("deactivateConfirmation"));
    // Anything but the red button is a no.
    connect(confirm, &QDialog::accepted, this, &MemberProfileScreen::deactivateConfirmed);
    m_confirmation = confirm;
    confirm->open();
    // The focus starts on Cancel, so a key pressed by habit declines instead of deactivating.
    confirm->cancelButton()->setFocus(Qt::OtherFocusReason);
}

// Runs only from the dialog's accepted signal. The guard returns whether the write went through,
// and the page closes only then.
void MemberProfileScreen::deactivateConfirmed()
{
    const QString name = m_member ? m_member->fullName : QString();
    const bool done = Guard::guarded(
        QStringLiteral("Error deactivating member: "), [this] { MemberRepository().deactivateMember(m_memberId); },
        [this, &name](const QString &error) {
            MessageBar::showError(this, tr("Could not deactivate %1: %2").arg(name, error));
        });
    if (done)
        closePage();
}

void MemberProfileScreen::reactivateMember()
{
    if (!m_member)
        return;
    const QString name = m_member->fullName;
    // Stays empty if the write throws, which is how the code after the guard tells failure from
    // success.
    std::optional<MemberStatus> status;
    Guard::guarded(
        QStringLiteral("Error reactivating member: "),
        [&] { status = MemberRepository().reactivateMember(m_memberId); },
        [this, &name](const QString &error) {
            MessageBar::showError(this, tr("Could not reactivate %1: %2").arg(name, error));
        });
    if (!status)
        return;
    // The wording follows the status the repository returns: Active gives the plain message,
    // anything else asks for the fee.
    MessageBar::showSuccess(this,
                            *status == MemberStatus::Active
                                ? tr("%1 is active again").arg(name)
                                : tr("%1 is back, with the membership expired: collect the fee to renew it").arg(name));
    // Brings in the new status, which also makes showMember() swap Reactivate for Deactivate in
    // the menu.
    reload();
}

// A collected fee can change the totals, the last payment and the expiry together, so the whole
// page is read again when the sheet finishes.
void MemberProfileScreen::collectFee()
{
    if (!m_member)
        return;
    auto *sheet = new CollectFeeSheet(*m_member, this);
    connect(sheet, &QDialog::finished, this, [this] { reload(); });
    sheet->open();
}

// The gym name is read first, and if that fails no dialog opens. Nothing is reloaded afterwards,
// unlike with the sheets.
void MemberProfileScreen::showReminderDialog()
{
    if (!m_member)
        return;
    QString gymName;
    if (!Guard::guarded(QStringLiteral("Error reading the gym name: "), [&] { gymName = Settings::gymName.read(); }))
        return;
    auto *dialog = new ReminderDialog(*m_member, gymName, this);
    // Without this, each closed dialog would stay in memory as a child of the page until the page
    // itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Needs no loaded member, because the row carries all the dialog gets. A payment without a receipt
// number is passed on with 0. The values are matched to VoidTarget by position, so their order
// must follow its fields.
void MemberProfileScreen::voidPayment(const PaymentHistoryRow &row)
{
    const VoidTarget target{row.id, row.memberId, row.receiptNo.value_or(0), row.amount, row.fullName, row.paymentDate};
    VoidPaymentDialog::openFor(target, this, reloader());
}
