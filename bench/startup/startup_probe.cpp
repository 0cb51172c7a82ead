// Loaded into a Qt program with LD_PRELOAD, changing nothing in it: writes
// when the program's first frame was drawn and when its window settled (the
// last frame before the event loop stayed idle for a while), as
// CLOCK_MONOTONIC nanoseconds, then ends the program with exit code 0. A
// program that shows nothing for 30 s is ended with exit code 3.
//
//   TRAVIK_PROBE_OUT    the file the times go to ("first_frame N", "settled N")
//   TRAVIK_PROBE_UNTIL  "first_frame" (default: end after the first frame)
//                       or "settled"
//   TRAVIK_PROBE_QUIET_MS  how long idle counts as settled (default 300;
//                       longer under valgrind)

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {
constexpr int kDefaultQuietMs = 300;
constexpr int kGiveUpMs = 30'000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class StartupProbe final : public QObject
{
public:
    explicit StartupProbe(QObject *parent)
        : QObject(parent)
        , m_untilSettled(qgetenv("TRAVIK_PROBE_UNTIL") == "settled")
        , m_out(QString::fromLocal8Bit(qgetenv("TRAVIK_PROBE_OUT")))
    {
        bool given = false;
        const int quietMs = qEnvironmentVariableIntValue("TRAVIK_PROBE_QUIET_MS", &given);
        // Idle for m_quietNs after a frame means settled; a timer tick later
        // than m_lateNs means the loop was busy meanwhile (a long call holds
        // back the timers too).
        const int tickMs = std::max(1, (given && quietMs > 0 ? quietMs : kDefaultQuietMs) / 30);
        m_quietNs = qint64(tickMs) * 30 * 1'000'000;
        m_lateNs = qint64(tickMs) * 4 * 1'000'000;
        m_tick.setInterval(tickMs);
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, &StartupProbe::tick);
        QTimer::singleShot(kGiveUpMs, this, [] { QCoreApplication::exit(3); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_framePending) {
            m_framePending = true;
            // Runs once the paint and the flush that follows it are done.
            QTimer::singleShot(0, this, &StartupProbe::frameDone);
        }
        return false;
    }

private:
    void frameDone()
    {
        m_framePending = false;
        m_lastFrame = monotonicNs();
        m_quietSince = m_lastFrame;
        if (m_firstFrame != 0)
            return;
        m_firstFrame = m_lastFrame;
        if (!m_untilSettled) {
            finish();
            return;
        }
        m_lastTick = m_lastFrame;
        m_tick.start();
    }

    void tick()
    {
        const qint64 now = monotonicNs();
        if (now - m_lastTick > m_lateNs)
            m_quietSince = now;
        m_lastTick = now;
        if (now - m_quietSince >= m_quietNs)
            finish();
    }

    void finish()
    {
        m_tick.stop();
        QFile file(m_out);
        if (!m_out.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write("first_frame " + QByteArray::number(m_firstFrame) + '\n');
            if (m_untilSettled)
                file.write("settled " + QByteArray::number(m_lastFrame) + '\n');
        }
        QCoreApplication::exit(0);
    }

    const bool m_untilSettled;
    const QString m_out;
    qint64 m_quietNs = 0;
    qint64 m_lateNs = 0;
    QTimer m_tick;
    bool m_framePending = false;
    qint64 m_firstFrame = 0;
    qint64 m_lastFrame = 0;
    qint64 m_quietSince = 0;
    qint64 m_lastTick = 0;
};

void installProbe()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new StartupProbe(app));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
