/*
 * Feeds the Due tab from two lists: m_sorted with the due members in order, and m_shown with those
 * matching the search. New members rebuild both, a new search just the second, each inside a model
 * reset so that views drop their old indexes.
 */
#include "fees/due_list_model.h"

#include "kit/app_theme.h"
#include "members/due_member_order.h"
#include "utils/formatters.h"

DueListModel::DueListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int DueListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant DueListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index out of range or from another model before it is used to reach into m_shown.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Member &member = m_shown.at(index.row());
    const bool reminded = member.reminderSent == 1;
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
    case TileRoles::AvatarName:
        return member.fullName;
    case TileRoles::AvatarColor:
    case TileRoles::SubtitleColor:
        return AppColors::error();
    case TileRoles::TitleMeta:
        return member.rollNoDisplay();
    case TileRoles::Subtitle:
        return overdueLine(member);
    case TileRoles::Actions: {
        TileActions actions{
            {CollectAction, QStringLiteral("Collect"), QStringLiteral("payments"), TileAction::Variant::Filled}};
        // A member already reminded keeps "Collect" alone.
        if (!reminded)
            actions.append(
                {RemindAction, QStringLiteral("Remind"), QStringLiteral("send"), TileAction::Variant::Outlined});
        return QVariant::fromValue(actions);
    }
    case Qt::AccessibleTextRole:
        return QStringList{member.fullName, QStringLiteral("roll no. ") + member.rollNoDisplay(), overdueLine(member),
                           reminded ? QStringLiteral("reminded") : QString()}
            .join(QStringLiteral(", "));
    case MemberIdRole:
        return member.id ? QVariant(*member.id) : QVariant();
    case RemindedRole:
        return reminded;
    default:
        return {};
    }
}

// Applies the search still in force, so a reload does not bring hidden rows back.
void DueListModel::setMembers(const QList<Member> &dueMembers)
{
    beginResetModel();
    m_sorted = DueMemberOrder::sorted(dueMembers);
    m_shown = DueMemberOrder::search(m_sorted, m_search);
    endResetModel();
}

void DueListModel::setSearchText(const QString &text)
{
    // An unchanged text would reset the model for nothing, and a reset costs the view its
    // selection.
    if (text == m_search)
        return;
    m_search = text;
    beginResetModel();
    m_shown = DueMemberOrder::search(m_sorted, m_search);
    endResetModel();
}

// daysLeft is negative after the expiry, so the sign is turned: -3 gives "3d overdue".
QString DueListModel::overdueLine(const Member &member)
{
    return QString::number(-member.daysLeft()) + QStringLiteral("d overdue • ") + member.plan + QStringLiteral(" • ") +
           CurrencyFormatter::format(member.monthlyFee);
}
