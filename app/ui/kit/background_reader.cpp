#include "kit/background_reader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "database/database_helper.h"
#include "utils/guard.h"

namespace {

std::atomic_bool g_inline = false;
// Reads started and not yet handed over, counted on the GUI thread.
int g_pending = 0;

// One thread: reads never run side by side.
QThreadPool &readerPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(1);
        created->setObjectName(QStringLiteral("travik_screen_reads"));
        return created;
    }();
    return *pool;
}

} // namespace

BackgroundReader::BackgroundReader(QObject *owner)
    : m_owner(owner)
{}

void BackgroundReader::setInline(bool inlineReads)
{
    g_inline = inlineReads;
}

bool BackgroundReader::isInline()
{
    return g_inline;
}

bool BackgroundReader::waitForIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (g_pending > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int BackgroundReader::pendingReads()
{
    return g_pending;
}

void BackgroundReader::dispatch(const QString &logPrefix, std::function<void()> work,
                                std::function<void(const QString &)> onError, std::function<void()> deliver)
{
    m_busy = true;
    if (g_inline) {
        Guard::guarded(logPrefix, work, onError);
        deliver();
        return;
    }
    // The file is the GUI thread's: opened (and brought to this version)
    // there first, its path read there.
    QString path;
    QString openError;
    Guard::guarded(
        logPrefix,
        [&path] {
            DatabaseHelper::instance().database();
            path = DatabaseHelper::getDbPath();
        },
        [&openError](const QString &error) { openError = error; });
    ++g_pending;
    QPointer<QObject> owner = m_owner;
    const auto handBack = [owner, deliver = std::move(deliver)] {
        --g_pending;
        if (owner)
            deliver();
    };
    if (!openError.isEmpty()) {
        onError(openError);
        QMetaObject::invokeMethod(QCoreApplication::instance(), handBack, Qt::QueuedConnection);
        return;
    }
    readerPool().start([logPrefix, path, work = std::move(work), onError = std::move(onError), handBack] {
        Guard::guarded(
            logPrefix,
            [&path, &work] {
                const DatabaseHelper::ThreadConnection connection(path);
                work();
            },
            onError);
#if defined(__GLIBC__)
        // The read's rows and values were made and freed in this thread's
        // own heap, which glibc keeps for the next read otherwise.
        malloc_trim(0);
#endif
        QMetaObject::invokeMethod(QCoreApplication::instance(), handBack, Qt::QueuedConnection);
    });
}
