#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "attendance/attendance.h"
#include "kit/tile_delegate.h"
#include "members/member.h"

// The Members tab: the day's active members with their record of the day,
// the ones shown being those matching the search. Rows answer TileRoles
// for TileDelegate (MemberAttendanceTile): initial, name and roll number,
// plan, the check-in line, the state's icon and border. What the search
// compares is prepared once per load, so a keystroke is a plain scan.
class MemberAttendanceModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberAttendanceModel)

public:
    // A member's state for the day: no record, checked in, checked out.
    enum class State { Absent, In, Out };
    Q_ENUM(State)

    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
        StateRole,                               // State
    };

    explicit MemberAttendanceModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces the day: the members in order and every record of the day by
    // member id (members of any status). When the same members come back in
    // the same order only the rows' data changes, so the view keeps its place.
    void setDay(const QList<Member> &members, const QHash<qint64, Attendance> &records);
    // Lower-cased and trimmed; matches the lower-cased name, the phone as
    // stored or the roll number.
    void setSearchText(const QString &text);
    QString searchText() const { return m_searchText; }

    int totalCount() const { return static_cast<int>(m_members.size()); }
    const QList<Member> &members() const { return m_members; }
    const QHash<qint64, Attendance> &records() const { return m_records; }
    QList<qint64> memberIds() const;

    // Of a shown row.
    const Member &memberAt(int row) const;
    State stateAt(int row) const;
    // The shown row of the member, or -1.
    int rowOf(qint64 memberId) const;
    // Every member (shown or not) carrying the roll number.
    QList<Member> membersWithRoll(int rollNo) const;

    static State stateOf(const std::optional<Attendance> &record);
    // "🕐 In at 07:10", "✅ 07:10 → 08:35  (1h 25m)", or empty when absent.
    static QString checkInLine(const std::optional<Attendance> &record);

private:
    struct Entry
    {
        QString nameLower;
        QString rollText;
    };

    std::optional<Attendance> recordOf(const Member &member) const;
    bool matches(const Member &member, const Entry &entry) const;
    void fillShown();

    QList<Member> m_members;
    QList<Entry> m_entries;
    QHash<qint64, Attendance> m_records;
    QHash<int, QList<int>> m_byRoll; // roll number -> positions in m_members
    QList<int> m_shown;              // positions in m_members
    QString m_searchText;
    QString m_query;
};
