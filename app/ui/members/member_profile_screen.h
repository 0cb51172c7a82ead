#pragma once

#include <QPointer>

#include <optional>

#include "fees/payment.h"
#include "kit/background_reader.h"
#include "members/member.h"
#include "shell/screen_scaffold.h"

class ConfirmDialog;
class InfoCard;
class LoadPages;
class ProfileHeaderCard;
class ProfilePaymentsCard;
class ProfileVisitsCard;
struct PaymentHistoryRow;
class QAction;
class QPushButton;
class QScrollArea;
class QToolButton;
class StatCard;
class ToneMenu;

// One member on a page of its own: header, days left, attendance and money
// paid, the membership, contact and notes cards, and the actions on the
// member (collect a fee, send a WhatsApp message, edit, adjust the expiry,
// deactivate). Open it over the shell from any screen:
//
//   PageStack::of(this)->push(new MemberProfileScreen(member.id.value()),
//                             [this](const QVariant &) { reload(); });
//
// It loads at once and again after every action that can change the member;
// a member id that does not exist (any more) closes the page.
class MemberProfileScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberProfileScreen)

public:
    explicit MemberProfileScreen(qint64 memberId, QWidget *parent = nullptr);
    ~MemberProfileScreen() override;

    qint64 memberId() const { return m_memberId; }
    // As last loaded; nullopt before the first load has finished.
    const std::optional<Member> &member() const { return m_member; }
    bool isLoading() const;
    // The spinner, the failed view or the member's page.
    QWidget *shownPage() const;
    QScrollArea *content() const { return m_scroll; }
    double totalPaid() const { return m_totalPaid; }
    double attendancePercent() const { return m_attendancePercent; }
    const std::optional<Payment> &lastPayment() const { return m_lastPayment; }

    ProfileHeaderCard *header() const { return m_header; }
    StatCard *daysLeftTile() const { return m_daysTile; }
    StatCard *attendanceTile() const { return m_attendanceTile; }
    StatCard *totalPaidTile() const { return m_paidTile; }
    InfoCard *membershipCard() const { return m_membership; }
    InfoCard *contactCard() const { return m_contact; }
    InfoCard *notesCard() const { return m_notes; }
    ProfilePaymentsCard *paymentsCard() const { return m_paymentsCard; }
    ProfileVisitsCard *visitsCard() const { return m_visitsCard; }
    QToolButton *menuButton() const { return m_menuButton; }
    ToneMenu *menu() const { return m_menu; }
    QAction *editAction() const { return m_editAction; }
    QAction *adjustAction() const { return m_adjustAction; }
    QAction *freezeAction() const { return m_freezeAction; }
    QAction *unfreezeAction() const { return m_unfreezeAction; }
    QAction *deactivateAction() const { return m_deactivateAction; }
    // In the menu instead of deactivateAction() while the member is inactive.
    QAction *reactivateAction() const { return m_reactivateAction; }
    // The title bar's print button and its menu: the newest fee's receipt
    // and the member card, each in a print preview.
    QToolButton *printButton() const { return m_printButton; }
    QAction *printReceiptAction() const { return m_printReceiptAction; }
    QAction *printCardAction() const { return m_printCardAction; }
    // While "Deactivate NAME?" is asked.
    ConfirmDialog *deactivateConfirmation() const;
    QPushButton *collectButton() const { return m_collectButton; }
    QPushButton *reminderButton() const { return m_reminderButton; }

public slots:
    void editMember();
    void adjustExpiry();
    void changeFreeze(bool freezing);
    // Asks first; on yes the member becomes inactive and the page closes. A
    // failed write says so in a red bar and keeps the page.
    void deactivateMember();
    // The status follows the expiry again (active, or expired when it has
    // passed); the page stays and reloads.
    void reactivateMember();
    void collectFee();
    void showReminderDialog();
    // "Void Payment…" for one of the member's payments.
    void voidPayment(const PaymentHistoryRow &row);

protected:
    void load() override;

private:
    QWidget *buildContent();
    void buildMenu();
    void buildPrintMenu();
    void showMember();
    void closePage();
    void deactivateConfirmed();

    qint64 m_memberId;
    BackgroundReader m_reader{this};
    std::optional<Member> m_member;
    double m_totalPaid = 0.0;
    double m_attendancePercent = 0.0;
    std::optional<Payment> m_lastPayment;

    LoadPages *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    ProfileHeaderCard *m_header = nullptr;
    StatCard *m_daysTile = nullptr;
    StatCard *m_attendanceTile = nullptr;
    StatCard *m_paidTile = nullptr;
    InfoCard *m_membership = nullptr;
    InfoCard *m_contact = nullptr;
    InfoCard *m_notes = nullptr;
    ProfilePaymentsCard *m_paymentsCard = nullptr;
    ProfileVisitsCard *m_visitsCard = nullptr;
    QToolButton *m_menuButton = nullptr;
    ToneMenu *m_menu = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_adjustAction = nullptr;
    QAction *m_freezeAction = nullptr;
    QAction *m_unfreezeAction = nullptr;
    QAction *m_deactivateAction = nullptr;
    QAction *m_reactivateAction = nullptr;
    QToolButton *m_printButton = nullptr;
    QAction *m_printReceiptAction = nullptr;
    QAction *m_printCardAction = nullptr;
    QPointer<QWidget> m_confirmation; // a ConfirmDialog
    QPushButton *m_collectButton = nullptr;
    QPushButton *m_reminderButton = nullptr;
};
