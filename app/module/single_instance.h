#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;
class QLocalSocket;

// One window per data folder. The first start holds a lock file in the data
// folder and listens on a local socket named after the folder; a later start
// on the same folder asks it to raise its window and steps aside. The lock is
// let go when the object goes (a crashed start leaves a lock that the next
// start finds stale by its process id).
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Claim {
        First,      // this start owns the folder
        HandedOver, // the running start raised its window
        Unanswered, // a running start holds the folder but did not answer
    };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder, or hands over to the start that has it. Retries for
    // a few seconds, as the other start may be between its lock and its
    // socket.
    Claim claim();
    // The window raised when a later start asks.
    void setWindow(QWidget *window) { m_window = window; }

    // The local socket's name for a folder: the same for every spelling of
    // its path.
    static QString serverName(const QString &dataFolder);

private:
    bool listen();
    bool askToRaise() const;
    void answer(QLocalSocket *socket);
    void raiseWindow();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
};
