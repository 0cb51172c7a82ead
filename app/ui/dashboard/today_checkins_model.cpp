/*
 * Serves a list of members to a tile view, translating each role the tile asks for into a member
 * field or a fixed icon and colour. New data replaces the whole list through a model reset, which
 * makes attached views read it again.
 */
#include "dashboard/today_checkins_model.h"

#include "kit/app_theme.h"

TodayCheckinsModel::TodayCheckinsModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void TodayCheckinsModel::setMembers(const QList<Member> &members)
{
    // The list may change only between these two calls; views drop their old indexes at the reset.
    beginResetModel();
    m_members = members;
    endResetModel();
}

int TodayCheckinsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_members.size());
}

QVariant TodayCheckinsModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign and out-of-range indexes before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Member &member = m_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TileRoles::Title:
        return member.fullName;
    case TileRoles::Subtitle:
        return member.plan;
    case TileRoles::AvatarPath:
        // A member without a photo yields an empty path, not an invalid value.
        return member.photoPath.value_or(QString());
    case TileRoles::AvatarName:
        return member.fullName;
    case TileRoles::AvatarColor:
        return AppColors::accent();
    case TileRoles::TrailingIcon:
        return QStringLiteral("check_circle");
    case TileRoles::TrailingIconColor:
        return AppColors::accent();
    case MemberIdRole:
        // A member without an id gives an invalid QVariant, which a caller can tell apart from id
        // 0.
        return member.id ? QVariant(*member.id) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> TodayCheckinsModel::roleNames() const
{
    // Starts from the inherited names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(MemberIdRole, "memberId");
    return names;
}
