/*
 * Turns a flat list of visits into tile rows, working out each answer from the visit when a view
 * asks. Whether a check-out time is present decides the icon, its colour and the length shown at
 * the right. setLogs() replaces the whole list at once, and rows keep the order they are given in.
 */
#include "attendance/attendance_log_model.h"

#include "kit/app_theme.h"
#include "members/member.h"

AttendanceLogModel::AttendanceLogModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int AttendanceLogModel::rowCount(const QModelIndex &parent) const
{
    // A row has no children, so a valid parent has to answer 0.
    return parent.isValid() ? 0 : static_cast<int>(m_logs.size());
}

QVariant AttendanceLogModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and child indexes, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AttendanceWithMember &log = m_logs.at(index.row());
    const Attendance &visit = log.attendance;
    const bool finished = visit.checkedOutAt.has_value();
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
        return log.fullName;
    case TileRoles::TitleMeta:
        return Member::rollLabel(log.rollNo);
    case TileRoles::Subtitle:
        return log.plan;
    case TileRoles::LeadingIcon:
        return finished ? QStringLiteral("directions_run") : QStringLiteral("fitness_center");
    case TileRoles::LeadingColor:
        return finished ? AppColors::secondary() : AppColors::accent();
    // Each time present gives a pill: an open visit shows just "In: 07:10", a finished one adds
    // "Out: 08:35".
    case TileRoles::Pills: {
        TilePills pills;
        if (visit.checkedInAt)
            pills.append({timeChipText(QStringLiteral("In"), *visit.checkedInAt), AppColors::accent()});
        if (visit.checkedOutAt)
            pills.append({timeChipText(QStringLiteral("Out"), *visit.checkedOutAt), AppColors::secondary()});
        return QVariant::fromValue(pills);
    }
    case TileRoles::TrailingText:
        return finished ? visit.durationLabel() : QString();
    case TileRoles::TrailingColor:
        return AppColors::textMuted();
    // Puts into words what the tile shows by pills and position; a length is added only once there
    // is a check-out.
    case Qt::AccessibleTextRole: {
        QStringList parts{log.fullName, Member::rollLabel(log.rollNo), log.plan};
        if (visit.checkedInAt)
            parts << timeChipText(QStringLiteral("In"), *visit.checkedInAt);
        if (visit.checkedOutAt)
            parts << timeChipText(QStringLiteral("Out"), *visit.checkedOutAt) << visit.durationLabel();
        return parts.join(QStringLiteral(", "));
    }
    case MemberIdRole:
        return visit.memberId;
    default:
        return {};
    }
}

void AttendanceLogModel::setLogs(const QList<AttendanceWithMember> &logs)
{
    // A reset makes views drop their current row and selection, so a reload that brought the same
    // visits does not cause one.
    if (logs == m_logs)
        return;
    beginResetModel();
    m_logs = logs;
    endResetModel();
}

QString AttendanceLogModel::timeChipText(const QString &label, const QString &time)
{
    return label + QStringLiteral(": ") + time;
}
