#pragma once

#include <QString>

// Where the database file lives and how a first start picks up the file an
// earlier installation left behind.
namespace DatabaseFile {

// The data folder's "Travik/travik.db", joined with the platform's separator.
QString defaultPath();

// Copies the first legacy file found (beside the current directory, up to two
// folders above it, then beside the program) to target. A failure is logged
// and leaves target as it was: the opening then creates a new file.
void seedFromLegacyFile(const QString &target);

} // namespace DatabaseFile
