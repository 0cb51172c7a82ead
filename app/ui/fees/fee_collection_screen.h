#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "fees/payment_filter.h"
#include "fees/payment_history_row.h"
#include "kit/background_reader.h"
#include "members/member.h"
#include "shell/screen_scaffold.h"

class CashCloseDialog;

class DueListModel;
class EmptyState;
class HistoryFilterBar;
class LoadPages;
class PaymentHistoryModel;
class QAction;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class RevenueHeader;
class TileListView;
class ToneMenu;

// Main screen of the shell, "Fee Management": today's takings, the members
// whose fee is due (collect it or send a WhatsApp reminder) and the payment
// history with its search, type chips and Advanced Filters. Everything is
// filtered in memory over what load() read.
class FeeCollectionScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeeCollectionScreen)

public:
    enum Tab { DueTab, HistoryTab };

    explicit FeeCollectionScreen(QWidget *parent = nullptr);
    ~FeeCollectionScreen() override;

    bool isLoading() const;
    const QList<Member> &dueMembers() const { return m_dueMembers; }
    QList<Member> filteredDueMembers() const;
    QList<PaymentHistoryRow> filteredPayments() const;
    const PaymentFilter &filter() const { return m_filter; }
    QString searchQuery() const { return m_filter.search; }
    bool hasActiveFilters() const { return m_filter.hasActiveFilters(); }
    double todayTotal() const;

    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    QAction *clearSearchAction() const { return m_clearSearch; }
    RevenueHeader *revenueHeader() const { return m_revenue; }
    HistoryFilterBar *filterBar() const { return m_filterBar; }
    TileListView *dueList() const { return m_dueList; }
    TileListView *historyList() const { return m_historyList; }
    DueListModel *dueModel() const { return m_dueModel; }
    PaymentHistoryModel *historyModel() const { return m_historyModel; }
    EmptyState *allClearState() const { return m_allClear; }
    EmptyState *noMatchState() const { return m_noMatch; }
    EmptyState *noPaymentsState() const { return m_noPayments; }
    // What the body shows (spinner, failed view or content) and, inside the
    // content, what each tab shows (a list or its empty state).
    QWidget *shownBody() const;
    QWidget *shownDuePage() const;
    QWidget *shownHistoryPage() const;
    // The menu of a shown history row, made for it and deleted once closed;
    // nullptr for an expiry adjustment's row, which has no actions.
    ToneMenu *historyRowMenu(int row);

public slots:
    void showCollectSheet(const Member &member);
    // The history row's menu ("Void Payment…"), and the void dialog it opens.
    void openVoidDialog(const PaymentHistoryRow &row);
    // The day's takings by method, with the slip.
    CashCloseDialog *showCashClose();
    void openMemberProfile(const Member &member);
    void sendReminder(const Member &member);
    void clearFilters();
    void showAdvancedFilterDialog();

protected:
    void load() override;
    // The history, a year of payments, is let go while the screen is not
    // shown and read again when it is.
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent(QWidget *parent);
    QWidget *buildDuePage(QWidget *parent);
    QWidget *buildHistoryPage(QWidget *parent);
    void setSearchQuery(const QString &query);
    void setFilter(const PaymentFilter &filter);
    void chooseType(const QString &type);
    void refresh();

    QList<Member> m_dueMembers;
    QMap<QString, double> m_todayByType;
    BackgroundReader m_reader{this};
    PaymentFilter m_filter;
    bool m_historyReleased = false;

    QTabBar *m_tabs = nullptr;
    LoadPages *m_body = nullptr;
    QWidget *m_content = nullptr;
    RevenueHeader *m_revenue = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_clearSearch = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    QStackedWidget *m_duePages = nullptr;
    QStackedWidget *m_historyPages = nullptr;
    HistoryFilterBar *m_filterBar = nullptr;
    TileListView *m_dueList = nullptr;
    TileListView *m_historyList = nullptr;
    EmptyState *m_allClear = nullptr;
    EmptyState *m_noMatch = nullptr;
    EmptyState *m_noPayments = nullptr;
    DueListModel *m_dueModel = nullptr;
    PaymentHistoryModel *m_historyModel = nullptr;
};
