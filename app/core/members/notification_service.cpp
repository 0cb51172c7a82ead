#include "members/notification_service.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "database/database_helper.h"
#include "database/row_reader.h"
#include "database/settings.h"
#include "members/member.h"
#include "members/membership_freeze.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"
#include "utils/log.h"

namespace {

constexpr int kMotivationLimitPerRun = 5;
constexpr qint64 kSecsPerDay = 86'400;

QString isoDate(const QDateTime &moment)
{
    return DateHelper::toIso(moment);
}

QDateTime localMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

struct Candidate
{
    qint64 id = 0;
    QString fullName;
    QString rollLabel;
    QString expiryDate;
};

// A statement without expiry_date leaves it empty.
QList<Candidate> candidates(QSqlQuery query)
{
    enum Column { Id, FullName, RollNo, ExpiryDate, ColumnCount };
    static constexpr std::array<const char *, ColumnCount> kColumns{"id", "full_name", "roll_no", "expiry_date"};
    return readAll(query, kColumns, [](const RowReader &row) {
        return Candidate{row.value(Id).toLongLong(), row.text(FullName),
                         Member::rollLabel(row.value(RollNo).toLongLong()), row.text(ExpiryDate)};
    });
}

// The alert markers of one run: only those of each step's candidates are
// read (a gym holds thousands, and the sweep runs on every return to the
// dashboard), written through one prepared statement, inside the step's
// transaction.
class MarkerStore final
{
public:
    // Bound keys per statement, well under SQLite's limit on parameters.
    static constexpr qsizetype kChunk = 500;

    // The markers of rows [from, from + count) under one prefix.
    void load(const Settings::Marker &marker, const QList<Candidate> &rows, qsizetype from = 0, qsizetype count = -1)
    {
        const qsizetype end = count < 0 ? rows.size() : std::min(rows.size(), from + count);
        for (qsizetype start = from; start < end; start += kChunk) {
            const qsizetype size = std::min(kChunk, end - start);
            QVariantList keys;
            keys.reserve(size);
            for (qsizetype i = start; i < start + size; ++i)
                keys.append(marker.key(rows.at(i).id));
            const QStringList marks(size, QStringLiteral("?"));
            QSqlQuery query = DatabaseHelper::instance().exec(
                QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)").arg(marks.join(QLatin1Char(','))),
                keys);
            while (query.next())
                m_values.insert(query.value(0).toString(), query.value(1).toString());
        }
    }

    std::optional<QString> read(const Settings::Marker &marker, qint64 id) const
    {
        const auto found = m_values.constFind(marker.key(id));
        if (found == m_values.cend())
            return std::nullopt;
        return *found;
    }

    void write(const Settings::Marker &marker, qint64 id, const QString &date)
    {
        if (!m_insert) {
            m_insert.emplace(DatabaseHelper::instance().database());
            m_insert->prepare(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
        }
        const QString key = marker.key(id);
        m_insert->bindValue(0, key);
        m_insert->bindValue(1, date);
        if (!m_insert->exec())
            throw DatabaseError(m_insert->lastError().text());
        m_values.insert(key, date);
    }

    // The prepared statement belongs to the connection: gone before any reopen.
    void release() { m_insert.reset(); }

private:
    QHash<QString, QString> m_values;
    std::optional<QSqlQuery> m_insert;
};

// One run of the sweep, in two phases. First every statement runs, at once
// and in order: statuses, and the markers of the members to be handed over,
// one transaction per step. Then the handovers follow, the pause between
// them waited on the event loop (the run is kept alive by the pending timer);
// with no pause the whole run ends inside checkAndNotifyAll. So nothing that
// waits for the statuses waits for the pauses, and two runs that overlap
// never hand the same member over twice on one day.
class SweepRun final : public std::enable_shared_from_this<SweepRun>
{
public:
    SweepRun(NotificationService &service, std::chrono::milliseconds pause, NotificationService::Done onDone,
             NotificationService::Failed onFailed, NotificationService::Done onApplied)
        : m_service(service)
        , m_pause(pause)
        , m_onDone(std::move(onDone))
        , m_onFailed(std::move(onFailed))
        , m_onApplied(std::move(onApplied))
    {}

    // The callbacks are called outside the statement guard, so a throwing
    // callback is not mistaken for a failed sweep.
    void start()
    {
        std::optional<QString> error;
        try {
            apply();
        } catch (...) {
            error = Guard::currentErrorMessage();
        }
        if (error) {
            fail(*error);
            return;
        }
        const int count = static_cast<int>(m_handovers.size());
        if (m_onApplied)
            m_onApplied(count);
        // A sweep run by a screen's reading on a worker hands over on the
        // GUI thread, whose event loop times the pauses.
        QCoreApplication *app = QCoreApplication::instance();
        if (app != nullptr && QThread::currentThread() != app->thread()) {
            QMetaObject::invokeMethod(
                app, [self = shared_from_this()] { self->resume(); }, Qt::QueuedConnection);
            return;
        }
        handOver();
    }

private:
    using Alert = NotificationService::Alert;

    void handOver()
    {
        while (m_next < m_handovers.size()) {
            notify(m_handovers.at(m_next++));
            if (m_pause > std::chrono::milliseconds::zero()) {
                QTimer::singleShot(m_pause, [self = shared_from_this()] { self->resume(); });
                return;
            }
        }
        if (m_onDone)
            m_onDone(static_cast<int>(m_handovers.size()));
    }

    // Continues after a pause, on the event loop: nothing may escape here.
    void resume()
    {
        Guard::guarded(QStringLiteral("Status sweep callback failed: "), [this] { handOver(); });
    }

    void notify(const Alert &alert) const
    {
        switch (alert.kind) {
        case Alert::Kind::Expiry:
            m_service.showExpiryAlert(alert.daysLeft, alert.fullName, alert.rollLabel);
            break;
        case Alert::Kind::MemberInactive:
            m_service.showMemberInactiveAlert(alert.fullName, alert.reason, alert.rollLabel);
            break;
        case Alert::Kind::Motivation:
            m_service.showMotivationAlert(alert.fullName, alert.rollLabel);
            break;
        }
    }

    void fail(const QString &error) const
    {
        if (m_onFailed)
            m_onFailed(error);
        else
            qCDebug(lcTravik).noquote() << QStringLiteral("Status sweep failed: ") + error;
    }

    void apply()
    {
        fixMoments();
        auto &db = DatabaseHelper::instance();
        try {
            db.transaction([this] { deactivate(); });
            db.transaction([this] { selectExpiryAlerts(); });
            markExpired();
            db.transaction([this] { selectMotivations(); });
        } catch (...) {
            m_markers.release();
            throw;
        }
        m_markers.release();
    }

    // One reading of the clock for the whole run, so a run that pauses across
    // midnight keeps one "today".
    void fixMoments()
    {
        m_now = Clock::now();
        m_today = isoDate(m_now);
        m_nowText = m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_weekEnd = isoDate(m_now.addSecs(7 * kSecsPerDay));
        m_thresholdDays = Settings::deactivateThresholdDays.read();
        // A negative grace period would make every member inactive at once.
        if (m_thresholdDays < 0)
            m_thresholdDays = Settings::deactivateThresholdDays.fallback;
        m_cutoff = isoDate(m_now.addSecs(-qint64(m_thresholdDays) * kSecsPerDay));
    }

    bool markedToday(const Settings::Marker &marker, qint64 id) const { return m_markers.read(marker, id) == m_today; }

    void setMarker(const Settings::Marker &marker, qint64 id) { m_markers.write(marker, id, m_today); }

    void deactivate()
    {
        auto &db = DatabaseHelper::instance();
        // A frozen member is on a pause, not gone.
        const QString condition =
            QStringLiteral("(status = 'active' OR status = 'expired') AND expiry_date <= ? AND ") +
            MembershipFreeze::notFrozenCondition();
        const QList<Candidate> rows = candidates(db.exec(
            QStringLiteral("SELECT id, full_name, roll_no FROM members WHERE ") + condition, {m_cutoff, m_today}));
        if (rows.isEmpty())
            return;
        db.exec(QStringLiteral("UPDATE members SET status = 'inactive', updated_at = ? WHERE ") + condition,
                {m_nowText, m_cutoff, m_today});
        const QString reason = QStringLiteral("Grace period of %1 days expired").arg(m_thresholdDays);
        m_markers.load(Settings::notifiedDeactivate, rows);
        for (const Candidate &member : rows) {
            if (markedToday(Settings::notifiedDeactivate, member.id))
                continue;
            setMarker(Settings::notifiedDeactivate, member.id);
            m_handovers.append(Alert{Alert::Kind::MemberInactive, member.fullName, member.rollLabel, reason, 0});
        }
    }

    void selectExpiryAlerts()
    {
        const QList<Candidate> rows = candidates(DatabaseHelper::instance().exec(
            QStringLiteral("SELECT id, full_name, roll_no, expiry_date FROM members "
                           "WHERE status = 'active' AND expiry_date <= ? AND ") +
                MembershipFreeze::notFrozenCondition() + QStringLiteral(" ORDER BY expiry_date ASC"),
            {m_weekEnd, m_today}));
        m_markers.load(Settings::notifiedExpiry, rows);
        for (const Candidate &member : rows) {
            if (markedToday(Settings::notifiedExpiry, member.id))
                continue;
            const std::optional<QDateTime> expiry = DateHelper::parseDateTime(member.expiryDate);
            if (!expiry)
                continue;
            const qint64 days =
                DateHelper::wholeDaysBetween(localMidnight(m_now.date()), localMidnight(expiry->date()));
            setMarker(Settings::notifiedExpiry, member.id);
            m_handovers.append(
                Alert{Alert::Kind::Expiry, member.fullName, member.rollLabel, {}, static_cast<int>(days)});
        }
    }

    void markExpired() const
    {
        DatabaseHelper::instance().exec(QStringLiteral("UPDATE members SET status = 'expired', updated_at = ? "
                                                       "WHERE status = 'active' AND expiry_date < ? AND ") +
                                            MembershipFreeze::notFrozenCondition(),
                                        {m_nowText, m_today, m_today});
    }

    void selectMotivations()
    {
        const int intervalDays = Settings::motivationReminderIntervalDays.read();
        const QList<Candidate> rows = candidates(DatabaseHelper::instance().exec(QStringLiteral(
            "SELECT id, full_name, roll_no FROM members WHERE status = 'inactive' ORDER BY updated_at DESC")));
        int handedOver = 0;
        // Most runs stop after a few members: their markers are read a chunk at a time.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (handedOver >= kMotivationLimitPerRun)
                break;
            if (i % MarkerStore::kChunk == 0)
                m_markers.load(Settings::notifiedMotivation, rows, i, MarkerStore::kChunk);
            const Candidate &member = rows.at(i);
            const std::optional<QString> marker = m_markers.read(Settings::notifiedMotivation, member.id);
            if (marker && !marker->isEmpty()) {
                if (const std::optional<QDateTime> last = DateHelper::parseDateTime(*marker)) {
                    if (DateHelper::wholeDaysBetween(localMidnight(last->date()), m_now) < intervalDays)
                        continue;
                }
            }
            setMarker(Settings::notifiedMotivation, member.id);
            m_handovers.append(Alert{Alert::Kind::Motivation, member.fullName, member.rollLabel, {}, 0});
            ++handedOver;
        }
    }

    NotificationService &m_service;
    const std::chrono::milliseconds m_pause;
    const NotificationService::Done m_onDone;
    const NotificationService::Failed m_onFailed;
    const NotificationService::Done m_onApplied;

    MarkerStore m_markers;
    QList<Alert> m_handovers;
    qsizetype m_next = 0;

    QDateTime m_now;
    QString m_today;
    QString m_nowText;
    QString m_weekEnd;
    QString m_cutoff;
    int m_thresholdDays = Settings::deactivateThresholdDays.fallback;
};

} // namespace

NotificationService &NotificationService::instance()
{
    static NotificationService service;
    return service;
}

void NotificationService::checkAndNotifyAll(Done onDone, Failed onFailed, Done onApplied)
{
    std::make_shared<SweepRun>(*this, m_pause, std::move(onDone), std::move(onFailed), std::move(onApplied))->start();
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

void NotificationService::notify(const Alert &alert) const
{
    if (m_observer)
        m_observer(alert);
}
