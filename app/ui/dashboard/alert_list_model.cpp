/*
 * Turns a list of members into tiles for one section of alerts, the section's kind being fixed at
 * construction. setMembers replaces the whole list, and data() then answers each role from the
 * member at that row, building its lines, colours and buttons on demand. The static helpers make
 * the wording and the buttons from a member alone, so tile and accessible text read alike. Nothing
 * here carries out a button's action; the model only describes it.
 */
#include "dashboard/alert_list_model.h"

#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {

// Goes by the section and not by the member's own status, so all tiles of one section share a
// tone.
QColor toneOf(AlertListModel::Kind kind)
{
    return AppColors::standing(kind == AlertListModel::Kind::Overdue ? MemberStanding::Overdue
                                                                     : MemberStanding::Expiring);
}

TileAction iconAction(AlertListModel::Action id, const QString &icon, const QColor &color, const QString &toolTip)
{
    TileAction action;
    action.id = id;
    action.icon = icon;
    action.variant = TileAction::Variant::Text;
    action.color = color;
    action.toolTip = toolTip;
    return action;
}

} // namespace

AlertListModel::AlertListModel(Kind kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
{}

// A full reset: views drop their selection, current tile and persistent indexes, so a caller that
// wants to keep its place must restore it afterwards.
void AlertListModel::setMembers(const QList<Member> &members)
{
    beginResetModel();
    m_members = members;
    endResetModel();
}

// A list has no children, so a valid parent must give 0; otherwise a view could take a tile for a
// branch.
int AlertListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_members.size());
}

QString AlertListModel::detailLine(const Member &member, Kind kind)
{
    Q_UNUSED(kind)
    // The same sentence whichever section lists the member: "Expired 3 days
    // ago", "Expires today", "Expires in 1 day".
    return expiryPhrase(member.daysLeft()) + QStringLiteral(" • Plan: ") + member.plan;
}

QString AlertListModel::feeLine(const Member &member)
{
    return QStringLiteral("Fee: ") + CurrencyFormatter::format(member.monthlyFee);
}

// Gives three buttons in each case: the first is either Restore or Dismiss, depending on the
// member's dismissed flag, so the reminder and the profile keep their places when a member is
// dismissed or restored.
TileActions AlertListModel::actionsFor(const Member &member)
{
    const bool dismissed = member.alertDismissed == 1;
    return {
        dismissed
            ? iconAction(RestoreAction, QStringLiteral("restore"), AppColors::textMuted(), tr("Restore Notification"))
            : iconAction(DismissAction, QStringLiteral("check_circle"), AppColors::accent(),
                         tr("Dismiss Notification")),
        iconAction(ReminderAction, QStringLiteral("chat"), AppColors::accent(), tr("Send WhatsApp Reminder")),
        iconAction(ProfileAction, QStringLiteral("arrow_forward"), AppColors::textMuted(), tr("View Profile")),
    };
}

QVariant AlertListModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or foreign indexes before at(), which requires a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Member &member = m_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
    case TileRoles::AvatarName:
        return member.fullName;
    case Qt::AccessibleTextRole:
        return member.fullName + QStringLiteral(", #") + member.rollNoDisplay() + QStringLiteral(", ") +
               detailLine(member, m_kind) + QStringLiteral(" • ") + feeLine(member) +
               (member.alertDismissed == 1 ? tr(", dismissed") : QString());
    case TileRoles::TitleMeta:
        return QStringLiteral("#") + member.rollNoDisplay();
    case TileRoles::Subtitle:
        return detailLine(member, m_kind);
    case TileRoles::Detail:
        return feeLine(member);
    // Only the overdue section tints its two lines; in the expiring one they stay in the hint
    // colour and the avatar alone carries the tone.
    case TileRoles::SubtitleColor:
    case TileRoles::DetailColor:
        return m_kind == Kind::Overdue ? toneOf(m_kind) : AppColors::textHint();
    case TileRoles::AvatarColor:
        return toneOf(m_kind);
    case TileRoles::Actions:
        return QVariant::fromValue(actionsFor(member));
    // The id is optional: a member without one gives an invalid QVariant, which toLongLong() would
    // turn into 0, so check isValid() first.
    case MemberIdRole:
        return member.id ? QVariant(*member.id) : QVariant();
    case DismissedRole:
        return member.alertDismissed == 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> AlertListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(MemberIdRole, "memberId");
    names.insert(DismissedRole, "dismissed");
    return names;
}
