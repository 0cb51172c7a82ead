/*
 * Feeds a tile list with members joined, by member id, to a hash of attendance records. A view row
 * is not a member's position: m_shown maps each row to a position that m_members and m_entries
 * share, and the search decides which positions it holds. New members and a changed query both
 * rebuild m_shown through fillShown inside a model reset, while new records for unchanged members
 * only repaint the rows. In, out or absent is not stored but worked out from the record whenever a
 * role is asked for.
 */
#include "attendance/member_attendance_model.h"

#include "kit/app_theme.h"

namespace {

QColor stateColor(MemberAttendanceModel::State state)
{
    switch (state) {
    case MemberAttendanceModel::State::In:
        return AppColors::accent();
    case MemberAttendanceModel::State::Out:
        return AppColors::secondary();
    case MemberAttendanceModel::State::Absent:
        break;
    }
    return AppColors::textHint();
}

QString stateIcon(MemberAttendanceModel::State state)
{
    // What the next tap does: check in, check out; a finished visit shows a tick.
    switch (state) {
    case MemberAttendanceModel::State::In:
        return QStringLiteral("logout");
    case MemberAttendanceModel::State::Out:
        return QStringLiteral("check_circle");
    case MemberAttendanceModel::State::Absent:
        break;
    }
    return QStringLiteral("login");
}

QString stateWords(MemberAttendanceModel::State state)
{
    switch (state) {
    case MemberAttendanceModel::State::In:
        return QStringLiteral("checked in");
    case MemberAttendanceModel::State::Out:
        return QStringLiteral("checked out");
    case MemberAttendanceModel::State::Absent:
        break;
    }
    return QStringLiteral("absent");
}

} // namespace

MemberAttendanceModel::MemberAttendanceModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int MemberAttendanceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant MemberAttendanceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With three members and a search matching the last two, m_shown is {1, 2}, so row 0 reads
    // position 1 in both m_members and m_entries.
    const int at = m_shown.at(index.row());
    const Member &member = m_members.at(at);
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
    case TileRoles::AvatarName:
        return member.fullName;
    case TileRoles::TitleMeta:
        return m_entries.at(at).rollText;
    case TileRoles::Subtitle:
        return member.plan;
    case TileRoles::Detail:
        return checkInLine(recordOf(member));
    case TileRoles::DetailColor:
        return stateColor(stateOf(recordOf(member)));
    case TileRoles::TrailingIcon:
        return stateIcon(stateOf(recordOf(member)));
    case TileRoles::TrailingIconColor:
        return stateColor(stateOf(recordOf(member)));
    case TileRoles::BorderColor: {
        const State state = stateOf(recordOf(member));
        if (state == State::Absent)
            return {}; // the tile's own grey border
        return AppColors::tint(stateColor(state), 0.6);
    }
    case Qt::AccessibleTextRole: {
        const std::optional<Attendance> record = recordOf(member);
        QStringList parts{member.fullName, QStringLiteral("roll no. ") + m_entries.at(at).rollText, member.plan};
        const QString line = checkInLine(record);
        // The line is empty only for an absent member, so the spoken text then says "absent"
        // instead of ending in nothing.
        parts << (line.isEmpty() ? stateWords(stateOf(record)) : line);
        return parts.join(QStringLiteral(", "));
    }
    case MemberIdRole:
        return member.id ? QVariant(*member.id) : QVariant();
    case StateRole:
        return QVariant::fromValue(stateOf(recordOf(member)));
    default:
        return {};
    }
}

void MemberAttendanceModel::setDay(const QList<Member> &members, const QHash<qint64, Attendance> &records)
{
    // Same members in the same order means m_shown, m_entries and m_byRoll still hold, so only the
    // records are swapped. Skipping the reset lets a view keep its selection and scroll position.
    bool sameMembers = members.size() == m_members.size();
    for (qsizetype i = 0; sameMembers && i < members.size(); ++i)
        sameMembers = members.at(i) == m_members.at(i);
    if (sameMembers) {
        m_records = records;
        // With no rows shown, the last index would be for row -1, which is not valid.
        if (!m_shown.isEmpty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }

    QList<Entry> entries;
    entries.reserve(members.size());
    // Each roll number keeps a list of positions, so members sharing one are all found.
    QHash<int, QList<int>> byRoll;
    byRoll.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        const Member &member = members.at(i);
        entries.append({member.fullName.toLower(), member.rollNoDisplay()});
        byRoll[member.rollNo].append(static_cast<int>(i));
    }
    // The lists refer to each other by position, so they change together inside the reset, and
    // m_shown is refilled last from the new ones.
    beginResetModel();
    m_members = members;
    m_entries = std::move(entries);
    m_byRoll = std::move(byRoll);
    m_records = records;
    fillShown();
    endResetModel();
}

void MemberAttendanceModel::setSearchText(const QString &text)
{
    const QString query = text.trimmed().toLower();
    m_searchText = text;
    // Typing a space after "ali" changes the kept text but not the query, so the list is not
    // reset.
    if (query == m_query)
        return;
    m_query = query;
    beginResetModel();
    fillShown();
    endResetModel();
}

// Goes through m_members, not m_shown, so a search does not narrow the result.
QList<qint64> MemberAttendanceModel::memberIds() const
{
    QList<qint64> ids;
    ids.reserve(m_members.size());
    for (const Member &member : m_members) {
        // A frozen member is not expected in.
        if (member.id && !member.isFrozen())
            ids.append(*member.id);
    }
    return ids;
}

// The reference points into m_members and lasts only until setDay replaces the list; copy the
// member if a reload may come first. The row must be below rowCount().
const Member &MemberAttendanceModel::memberAt(int row) const
{
    return m_members.at(m_shown.at(row));
}

MemberAttendanceModel::State MemberAttendanceModel::stateAt(int row) const
{
    return stateOf(recordOf(memberAt(row)));
}

// Gives -1 also for a member the search has hidden.
int MemberAttendanceModel::rowOf(qint64 memberId) const
{
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_members.at(m_shown.at(row)).id == memberId)
            return row;
    }
    return -1;
}

// Finds members hidden by the search too; an unknown roll number gives an empty list.
QList<Member> MemberAttendanceModel::membersWithRoll(int rollNo) const
{
    QList<Member> found;
    for (const int at : m_byRoll.value(rollNo))
        found.append(m_members.at(at));
    return found;
}

MemberAttendanceModel::State MemberAttendanceModel::stateOf(const std::optional<Attendance> &record)
{
    if (!record)
        return State::Absent;
    return record->checkedOutAt ? State::Out : State::In;
}

QString MemberAttendanceModel::checkInLine(const std::optional<Attendance> &record)
{
    switch (stateOf(record)) {
    case State::In:
        return QStringLiteral("🕐 In at ") + record->checkedInAt.value_or(QString());
    case State::Out:
        return QStringLiteral("✅ ") + record->checkedInAt.value_or(QString()) + QStringLiteral(" → ") +
               record->checkedOutAt.value_or(QString()) + QStringLiteral("  (") + record->durationLabel() +
               QStringLiteral(")");
    case State::Absent:
        break;
    }
    return {};
}

std::optional<Attendance> MemberAttendanceModel::recordOf(const Member &member) const
{
    if (!member.id)
        return std::nullopt;
    const auto found = m_records.constFind(*member.id);
    if (found == m_records.constEnd())
        return std::nullopt;
    return *found;
}

// The query is already trimmed and in lower case, as is nameLower. It may match anywhere, so "12"
// finds roll text "112".
bool MemberAttendanceModel::matches(const Member &member, const Entry &entry) const
{
    return m_query.isEmpty() || entry.nameLower.contains(m_query) || member.phone.contains(m_query) ||
           entry.rollText.contains(m_query);
}

// Needs m_entries as long as m_members, and a caller that has begun a model reset. Rows keep the
// members' order.
void MemberAttendanceModel::fillShown()
{
    m_shown.clear();
    m_shown.reserve(m_members.size());
    for (int i = 0; i < m_members.size(); ++i) {
        if (matches(m_members.at(i), m_entries.at(i)))
            m_shown.append(i);
    }
}
