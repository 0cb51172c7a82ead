/*
 * Turns loaded members into a filtered, searchable list of tile rows. prepare() reduces the
 * members to two parallel lists, tiles to show and entries to compare, and counts them per filter
 * without touching a model; setPrepared() then takes them over inside a model reset. A shown row
 * is a position in m_shown, whose value indexes both lists, so they must keep the same order and
 * length. Search and filter changes only rebuild m_shown, helped by a trail of earlier results
 * that holds good for one load and one filter.
 */
#include "members/member_list_model.h"

#include "members/member_tile.h"
#include "utils/formatters.h"

#include <QHash>

namespace {

std::size_t at(MemberListModel::Filter filter)
{
    // The enumerator's position is its slot in the counts, so kFilterCount has to grow along with
    // Filter.
    return static_cast<std::size_t>(filter);
}

// The few fields MemberTile reads, for its wording.
template<typename Tile> Member asMember(const Tile &tile)
{
    // Tile is private to the model, so a template is used to accept it by deduction. The other
    // fields keep their defaults, the expiry among them, which is why badge() gets the days left
    // separately.
    Member member;
    member.plan = tile.plan;
    member.phone = tile.phone;
    member.status = tile.status;
    member.frozenUntil = tile.frozenUntil;
    return member;
}

} // namespace

MemberListModel::MemberListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int at = m_shown.at(index.row());
    const Entry &entry = m_entries.at(at);
    const Tile &member = m_members.at(at);
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
    case TileRoles::AvatarName:
        return member.fullName;
    case TileRoles::TitleMeta:
        return entry.rollText;
    case TileRoles::Subtitle:
        return MemberTile::subtitle(asMember(member));
    case TileRoles::AvatarPath:
        return member.photoPath;
    case TileRoles::BadgeText:
        return MemberTile::badge(asMember(member), entry.daysLeft).text;
    case TileRoles::BadgeColor:
        return MemberTile::badge(asMember(member), entry.daysLeft).color;
    case TileRoles::TrailingText:
        return CurrencyFormatter::format(member.monthlyFee);
    case Qt::AccessibleTextRole:
        return QStringList{member.fullName, QStringLiteral("Roll No %1").arg(entry.rollText),
                           MemberTile::badge(asMember(member), entry.daysLeft).text,
                           CurrencyFormatter::format(member.monthlyFee)}
            .join(QStringLiteral(", "));
    case MemberIdRole:
        // An id of 0 stands for a member without one and comes back as an invalid QVariant.
        return member.id != 0 ? QVariant(member.id) : QVariant();
    default:
        return {};
    }
}

MemberListModel::Prepared MemberListModel::prepare(QList<Member> members)
{
    Prepared prepared;
    prepared.entries.reserve(members.size());
    prepared.members.reserve(members.size());
    // Copies of their own for what is kept, so the rows read, freed once
    // this returns, leave whole pages free to give back.
    const auto own = [](const QString &text) {
        // This constructor copies the characters; a plain QString copy would share the loaded
        // row's buffer and keep it alive.
        return QString(text.constData(), text.size());
    };
    // Each distinct text is copied once: 500 members on one plan share a single buffer for its
    // name.
    QHash<QString, QString> texts;
    const auto once = [&texts, &own](const QString &text) {
        auto found = texts.constFind(text);
        if (found == texts.cend())
            found = texts.insert(text, own(text));
        return *found;
    };
    std::array<int, kFilterCount> &counts = prepared.counts;
    for (const Member &member : std::as_const(members)) {
        const QString phone = own(member.phone);
        // The days left are worked out here and kept, so they stay as they are until the next
        // load. An inactive member is never treated as frozen.
        Entry entry{member.fullName.toLower(), phone,         member.rollNoDisplay(),
                    member.daysLeft(),         Status::Other, member.isFrozen() && !member.isInactive()};
        ++counts[at(Filter::All)];
        // A status this build does not know counts under All only.
        if (const std::optional<MemberStatus> status = member.typedStatus()) {
            switch (*status) {
            case MemberStatus::Active:
                entry.status = Status::Active;
                ++counts[at(Filter::Active)];
                break;
            case MemberStatus::Expired:
                entry.status = Status::Expired;
                ++counts[at(Filter::Expired)];
                break;
            case MemberStatus::Inactive:
                entry.status = Status::Inactive;
                ++counts[at(Filter::Inactive)];
                break;
            }
        }
        // Same test as in matchesFilter(), so the count and the list agree: 1 and 7 days count, 0
        // and 8 do not, and neither does a frozen member with 3.
        if (!entry.frozen && entry.daysLeft >= 1 && entry.daysLeft <= 7)
            ++counts[at(Filter::Expiring)];
        prepared.entries.append(std::move(entry));
        prepared.members.append(Tile{member.id.value_or(0), member.rollNo, member.monthlyFee, own(member.fullName),
                                     phone, once(member.plan), once(member.status),
                                     own(member.photoPath.value_or(QString())), member.frozenUntil});
    }
    return prepared;
}

void MemberListModel::setMembers(const QList<Member> &members)
{
    setPrepared(prepare(members));
}

void MemberListModel::setPrepared(Prepared &&prepared)
{
    beginResetModel();
    m_members = std::move(prepared.members);
    m_entries = std::move(prepared.entries);
    m_counts = prepared.counts;
    // The trail holds positions in the old lists, so it has to go before fillShown() could reuse
    // them.
    m_trail.clear();
    fillShown();
    endResetModel();
    emit countsChanged();
}

void MemberListModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Case is folded once here: "Ali" typed after "ali" gives the same query, and fillShown() then
    // reuses its rows.
    m_query = text.toLower();
    refilter();
}

void MemberListModel::setFilter(Filter filter)
{
    m_filter = filter;
    // The kept results were built under the old filter, and narrowing them does not test the
    // filter again.
    m_trail.clear();
    refilter();
}

int MemberListModel::count(Filter filter) const
{
    return m_counts.at(static_cast<std::size_t>(filter));
}

QString MemberListModel::filterKey(Filter filter)
{
    switch (filter) {
    case Filter::All:
        return QStringLiteral("all");
    case Filter::Active:
        return QStringLiteral("active");
    case Filter::Expired:
        return QStringLiteral("expired");
    case Filter::Inactive:
        return QStringLiteral("inactive");
    case Filter::Expiring:
        return QStringLiteral("expiring");
    }
    return {};
}

qint64 MemberListModel::memberIdAt(int row) const
{
    return m_members.at(m_shown.at(row)).id;
}

int MemberListModel::rowOf(qint64 memberId) const
{
    // Looks at shown rows only, so a member hidden by the filter or the search gives -1 as well.
    for (qsizetype row = 0; row < m_shown.size(); ++row) {
        if (m_members.at(m_shown.at(row)).id == memberId)
            return static_cast<int>(row);
    }
    return -1;
}

bool MemberListModel::matchesFilter(const Entry &entry) const
{
    switch (m_filter) {
    case Filter::All:
        return true;
    case Filter::Active:
        return entry.status == Status::Active;
    case Filter::Expired:
        return entry.status == Status::Expired;
    case Filter::Inactive:
        return entry.status == Status::Inactive;
    case Filter::Expiring:
        return !entry.frozen && entry.daysLeft >= 1 && entry.daysLeft <= 7;
    }
    return false;
}

bool MemberListModel::matchesSearch(const Entry &entry) const
{
    // contains() is case-sensitive here, so the name is compared in lower case like the query.
    return m_query.isEmpty() || entry.nameLower.contains(m_query) || entry.phone.contains(m_query) ||
           entry.rollText.contains(m_query);
}

void MemberListModel::fillShown()
{
    // A text that contains the one before matches only among its rows:
    // typing narrows the last result instead of scanning every member, and a
    // backspace finds its rows kept.
    while (!m_trail.isEmpty() && !m_query.contains(m_trail.last().query))
        m_trail.removeLast();
    // With "a", "al" and "ali" on the trail, going back to "al" drops "ali" above and takes the
    // rows of "al" as they are; "bo" would drop all three.
    if (!m_trail.isEmpty() && m_trail.last().query == m_query) {
        m_shown = m_trail.last().shown;
        return;
    }
    QList<int> shown;
    if (m_trail.isEmpty()) {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const Entry &entry = m_entries.at(i);
            if (matchesFilter(entry) && matchesSearch(entry))
                shown.append(static_cast<int>(i));
        }
    } else {
        // These rows already passed the filter when the trail began, so only the search is tested.
        for (const int i : m_trail.last().shown) {
            if (matchesSearch(m_entries.at(i)))
                shown.append(i);
        }
    }
    m_shown = shown;
    // Dropping the oldest of 32 results limits the memory held; going back past it empties the
    // trail, and the next fill scans every entry again.
    if (m_trail.size() == kTrailLength)
        m_trail.removeFirst();
    m_trail.append({m_query, m_shown});
}

void MemberListModel::refilter()
{
    // Views lose their current row and selection on a reset, even when the shown rows turn out the
    // same.
    beginResetModel();
    fillShown();
    endResetModel();
}
