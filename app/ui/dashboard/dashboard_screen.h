#pragma once

#include <QPointer>

#include "dashboard/dashboard_data.h"
#include "fees/payment_repository.h"
#include "kit/background_reader.h"
#include "members/member_repository.h"
#include "shell/screen_scaffold.h"

class FirstRunGuide;
class LoadPages;
class NotificationBell;
class NotificationCenterDialog;
class QScrollArea;
class QuickActions;
class StatsRow;
class TodayCheckins;

// The home screen, index 0 of the shell. Each load runs the status sweep
// first, then shows the four headline numbers, the quick actions, today's
// check-ins and, in the title bar, the bell with the count of memberships
// that need attention. It reloads whenever the shell's selection comes back
// to it, after the pages it opened close and after every change made in the
// notification center. A first load that fails shows why with "Try Again";
// a later one keeps the numbers shown and says so in a red bar.
class DashboardScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)

public:
    // Both grids go two across below this window width.
    static constexpr int kFourAcrossMinWidth = 720;

    explicit DashboardScreen(int selectedIndex = 0, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // The shell's selection; a return to 0 from another index reloads.
    void setSelectedIndex(int index) override;

    // A load asked and not yet shown.
    bool isLoading() const;
    // The spinner, the failed view or the numbers.
    QWidget *shownPage() const;
    const DashboardData &data() const { return m_data; }

    NotificationBell *bell() const { return m_bell; }
    StatsRow *statsRow() const { return m_stats; }
    QuickActions *quickActions() const { return m_actions; }
    TodayCheckins *todayCheckins() const { return m_checkins; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The first-run steps; hidden once done or dismissed.
    FirstRunGuide *firstRunGuide() const { return m_guide; }
    // The open notification center, or nullptr.
    NotificationCenterDialog *notificationCenter() const;

public slots:
    // The bell: opens the notification center over the window.
    void showNotificationCenter();
    // The quick action and Ctrl+N: the member form as a page.
    void openAddMember();

protected:
    void load() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showData(const DashboardData &data);
    void updateGrids();
    void showFirstRunGuide();
    void chooseFirstRunStep(int step);
    void dismissFirstRunGuide();

    MemberRepository m_members;
    PaymentRepository m_payments;
    DashboardData m_data;
    BackgroundReader m_reader{this};
    int m_selectedIndex = 0;

    NotificationBell *m_bell = nullptr;
    LoadPages *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    FirstRunGuide *m_guide = nullptr;
    StatsRow *m_stats = nullptr;
    QuickActions *m_actions = nullptr;
    TodayCheckins *m_checkins = nullptr;
    QPointer<NotificationCenterDialog> m_center;
};
