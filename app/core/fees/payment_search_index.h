#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct PaymentHistoryRow;

// What the history's filters compare, prepared once per load: each member's
// lower-cased name, roll number and phone once however often the member
// paid, each payment as a few numbers. A keystroke then scans the members'
// texts once and the payments as plain values.
class PaymentSearchIndex final
{
public:
    struct Member
    {
        QString nameLower;
        QString rollText;
        QString phoneLower;
    };

    struct Entry
    {
        int member = 0; // in members()
        int type = 0;   // in types()
        int method = 0; // in methods()
        qint64 day = 0; // the payment date's Julian day; kNoDay when it cannot be read
        double amount = 0.0;
    };

    static constexpr qint64 kNoDay = -1;

    PaymentSearchIndex() = default;
    explicit PaymentSearchIndex(const QList<PaymentHistoryRow> &rows);

    const QList<Member> &members() const { return m_members; }
    // The payment types as stored, and the methods lower-cased.
    const QStringList &types() const { return m_types; }
    const QStringList &methods() const { return m_methods; }
    // In the order of the rows.
    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Member> m_members;
    QStringList m_types;
    QStringList m_methods;
    QList<Entry> m_entries;
};
