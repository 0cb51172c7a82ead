#pragma once

#include <QWidget>

class StatCard;

// The day's four counts side by side, each a number over its label:
// "✅ In", "🚪 Out", "❌ Absent" and "👥 Total".
class AttendanceCounts final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceCounts)

public:
    struct Counts
    {
        int in = 0;
        int out = 0;
        int absent = 0;
        int total = 0;

        friend bool operator==(const Counts &, const Counts &) = default;
    };

    explicit AttendanceCounts(QWidget *parent = nullptr);

    void setCounts(const Counts &counts);
    Counts counts() const { return m_counts; }

    StatCard *inCard() const { return m_in; }
    StatCard *outCard() const { return m_out; }
    StatCard *absentCard() const { return m_absent; }
    StatCard *totalCard() const { return m_total; }

private:
    Counts m_counts;
    StatCard *m_in = nullptr;
    StatCard *m_out = nullptr;
    StatCard *m_absent = nullptr;
    StatCard *m_total = nullptr;
};
