#pragma once

#include <QWidget>

class CellGrid;
class QuickActionButton;

// "Quick Actions": Add Member, Attendance, Collect Fee and Reports, four
// across on wide windows, two across on narrow ones.
class QuickActions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActions)

public:
    explicit QuickActions(QWidget *parent = nullptr);

    // Four buttons across (wide windows) or two.
    void setFourAcross(bool fourAcross);

    CellGrid *grid() const { return m_grid; }
    QuickActionButton *addMemberButton() const { return m_addMember; }
    QuickActionButton *attendanceButton() const { return m_attendance; }
    QuickActionButton *collectFeeButton() const { return m_collectFee; }
    QuickActionButton *reportsButton() const { return m_reports; }

signals:
    void addMemberClicked();
    // The main screen to switch to: Attendance, Fee Collection or Reports.
    void tabRequested(int index);

private:
    CellGrid *m_grid = nullptr;
    QuickActionButton *m_addMember = nullptr;
    QuickActionButton *m_attendance = nullptr;
    QuickActionButton *m_collectFee = nullptr;
    QuickActionButton *m_reports = nullptr;
};
