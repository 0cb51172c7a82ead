/*
 * Defines the debug log category and sets how its lines print.
 */
#include "utils/log.h"

Q_LOGGING_CATEGORY(lcTravik, "travik", QtDebugMsg)

void TravikLog::install()
{
    QLoggingCategory::setFilterRules(QStringLiteral("travik.debug=true"));
    qSetMessagePattern(QStringLiteral("%{message}"));
}
