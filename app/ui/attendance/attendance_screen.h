#pragma once

#include <QDate>
#include <QHash>

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

#include "attendance/attendance.h"
#include "attendance/attendance_counts.h"
#include "attendance/attendance_repository.h"
#include "kit/background_reader.h"
#include "kit/message_bar.h"
#include "members/member.h"
#include "shell/screen_scaffold.h"

class AttendanceDateBar;
class AttendanceLogModel;
class EmptyState;
class LinearProgress;
class LoadPages;
class MemberAttendanceModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QThread;
class QTimer;
class QToolButton;
class RollNumberField;
class TileListView;

// Main screen of the shell: one day's check-ins and check-outs. The Members
// tab lists the active members; a click on one (or Enter on it, or its roll
// number typed or scanned into the roll field) checks it in, then out. A
// finished visit is removed only by a click on the tile, asked first; a
// scan of it just says so. A visit left open over midnight is closed by the
// member's next tap. A scanned member who may not check in is told why and
// offered "Collect Fee", after which they are checked in. The Log tab lists
// the day's sessions. Days from 1 January 2024 to today can be shown; "Mark
// All Present" asks, then checks in every active member, today only, on a
// worker with its progress shown.
class AttendanceScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceScreen)

public:
    enum Tab { MembersTab, LogTab };

    // The first day the date picker and Page Up reach.
    static QDate firstDay() { return QDate(2024, 1, 1); }
    static constexpr int kTapMessageMs = 1000;

    explicit AttendanceScreen(QWidget *parent = nullptr);
    ~AttendanceScreen() override;

    QDate selectedDay() const { return m_selectedDay; }
    // Shows another day, kept within 1 January 2024 and today; reloads.
    void setSelectedDay(const QDate &day);
    bool isLoading() const;
    // A "Mark All Present" is being written (the screen reloads after it).
    bool isMarkingAll() const { return m_markAllThread != nullptr; }
    AttendanceCounts::Counts counts() const;

    AttendanceDateBar *dateBar() const { return m_dateBar; }
    AttendanceCounts *countsBar() const { return m_counts; }
    RollNumberField *rollField() const { return m_rollField; }
    QLineEdit *searchField() const { return m_search; }
    QTabBar *tabBar() const { return m_tabs; }
    QToolButton *markAllButton() const { return m_markAll; }
    QWidget *markAllProgress() const { return m_markAllBox; }
    QLabel *markAllLabel() const { return m_markAllLabel; }
    TileListView *memberList() const { return m_memberList; }
    TileListView *logList() const { return m_logList; }
    MemberAttendanceModel *memberModel() const { return m_memberModel; }
    AttendanceLogModel *logModel() const { return m_logModel; }
    EmptyState *memberEmptyState() const { return m_memberEmpty; }
    EmptyState *logEmptyState() const { return m_logEmpty; }
    // Why the last scanned member may not check in, with "Collect Fee".
    QWidget *refusalBox() const { return m_refusalBox; }
    QLabel *refusalLabel() const { return m_refusalLabel; }
    QPushButton *collectFeeButton() const { return m_collectFee; }
    // What the tab area shows: a list, its empty state or the spinner.
    QWidget *shownPage() const;

public slots:
    // A click on a member's tile: in, out, then (asked first) the visit removed.
    void handleTap(const Member &member);
    // The roll field's Enter: the member with that roll number, looked up in
    // the database, is checked in or out; a finished visit is left alone; a
    // member not active is told why; else a red bar and nothing written.
    void checkInByRoll(const QString &typed);
    // "Mark All Present": asks, then runs markAllPresent.
    void askMarkAllPresent();
    // Checks in every active member on a worker, asking nothing.
    void markAllPresent();
    // Opens the quick collect sheet for the member refused last.
    void collectFeeOfRefused();
    void pickDate();
    void filterMembers();

protected:
    void load() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildContent();
    QWidget *buildLists(QWidget *parent);
    void moveDay(int days);
    void focusRollField();
    void dialogClosed();
    void refresh();
    // The list or empty state of the tab on show, once a load has succeeded.
    QWidget *tabPage();
    // Moves a screen left on today to the new today; true when it moved.
    bool followToday();
    // Checks the member in or out on the shown day; a finished visit is
    // reported (scanned) or offered for removal (clicked). False when
    // nothing was written.
    bool tapMember(qint64 id, const QString &name, bool scanned, bool clearBar = true);
    void askRemoveVisit(qint64 id, const QString &name, const AttendanceRepository::DeskVisit &visit);
    void removeVisit(qint64 id, const QString &name, const QString &date);
    // Checks a member inside out; otherwise shows why they may not come in.
    // A copy: the model's list the member came from may be reloaded.
    void refuseUnlessInside(Member member);
    void refuse(const Member &member);
    void hideRefusal();
    // Another screen (or window) wrote since the last load.
    bool changedSinceLoad() const;
    // clearBar: the bar tells about this tap alone, not taps before it.
    void showTapMessage(const QString &text, MessageBar::Kind kind, bool clearBar = true);
    QWidget *buildRefusal(QWidget *parent);
    QWidget *buildMarkAllProgress(QWidget *parent);
    void showMarkAllProgress(qint64 done, qint64 total);
    void markAllEnded(bool marked, qint64 written, const QString &error);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QDate m_selectedDay;
    // What today was at the last refresh: a screen left on today follows the
    // clock past midnight.
    QDate m_shownToday;

    AttendanceDateBar *m_dateBar = nullptr;
    AttendanceCounts *m_counts = nullptr;
    RollNumberField *m_rollField = nullptr;
    QLineEdit *m_search = nullptr;
    QTabBar *m_tabs = nullptr;
    QToolButton *m_markAll = nullptr;
    QTimer *m_midnight = nullptr;
    LoadPages *m_pages = nullptr;
    TileListView *m_memberList = nullptr;
    TileListView *m_logList = nullptr;
    EmptyState *m_memberEmpty = nullptr;
    EmptyState *m_logEmpty = nullptr;
    MemberAttendanceModel *m_memberModel = nullptr;
    AttendanceLogModel *m_logModel = nullptr;
    // What the database's change mark read at the last successful load.
    QString m_loadedMark;
    BackgroundReader m_reader{this};
    // The open question or sheet: one at a time.
    QPointer<QWidget> m_dialog;

    QWidget *m_refusalBox = nullptr;
    QLabel *m_refusalLabel = nullptr;
    QPushButton *m_collectFee = nullptr;
    std::optional<Member> m_refused;

    // Mark All Present runs on its own thread and connection: another
    // window holding the database must not freeze this one.
    std::unique_ptr<QThread> m_markAllThread;
    std::atomic_bool m_markAllStop = false;
    QWidget *m_markAllBox = nullptr;
    LinearProgress *m_markAllBar = nullptr;
    QLabel *m_markAllLabel = nullptr;
};
