/*
 * A lock file decides which start owns a data folder, and a local socket carries one question from
 * a later start to the owner. claim() alternates between trying the lock and asking the owner
 * until one succeeds or the time is up. The owner listens only after it has the lock, and answers
 * a "raise" line with "raised" once it has dealt with its window. Both sides derive the socket's
 * name from the folder, so they meet without sharing anything else.
 */
#include "single_instance.h"

#include "utils/log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

namespace {
constexpr QByteArrayView kRaise = "raise\n";
constexpr QByteArrayView kRaised = "raised\n";
constexpr int kClaimMs = 5000;
constexpr int kAnswerMs = 3000;

// canonicalFilePath() is empty for a path that does not exist; the absolute path then serves, with
// links unresolved.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_folder(dataFolder)
    , m_lock(QDir(dataFolder).filePath(QStringLiteral("travik_app.lock")))
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The server closes while the lock is still held, so the next owner cannot begin to listen
    // under the same name before this one has stopped.
    if (m_server != nullptr)
        m_server->close();
    m_lock.unlock();
}

QString SingleInstance::serverName(const QString &dataFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalFolder(dataFolder).toUtf8(), QCryptographicHash::Sha256).toHex();
    // 24 of the 64 hex digits are kept, so the name has 31 characters however long the path is.
    return QStringLiteral("travik-") + QString::fromLatin1(hash.left(24));
}

SingleInstance::Claim SingleInstance::claim()
{
    // Comes first so that the lock file has a folder to go in and serverName() can resolve the
    // folder's canonical path.
    QDir().mkpath(m_folder);
    const QDeadlineTimer deadline(kClaimMs);
    do {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::First;
        }
        // A folder that cannot hold the lock file: the database's own locks
        // are left to keep the data safe.
        if (m_lock.error() == QLockFile::PermissionError || m_lock.error() == QLockFile::UnknownError)
            return Claim::First;
        if (askToRaise())
            return Claim::HandedOver;
        // tryLock(0) does not wait, so this pause keeps the loop from spinning. The deadline is
        // checked only between rounds, and a round may itself wait for an answer.
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return Claim::Unanswered;
}

bool SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    // The lock is ours, so a socket left under this name is a crashed start's.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // The window still opens; a later start then finds it unanswering.
        qCDebug(lcTravik).noquote()
            << QStringLiteral("Single instance: cannot listen on %1: %2").arg(name, m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    return true;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    // A request may arrive in pieces; the next readyRead calls this again until the line is whole.
    if (!socket->canReadLine())
        return;
    if (socket->readLine() == kRaise) {
        raiseWindow();
        socket->write(kRaised.data(), kRaised.size());
        socket->flush();
    }
    // Data still waiting to be written goes out before the socket disconnects, so the answer is
    // not cut off.
    socket->disconnectFromServer();
}

void SingleInstance::raiseWindow()
{
    if (m_window == nullptr)
        return;
    qCDebug(lcTravik).noquote() << QStringLiteral("Another start on this data folder: raising the window");
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool SingleInstance::askToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(kRaise.data(), kRaise.size());
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    const QDeadlineTimer deadline(kAnswerMs);
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        // Each wait gets only what is left of the 3000 ms, so an answer in several pieces cannot
        // stretch the total.
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    return socket.canReadLine() && socket.readLine() == kRaised;
}
