/*
 * Sweeps the members once per call, moves their status along as expiry dates pass and raises an
 * alert for those concerned. checkAndNotifyAll() creates a run that goes through deactivations,
 * expiries and motivations in that order, calling back into the service, which passes each alert
 * to its observer. Markers in the settings remember when a member was last alerted, so repeated
 * sweeps do not repeat alerts. With a pause configured the run continues on the event loop, and
 * the call returns before the work is finished.
 */
#include "core/services/notification_service.h"

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QTimer>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/database/settings.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/guard.h"
#include "core/utils/log.h"
#include "features/members/models/member.h"

namespace {

// Limits the alerts handed over, not the members looked at: those still within their interval do
// not use up the allowance.
constexpr int kMotivationLimitPerRun = 5;
constexpr qint64 kSecsPerDay = 86'400;

QString isoDate(const QDateTime &moment)
{
    return DateHelper::toIso(moment);
}

// Comparing midnights counts calendar days, whatever the time of day.
QDateTime localMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// What a step needs once its query is done. Only the expiry query selects expiry_date, so the
// field is empty in the other lists.
struct Candidate
{
    qint64 id = 0;
    QString fullName;
    QString rollLabel;
    QString expiryDate;
};

QList<Candidate> candidates(const Rows &rows)
{
    QList<Candidate> result;
    result.reserve(rows.size());
    for (const Row &row : rows) {
        result.append(Candidate{row.value(QStringLiteral("id")).toLongLong(),
                                row.value(QStringLiteral("full_name")).toString(),
                                Member::rollLabel(row.value(QStringLiteral("roll_no")).toLongLong()),
                                row.value(QStringLiteral("expiry_date")).toString()});
    }
    return result;
}

// One run of the sweep. Walks the steps in order, running the statements
// synchronously; after each handover it waits the pause on the event loop
// (kept alive meanwhile by the pending timer) or, with no pause, goes on at
// once so the whole run ends inside checkAndNotifyAll.
class SweepRun final : public std::enable_shared_from_this<SweepRun>
{
public:
    SweepRun(NotificationService &service, std::chrono::milliseconds pause, NotificationService::Done onDone,
             NotificationService::Failed onFailed)
        : m_service(service)
        , m_pause(pause)
        , m_onDone(std::move(onDone))
        , m_onFailed(std::move(onFailed))
    {}

    // Runs until the next pause or the end of the run. The callbacks are
    // called outside the statement guard, so a throwing callback is not
    // mistaken for a failed sweep.
    void advance()
    {
        std::optional<QString> error;
        try {
            while (m_step != Step::Finished) {
                // A member who was skipped, or a change of step, returns false and costs no pause.
                if (runStep() && m_pause > std::chrono::milliseconds::zero()) {
                    QTimer::singleShot(m_pause, [self = shared_from_this()] { self->resume(); });
                    return;
                }
            }
        } catch (...) {
            error = Guard::currentErrorMessage();
        }
        // Set before the callbacks, so a failed run also counts as over. The run then reports
        // once, either the error or the number of alerts.
        m_step = Step::Finished;
        if (error)
            fail(*error);
        else if (m_onDone)
            m_onDone(m_count);
    }

private:
    // The order carries meaning. Deactivation comes first, so a member past the grace period is no
    // longer active when expiries are selected and does not get both alerts. Motivations come last
    // and therefore also see members made inactive in this run.
    enum class Step { Start, Deactivations, Expiries, Motivations, Finished };

    // Continues after a pause, on the event loop: nothing may escape here.
    void resume()
    {
        Guard::guarded(QStringLiteral("Status sweep callback failed: "), [this] { advance(); });
    }

    void fail(const QString &error) const
    {
        if (m_onFailed)
            m_onFailed(error);
        else
            qCDebug(lcTravik).noquote() << QStringLiteral("Status sweep failed: ") + error;
    }

    // Runs one step or one member of a list; true when a member was handed over.
    bool runStep()
    {
        switch (m_step) {
        case Step::Start:
            fixMoments();
            selectDeactivations();
            m_step = Step::Deactivations;
            return false;
        case Step::Deactivations:
            // The index moves on before the handover, so after a pause the run resumes with the
            // next member.
            if (m_index < m_rows.size())
                return handOverDeactivation(m_rows.at(m_index++));
            selectExpiries();
            m_step = Step::Expiries;
            return false;
        case Step::Expiries:
            if (m_index < m_rows.size())
                return handOverExpiry(m_rows.at(m_index++));
            // Done only after the whole list has been handed over. If the run breaks off earlier,
            // the members are still active and the next run selects them again.
            markExpired();
            selectMotivations();
            m_step = Step::Motivations;
            return false;
        case Step::Motivations:
            if (m_motivations < kMotivationLimitPerRun && m_index < m_rows.size())
                return handOverMotivation(m_rows.at(m_index++));
            m_step = Step::Finished;
            return false;
        case Step::Finished:
            return false;
        }
        return false;
    }

    // One reading of the clock for the whole run, so a run that pauses across
    // midnight keeps one "today".
    void fixMoments()
    {
        m_now = Clock::now();
        // Dates are compared as text in the queries, which works because "yyyy-MM-dd" sorts in
        // time order.
        m_today = isoDate(m_now);
        m_nowText = m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_weekEnd = isoDate(m_now.addSecs(7 * kSecsPerDay));
        m_thresholdDays = Settings::deactivateThresholdDays.read();
        // On 10 March with a threshold of 5 days the cutoff is 5 March, so a membership that ended
        // on 5 March or earlier is deactivated.
        m_cutoff = isoDate(m_now.addSecs(-qint64(m_thresholdDays) * kSecsPerDay));
    }

    void setRows(const Rows &rows)
    {
        m_rows = candidates(rows);
        m_index = 0;
    }

    // An absent marker differs from today's date, so a member never alerted before passes.
    bool markedToday(const Settings::Marker &marker, qint64 id) const { return marker.read(id) == m_today; }

    void setMarker(const Settings::Marker &marker, qint64 id) const { marker.write(id, m_today); }

    // The rows are read before the update because the update changes the status the condition
    // tests; afterwards the query would find none of them. Both statements share the condition and
    // the cutoff, so the list matches the members changed.
    void selectDeactivations()
    {
        auto &db = DatabaseHelper::instance();
        const QString condition = QStringLiteral("(status = 'active' OR status = 'expired') AND expiry_date <= ?");
        setRows(
            db.rawQuery(QStringLiteral("SELECT id, full_name, roll_no FROM members WHERE ") + condition, {m_cutoff}));
        if (!m_rows.isEmpty())
            db.rawExecute(QStringLiteral("UPDATE members SET status = 'inactive', updated_at = ? WHERE ") + condition,
                          {m_nowText, m_cutoff});
    }

    bool handOverDeactivation(const Candidate &member)
    {
        if (markedToday(Settings::notifiedDeactivate, member.id))
            return false;
        m_service.showMemberInactiveAlert(
            member.fullName, QStringLiteral("Grace period of %1 days expired").arg(m_thresholdDays), member.rollLabel);
        setMarker(Settings::notifiedDeactivate, member.id);
        ++m_count;
        return true;
    }

    // There is no lower bound: besides the coming seven days the list holds active members whose
    // date has already passed but who are not yet past the cutoff.
    void selectExpiries()
    {
        setRows(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT id, full_name, roll_no, expiry_date FROM members "
                           "WHERE status = 'active' AND expiry_date <= ? ORDER BY expiry_date ASC"),
            {m_weekEnd}));
    }

    bool handOverExpiry(const Candidate &member)
    {
        if (markedToday(Settings::notifiedExpiry, member.id))
            return false;
        const std::optional<QDateTime> expiry = DateHelper::parseDateTime(member.expiryDate);
        // A date that cannot be read gives no day count, so the member is passed over without a
        // marker.
        if (!expiry)
            return false;
        // From 10 March to an expiry on 12 March is 2 days, in the morning as in the evening.
        const qint64 days = DateHelper::wholeDaysBetween(localMidnight(m_now.date()), localMidnight(expiry->date()));
        m_service.showExpiryAlert(static_cast<int>(days), member.fullName, member.rollLabel);
        // Marked after the alert, so if the observer throws, the member is not recorded as
        // notified.
        setMarker(Settings::notifiedExpiry, member.id);
        ++m_count;
        return true;
    }

    // Strictly before today: a membership that ends today stays active until the day is over.
    void markExpired() const
    {
        DatabaseHelper::instance().rawExecute(QStringLiteral("UPDATE members SET status = 'expired', updated_at = ? "
                                                             "WHERE status = 'active' AND expiry_date < ?"),
                                              {m_nowText, m_today});
    }

    void selectMotivations()
    {
        m_intervalDays = Settings::motivationReminderIntervalDays.read();
        setRows(DatabaseHelper::instance().rawQuery(QStringLiteral(
            "SELECT id, full_name, roll_no FROM members WHERE status = 'inactive' ORDER BY updated_at DESC")));
    }

    bool handOverMotivation(const Candidate &member)
    {
        const std::optional<QString> marker = Settings::notifiedMotivation.read(member.id);
        // A marker that is absent, empty or unreadable does not hold the reminder back.
        if (marker && !marker->isEmpty()) {
            if (const std::optional<QDateTime> last = DateHelper::parseDateTime(*marker)) {
                // Counted from midnight of the marked day. With an interval of 7 and a marker of 1
                // March, the evening of 7 March is still six whole days and waits; 8 March is due.
                if (DateHelper::wholeDaysBetween(localMidnight(last->date()), m_now) < m_intervalDays)
                    return false;
            }
        }
        m_service.showMotivationAlert(member.fullName, member.rollLabel);
        setMarker(Settings::notifiedMotivation, member.id);
        ++m_count;
        ++m_motivations;
        return true;
    }

    // Held by reference, so the service must outlive a paused run.
    NotificationService &m_service;
    const std::chrono::milliseconds m_pause;
    const NotificationService::Done m_onDone;
    const NotificationService::Failed m_onFailed;

    Step m_step = Step::Start;
    // The list of the current step and the position in it; setRows() replaces both together, as an
    // old index would skip members of a new list.
    QList<Candidate> m_rows;
    qsizetype m_index = 0;
    // Alerts of all three steps, the number given to the completion callback.
    int m_count = 0;
    int m_motivations = 0;

    QDateTime m_now;
    QString m_today;
    QString m_nowText;
    QString m_weekEnd;
    QString m_cutoff;
    int m_thresholdDays = Settings::deactivateThresholdDays.fallback;
    int m_intervalDays = Settings::motivationReminderIntervalDays.fallback;
};

} // namespace

NotificationService &NotificationService::instance()
{
    static NotificationService service;
    return service;
}

// The run owns itself: nothing here keeps it, so it lives until advance() returns or, when paused,
// as long as the pending timer holds it. An exception from a callback reaches the caller only if
// the run ends without pausing.
void NotificationService::checkAndNotifyAll(Done onDone, Failed onFailed)
{
    std::make_shared<SweepRun>(*this, m_pause, std::move(onDone), std::move(onFailed))->advance();
}

void NotificationService::showExpiryAlert(int daysLeft, const QString &fullName, const QString &rollLabel)
{
    notify(Alert{Alert::Kind::Expiry, fullName, rollLabel, {}, daysLeft});
}

void NotificationService::showMemberInactiveAlert(const QString &fullName, const QString &reason,
                                                  const QString &rollLabel)
{
    notify(Alert{Alert::Kind::MemberInactive, fullName, rollLabel, reason, 0});
}

void NotificationService::showMotivationAlert(const QString &fullName, const QString &rollLabel)
{
    notify(Alert{Alert::Kind::Motivation, fullName, rollLabel, {}, 0});
}

// Without an observer the alert is dropped silently, and the sweep gets no sign of it.
void NotificationService::notify(const Alert &alert) const
{
    if (m_observer)
        m_observer(alert);
}
