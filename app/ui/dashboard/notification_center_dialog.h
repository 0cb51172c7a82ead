#pragma once

#include <QList>
#include <QPointer>

#include <functional>

#include "kit/modal_overlay.h"
#include "members/member.h"
#include "members/member_repository.h"

class AlertListModel;
class AlertSectionHeader;
class DialogFrame;
class EmptyState;
class LoadPages;
class QLabel;
class QPushButton;
class QToolButton;
class TileListView;

// The bell's list of memberships that need attention: overdue and expired
// ones, then those expiring within 7 days, at most 8 of each until "View
// All" or "Show Dismissed" shows every one, dismissed members faded among
// them. Each tile dismisses (or restores) the member, sends a WhatsApp fee
// reminder or opens the profile; "Dismiss All" asks first. After every
// change the dashboard behind reloads, so the bell's count follows.
//
// Keys on a tile, once the first key has outlined it: Enter opens the
// profile, D dismisses or restores, Delete dismisses, W sends the reminder;
// the menu key, Shift+F10 or a right click lists the three. Esc closes the
// dialog, or the confirmation above it, writing nothing.
class NotificationCenterDialog final : public ModalOverlay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCenterDialog)

public:
    static constexpr int kShownPerSection = 8;
    static constexpr int kVerticalMargin = 40;
    static constexpr int kDialogWidth = 600;
    // At this window width or less the dialog keeps 16 pixels from each side.
    static constexpr int kNarrowWindow = 700;
    static constexpr int kNarrowMargin = 16;

    // opener: the widget whose window the dialog covers and whose page stack
    // gets the profile. reloadDashboard runs after every change.
    NotificationCenterDialog(QWidget *opener, const MemberRepository &repository, const QString &gymName,
                             std::function<void()> reloadDashboard);

    bool isLoading() const;
    bool showsDismissed() const { return m_showDismissed; }
    // The whole lists of the last load; the tiles show the first 8 of each
    // unless dismissed members are shown.
    const QList<Member> &dueMembers() const { return m_due; }
    const QList<Member> &expiringMembers() const { return m_expiring; }

    QPushButton *showDismissedButton() const { return m_toggleDismissed; }
    QPushButton *dismissAllButton() const { return m_dismissAll; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *viewAllButton() const { return m_viewAll; }
    AlertSectionHeader *dueHeader() const { return m_dueHeader; }
    AlertSectionHeader *expiringHeader() const { return m_expiringHeader; }
    TileListView *dueList() const { return m_dueList; }
    TileListView *expiringList() const { return m_expiringList; }
    AlertListModel *dueModel() const { return m_dueModel; }
    AlertListModel *expiringModel() const { return m_expiringModel; }
    EmptyState *emptyState() const { return m_empty; }
    QWidget *spinnerBox() const;
    // The spinner, the failed view or the lists.
    QWidget *shownPage() const;
    // The "Dismiss All" question while it is open, else nullptr.
    DialogFrame *dismissAllConfirmation() const;
    // The current tile is outlined (after Tab, an arrow key or another key on a tile).
    bool isFocusVisible() const { return m_focusVisible; }

public slots:
    // Reads both lists again; on failure the old lists stay, and a first
    // load that fails shows why with "Try Again".
    void load();
    void toggleShowDismissed();
    // Shows every member, dismissed ones included.
    void viewAll();
    // Asks, then dismisses every due and expiring member.
    void confirmDismissAll();
    void dismissMember(qint64 memberId);
    void restoreMember(qint64 memberId);
    void sendReminder(const Member &member);
    // Closes the dialog and opens the member's profile as a page.
    void viewProfile(qint64 memberId);

protected:
    QRect panelGeometry(const QRect &area) const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *buildHeader();
    QWidget *buildContent();
    TileListView *buildList(AlertListModel *model);
    void refresh();
    void fillList(TileListView *list, AlertListModel *model, const QList<Member> &members);
    // Runs a change, then reloads the dashboard and the dialog.
    void change(const QString &logPrefix, const std::function<void()> &write);
    void dismissAllConfirmed();
    void runAction(TileListView *list, const QModelIndex &index, int action);
    bool handleListKey(TileListView *list, QKeyEvent *event);
    void showListMenu(TileListView *list, const QPoint &viewportPos);
    void keepCurrentVisible(TileListView *list, const QModelIndex &index);
    void focusFirstTile();
    void setFocusVisible(bool visible);

    QPointer<QWidget> m_opener;
    MemberRepository m_repository;
    QString m_gymName;
    std::function<void()> m_reloadDashboard;

    bool m_showDismissed = false;
    bool m_focusVisible = false;
    int m_dismissedCount = 0;
    QList<Member> m_due;
    QList<Member> m_expiring;

    QWidget *m_header = nullptr;
    QPushButton *m_toggleDismissed = nullptr;
    QPushButton *m_dismissAll = nullptr;
    QToolButton *m_close = nullptr;
    LoadPages *m_pages = nullptr;
    QWidget *m_lists = nullptr;
    EmptyState *m_empty = nullptr;
    AlertSectionHeader *m_dueHeader = nullptr;
    AlertSectionHeader *m_expiringHeader = nullptr;
    AlertListModel *m_dueModel = nullptr;
    AlertListModel *m_expiringModel = nullptr;
    TileListView *m_dueList = nullptr;
    TileListView *m_expiringList = nullptr;
    QPushButton *m_viewAll = nullptr;
    QPointer<DialogFrame> m_confirmation;
};
