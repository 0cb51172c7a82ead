#pragma once

#include <QAbstractListModel>
#include <QList>

#include "kit/tile_delegate.h"
#include "members/member.h"

// One section of the notification center as tiles: overdue and expired
// memberships, or memberships expiring within the week. Each tile offers
// dismiss (or restore, for a dismissed member), a WhatsApp reminder and the
// member's profile.
class AlertListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertListModel)

public:
    enum class Kind { Overdue, Expiring };

    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
        DismissedRole,                           // bool: drawn faded, offers Restore
    };

    // The tile's buttons, left to right, as TileListView::actionClicked reports them.
    enum Action {
        DismissAction,
        RestoreAction,
        ReminderAction,
        ProfileAction,
    };
    Q_ENUM(Action)

    explicit AlertListModel(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setMembers(const QList<Member> &members);
    const QList<Member> &members() const { return m_members; }
    const Member &memberAt(int row) const { return m_members.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The second line: "Expired 3 days ago • Plan: Basic Monthly", "Expires
    // today • …" or "Expires in 1 day • …"; the fee has a third line of its
    // own ("Fee: Rs. 2,500") so that a narrow tile never cuts it.
    static QString detailLine(const Member &member, Kind kind);
    static QString feeLine(const Member &member);
    static TileActions actionsFor(const Member &member);

private:
    Kind m_kind;
    QList<Member> m_members;
};
