#pragma once

#include <QAbstractListModel>
#include <QList>

#include "attendance/attendance.h"
#include "kit/tile_delegate.h"

// The Log tab: the day's sessions in the loaded order (earliest check-in
// first), members who are no longer active included. Rows answer TileRoles
// for TileDelegate (AttendanceLogTile): a running figure for a finished
// session or a dumbbell for an open one, name and roll label, plan, and at
// the right the "In" and "Out" times with the session's length.
class AttendanceLogModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceLogModel)

public:
    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
    };

    explicit AttendanceLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setLogs(const QList<AttendanceWithMember> &logs);
    const QList<AttendanceWithMember> &logs() const { return m_logs; }

    // A TimeChip's text: "In: 07:10".
    static QString timeChipText(const QString &label, const QString &time);

private:
    QList<AttendanceWithMember> m_logs;
};
