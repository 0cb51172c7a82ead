/*
 * Runs a body under a catch-all and turns whatever it throws into a log line, an optional handler
 * call and a false result.
 */
#include "utils/guard.h"

#include <exception>

#include "utils/database_error.h"
#include "utils/log.h"

namespace Guard {

QString currentErrorMessage()
{
    try {
        // Rethrows the exception in flight; with none active, the program terminates.
        throw;
    } catch (const TravikError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool guarded(const QString &logPrefix, const std::function<void()> &body,
             const std::function<void(const QString &error)> &onError)
{
    QString error;
    try {
        body();
        return true;
    } catch (...) {
        error = currentErrorMessage();
    }
    qCDebug(lcTravik).noquote() << logPrefix + error;
    if (onError) {
        // Errors from the handler are logged rather than passed to the caller.
        try {
            onError(error);
        } catch (...) {
            qCDebug(lcTravik).noquote() << QStringLiteral("Error handler failed: ") + currentErrorMessage();
        }
    }
    return false;
}

} // namespace Guard
