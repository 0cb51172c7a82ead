#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <array>

#include "kit/tile_delegate.h"
#include "members/member.h"

// The members list: every member as last loaded, and the ones shown, those
// matching the search text and the status filter, in the loaded order. The
// rows answer TileRoles for TileDelegate. What the search compares is
// prepared once per load, so a keystroke is a plain scan of 10,000 entries.
class MemberListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberListModel)

public:
    enum class Filter { All, Active, Expired, Inactive, Expiring };
    Q_ENUM(Filter)
    static constexpr int kFilterCount = 5;

    enum Role {
        MemberIdRole = TileRoles::FirstFreeRole, // qint64
    };

    explicit MemberListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A load made ready for the model, on any thread: what the search and
    // the filters compare, counted once, and of each member only what its
    // tile shows (a 10,000-member list is a few megabytes lighter).
    struct Prepared;
    static Prepared prepare(QList<Member> members);

    // Replaces every member (in the order given) and refilters.
    void setMembers(const QList<Member> &members);
    void setPrepared(Prepared &&prepared);
    int totalCount() const { return static_cast<int>(m_members.size()); }

    // A member matches when the lower-cased text is empty or is contained in
    // the lower-cased full name, the phone or the roll number; untrimmed.
    void setSearchText(const QString &text);
    QString searchText() const { return m_searchText; }
    void setFilter(Filter filter);
    Filter filter() const { return m_filter; }

    // Over all members, whatever is shown. Expiring counts 1 to 7 days left
    // whatever the status.
    int count(Filter filter) const;
    // "all", "active", "expired", "inactive", "expiring".
    static QString filterKey(Filter filter);

    // The member of a shown row.
    qint64 memberIdAt(int row) const;
    // The shown row of the member, or -1.
    int rowOf(qint64 memberId) const;

signals:
    // After every load, with new chip counts.
    void countsChanged();

private:
    enum class Status : char { Other, Active, Expired, Inactive };

    // What the filter looks at, kept apart from the members and small, so a
    // keystroke's scan stays in the cache.
    struct Entry
    {
        QString nameLower;
        QString phone;
        QString rollText;
        int daysLeft = 0;
        Status status = Status::Other;
        bool frozen = false; // not expiring while paused
    };

    // What a tile shows of a member; the texts many members share (the
    // plan, the status) are held once.
    struct Tile
    {
        qint64 id = 0;
        int rollNo = 0;
        double monthlyFee = 0.0;
        QString fullName;
        QString phone;
        QString plan;
        QString status;
        QString photoPath;
        std::optional<QString> frozenUntil; // the badge's "Frozen until" date
    };

public:
    struct Prepared
    {
        QList<Tile> members;
        QList<Entry> entries;
        std::array<int, kFilterCount> counts{};
    };

private:
    bool matchesFilter(const Entry &entry) const;
    bool matchesSearch(const Entry &entry) const;
    void fillShown();
    void refilter();

    QList<Tile> m_members;
    QList<Entry> m_entries; // one per member, in the same order
    QList<int> m_shown;     // positions in both
    std::array<int, kFilterCount> m_counts{};
    QString m_searchText;
    QString m_query;
    Filter m_filter = Filter::All;
    // The texts typed on the way to m_query, each containing the one before,
    // with their rows (the first: all rows of the filter).
    struct Narrowed
    {
        QString query;
        QList<int> shown;
    };
    static constexpr qsizetype kTrailLength = 32;
    QList<Narrowed> m_trail;
};
