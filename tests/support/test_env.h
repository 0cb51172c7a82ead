#pragma once

#include "support/fake_platform.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <functional>

// One test's world: a fresh data folder (LOCALAPPDATA) and temporary folder
// (TMPDIR) under a QTemporaryDir, a pinned clock, recording platform fakes,
// the sweep's pause at zero and the database closed. Undone on destruction.
class TestEnv final
{
public:
    // 2025-03-05 10:00:00 local time unless told otherwise.
    static QDateTime defaultNow();

    explicit TestEnv(const QDateTime &now = defaultNow());
    ~TestEnv();
    Q_DISABLE_COPY_MOVE(TestEnv)

    QString root() const;       // the temporary folder holding everything
    QString dataFolder() const; // where travik.db lives
    QString dbPath() const;
    QString tempFolder() const; // what QDir::tempPath() answers

    FakeUrlOpener &urlOpener() const { return *m_urlOpener; }
    FakeFileDialogs &fileDialogs() const { return *m_fileDialogs; }
    FakeShareFacility &shareFacility() const { return *m_shareFacility; }
    FakeImagePicker &imagePicker() const { return *m_imagePicker; }
    FakeClipboard &clipboard() const { return *m_clipboard; }

    // Sets "today" to this date at 10:00, or moves the pinned clock.
    static void setToday(const QDate &date);

private:
    QTemporaryDir m_dir;
    QByteArray m_savedLocalAppData;
    QByteArray m_savedAppData;
    QByteArray m_savedTmpDir;
    FakeUrlOpener *m_urlOpener = nullptr;
    FakeFileDialogs *m_fileDialogs = nullptr;
    FakeShareFacility *m_shareFacility = nullptr;
    FakeImagePicker *m_imagePicker = nullptr;
    FakeClipboard *m_clipboard = nullptr;
};

// Reads a whole file, for golden comparisons.
QByteArray readFile(const QString &path);
// Replaces path with bytes; false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes);
// The message of the TravikError that action throws, or "<no error>".
QString errorOf(const std::function<void()> &action);
// Damages the database at path as a bad sector or a torn write can: a table
// whose index holds other values than its rows. quick_check still passes,
// integrity_check does not. The file must not be open elsewhere.
void damageAnIndex(const QString &path);
