/*
 * Moves the whole process into a throwaway world for one test and back again, and offers helpers
 * for files, errors and a damaged database. What it changes is process-wide (environment
 * variables, the clock, the platform services, the database singleton), so two of these must not
 * overlap. The constructor closes the database before it redirects the folders, and the destructor
 * closes it again before the temporary folder goes.
 */
#include "support/test_env.h"

#include "database/database_helper.h"
#include "database/scoped_connection.h"
#include "members/notification_service.h"
#include "platform/platform_services.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/log.h"

#include <QDir>
#include <QFile>

#include <memory>

QDateTime TestEnv::defaultNow()
{
    return QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

// The three variables are read in the initialiser list, before the body overwrites them; the
// destructor puts these values back.
TestEnv::TestEnv(const QDateTime &now)
    : m_savedLocalAppData(qgetenv("LOCALAPPDATA"))
    , m_savedAppData(qgetenv("APPDATA"))
    , m_savedTmpDir(qgetenv("TMPDIR"))
{
    TravikLog::install();
    DatabaseHelper::instance().closeDatabase();
    QDir(m_dir.path()).mkpath(QStringLiteral("local"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("local"))).toUtf8());
    // With APPDATA gone, a lookup of it finds nothing instead of the user's own folder.
    qunsetenv("APPDATA");
    qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
    Clock::pin(now);

    auto opener = std::make_unique<FakeUrlOpener>();
    auto dialogs = std::make_unique<FakeFileDialogs>();
    auto share = std::make_unique<FakeShareFacility>();
    // The plain pointers are taken before the moves, since a moved-from unique_ptr is null.
    // PlatformServices holds the fakes from then on, so the accessors' references last only until
    // it lets them go.
    m_urlOpener = opener.get();
    m_fileDialogs = dialogs.get();
    m_shareFacility = share.get();
    PlatformServices::setUrlOpener(std::move(opener));
    PlatformServices::setFileDialogs(std::move(dialogs));
    PlatformServices::setShareFacility(std::move(share));
    auto picker = std::make_unique<FakeImagePicker>();
    auto clipboard = std::make_unique<FakeClipboard>();
    m_imagePicker = picker.get();
    m_clipboard = clipboard.get();
    PlatformServices::setImagePicker(std::move(picker));
    PlatformServices::setClipboard(std::move(clipboard));

    NotificationService::instance().setPause(std::chrono::milliseconds(0));
}

TestEnv::~TestEnv()
{
    // Must come before m_dir is destroyed, which happens after this body: Windows does not delete
    // a file that is still open.
    DatabaseHelper::instance().closeDatabase();
    PlatformServices::reset();
    Clock::unpin();
    NotificationService::instance().setPause(std::chrono::milliseconds(200));
    // qgetenv() answers a null array for a variable that was not set, so such a one is removed
    // again instead of being left behind as empty.
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("LOCALAPPDATA", m_savedLocalAppData);
    restore("APPDATA", m_savedAppData);
    restore("TMPDIR", m_savedTmpDir);
}

QString TestEnv::root() const
{
    return m_dir.path();
}

QString TestEnv::dataFolder() const
{
    return QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("local/Travik")));
}

QString TestEnv::dbPath() const
{
    return DatabaseHelper::getDbPath();
}

QString TestEnv::tempFolder() const
{
    return m_dir.filePath(QStringLiteral("tmp"));
}

void TestEnv::setToday(const QDate &date)
{
    // The same hour as defaultNow(), so moving the date leaves the time of day alone.
    Clock::pin(QDateTime(date, QTime(10, 0)));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too, not only a file that cannot be opened.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString errorOf(const std::function<void()> &action)
{
    // Only a TravikError is turned into text; another exception passes through to the test.
    try {
        action();
    } catch (const TravikError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

void damageAnIndex(const QString &path)
{
    const ScopedConnection db(path, ScopedConnection::Mode::ReadWrite);
    db.exec(QStringLiteral("CREATE TABLE damaged_probe (a INTEGER, b INTEGER)"));
    db.exec(QStringLiteral("CREATE INDEX damaged_probe_index ON damaged_probe (a)"));
    // Row 7 holds a = 7 and b = -7. As a is positive and b negative throughout, no index entry
    // made from a can match a value of b.
    for (int i = 1; i <= 50; ++i)
        db.exec(QStringLiteral("INSERT INTO damaged_probe (a, b) VALUES (?, ?)"), {i, -i});
    // The index's pages stay those of column a while the schema says b.
    db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    // Only the stored text of the index changes; no page of it is rebuilt. The connection closes
    // when the function returns, so the next one to open the file reads the altered schema.
    db.exec(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE name = ?"),
            {QStringLiteral("CREATE INDEX damaged_probe_index ON damaged_probe (b)"),
             QStringLiteral("damaged_probe_index")});
    db.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
}
