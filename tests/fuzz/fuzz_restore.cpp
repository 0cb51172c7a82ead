// The restore's check of a chosen file: whatever the file holds, preparing it
// either gives a staged copy or a TravikError with a message, never a crash,
// and the live database is never touched. The staged copy goes with it.
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "fuzz_input.h"
#include "fuzz_main.h"
#include "support/test_env.h"
#include "utils/database_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {
// Built after Qt's own globals (the SQL connections), so that it is taken
// down before them when the fuzzer exits.
TestEnv &testEnv()
{
    static TestEnv env;
    return env;
}
QByteArray liveHash;

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

QStringList dataFiles()
{
    return QDir(testEnv().dataFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzStartQt(argc, argv);
    testEnv();
    DatabaseHelper::instance().exec(QStringLiteral("SELECT 1"));
    DatabaseHelper::instance().closeDatabase();
    liveHash = hashOf(testEnv().dbPath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString chosen = QDir(testEnv().tempFolder()).filePath(QStringLiteral("chosen.db"));
    if (!writeFile(chosen, QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))))
        fuzzFailure("cannot write the chosen file");
    const QStringList before = dataFiles();
    try {
        const auto prepared = DatabaseRestore::prepare(chosen, testEnv().dbPath());
        FUZZ_CHECK(QFile::exists(prepared->stagedPath()), prepared->stagedPath());
    } catch (const TravikError &error) {
        FUZZ_CHECK(!QString::fromUtf8(error.what()).trimmed().isEmpty(), QString());
    }
    FUZZ_CHECK(hashOf(testEnv().dbPath()) == liveHash, QStringLiteral("the live database changed"));
    FUZZ_CHECK(dataFiles() == before, dataFiles().join(QLatin1Char(' ')));
    QFile::remove(chosen);
    return 0;
}
