#pragma once

#include <QDate>

#include <array>

#include "kit/background_reader.h"
#include "members/member_list_model.h"
#include "shell/screen_scaffold.h"

class Chip;
class LoadPages;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTimer;
class TileListView;

// Main screen of the shell: every member as a tile, narrowed by the search
// field (on every keystroke) and by a status chip. A tile opens the member's
// page and "Add Member" (Ctrl+N) the registration form; the list reloads
// when either closes, keeping its scroll position and current member.
// Ctrl+F focuses the search field. The day counts follow the calendar: the
// list loads again at midnight, or when it shows on a later day.
class MembersScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MembersScreen)

public:
    explicit MembersScreen(QWidget *parent = nullptr);

    MemberListModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    TileListView *listView() const { return m_list; }
    Chip *chip(MemberListModel::Filter filter) const;
    QPushButton *addButton() const { return m_add; }
    // "Print Cards…": the cards of the members shown, on A4 sheets.
    QPushButton *printCardsButton() const { return m_printCards; }
    // The ids of the members the list shows, in its order.
    QList<qint64> shownMemberIds() const;
    // True while a load runs (the first one included).
    bool isLoading() const;
    // The spinner, the failed view or the members.
    QWidget *shownPage() const;
    QWidget *content() const { return m_content; }

public slots:
    // Opens the registration form; the list reloads when it closes.
    void openAddMember();
    // Opens the page of the member in the row shown.
    void openMemberAt(int row);

protected:
    void load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildContent();
    void updateChips();
    void chooseFilter(MemberListModel::Filter filter);
    std::optional<qint64> currentMemberId() const;
    // Loads again when the list was read on an earlier day.
    void reloadIfDayChanged();
    void scheduleMidnight();

    MemberListModel *m_model = nullptr;
    LoadPages *m_pages = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_search = nullptr;
    QButtonGroup *m_chipGroup = nullptr;
    std::array<Chip *, MemberListModel::kFilterCount> m_chips{};
    TileListView *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_printCards = nullptr;
    QTimer *m_midnight = nullptr;
    QDate m_loadedOn;
    BackgroundReader m_reader{this};
};
