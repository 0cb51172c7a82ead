#include "fees/payment_search_index.h"

#include <QDate>
#include <QHash>

#include "fees/payment_history_row.h"
#include "utils/formatters.h"

namespace {

// The stored form "yyyy-MM-dd" read directly; anything else through the
// general reader (a timestamp, a zone), which is much slower.
qint64 dayOf(const QString &text)
{
    QDate date;
    if (text.size() == 10)
        date = QDate::fromString(text, Qt::ISODate);
    else if (const auto moment = DateHelper::parseDateTime(text))
        date = moment->date();
    return date.isValid() ? date.toJulianDay() : PaymentSearchIndex::kNoDay;
}

// The place of text in list, added at the end when new.
int placeOf(QHash<QString, int> &places, QStringList &list, const QString &key, const QString &text)
{
    auto found = places.constFind(key);
    if (found == places.cend()) {
        found = places.insert(key, int(list.size()));
        list.append(text);
    }
    return *found;
}

} // namespace

PaymentSearchIndex::PaymentSearchIndex(const QList<PaymentHistoryRow> &rows)
{
    // A member is known by its id, and again should its texts differ.
    struct Known
    {
        QString fullName;
        QString phone;
        int rollNo = 0;
        int place = 0;
    };
    QHash<qint64, Known> known;
    QHash<QString, int> types;
    QHash<QString, int> methods;
    m_entries.reserve(rows.size());
    for (const PaymentHistoryRow &row : rows) {
        auto member = known.find(row.memberId);
        if (member == known.end() || member->fullName != row.fullName || member->phone != row.phone ||
            member->rollNo != row.rollNo) {
            member = known.insert(row.memberId, {row.fullName, row.phone, row.rollNo, int(m_members.size())});
            m_members.append({row.fullName.toLower(), QString::number(row.rollNo), row.phone.toLower()});
        }
        Entry entry;
        entry.member = member->place;
        entry.type = placeOf(types, m_types, row.paymentType, row.paymentType);
        entry.method = placeOf(methods, m_methods, row.paymentMethod, row.paymentMethod.toLower());
        entry.day = dayOf(row.paymentDate);
        entry.amount = row.amount;
        m_entries.append(entry);
    }
}
