#pragma once

#include <QLoggingCategory>

// The application's debug log: category "travik", written to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcTravik)

namespace TravikLog {
// Shows the log lines bare, without the category prefix, and makes sure the
// category's debug level is on whatever the system's logging rules say.
void install();
} // namespace TravikLog
