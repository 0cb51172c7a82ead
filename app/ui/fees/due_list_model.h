#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "kit/tile_delegate.h"
#include "members/member.h"

// The Due tab: the due members as loaded, in the due order (not yet reminded
// first, the longest overdue first), the ones shown being those matching
// the search. Rows answer TileRoles for TileDelegate (DueMemberTile): a red
// initial, name and roll number, "3d overdue • Monthly • Rs. 2,500" in red,
// and the "Collect" and (until reminded) "Remind" buttons.
class DueListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DueListModel)

public:
    enum Action { CollectAction = 1, RemindAction };

    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
        RemindedRole,                            // bool
    };

    explicit DueListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setMembers(const QList<Member> &dueMembers);
    void setSearchText(const QString &text);

    // Every due member, whatever the search hides.
    int totalCount() const { return static_cast<int>(m_sorted.size()); }
    const QList<Member> &shownMembers() const { return m_shown; }
    const Member &memberAt(int row) const { return m_shown.at(row); }

    // "3d overdue • Monthly • Rs. 2,500": the days past the expiry (0 when it is today).
    static QString overdueLine(const Member &member);

private:
    QList<Member> m_sorted;
    QList<Member> m_shown;
    QString m_search;
};
