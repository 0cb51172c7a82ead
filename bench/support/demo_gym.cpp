/*
 * Puts the gym a benchmark runs on in place: a given file is installed as the live database,
 * otherwise demo data is generated.
 */
#include "demo_gym.h"

#include <cstdio>

#include "database/database_helper.h"

namespace BenchSupport {

void openGym(const Workspace &workspace, const QString &source, const DemoOptions &options)
{
    if (!source.isEmpty()) {
        // A given file is used as it is, so the options have no effect.
        workspace.install(source);
        return;
    }
    if (options.attendanceRows)
        std::fprintf(stderr, "no --db given: generating a demo gym with %lld attendance rows\n",
                     static_cast<long long>(*options.attendanceRows));
    else
        std::fprintf(stderr, "no --db given: generating a demo gym\n");
    DatabaseHelper::instance().closeDatabase();
    DemoData::generate(options);
}

} // namespace BenchSupport
