#pragma once

#include <QAbstractListModel>
#include <QList>

#include "kit/tile_delegate.h"
#include "members/member.h"

// Today's check-ins as tiles: avatar (photo or initial in the accent), full
// name, plan in muted text and a green tick.
class TodayCheckinsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayCheckinsModel)

public:
    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
    };

    explicit TodayCheckinsModel(QObject *parent = nullptr);

    void setMembers(const QList<Member> &members);
    const QList<Member> &members() const { return m_members; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Member> m_members;
};
