#pragma once

#include <QString>

#include "bench_support.h"
#include "demo_data.h"

namespace BenchSupport {

// The database a benchmark measures: the file given with --db, installed as
// the live database, or without one a demo gym made with options.
void openGym(const Workspace &workspace, const QString &source, const DemoOptions &options = {});

} // namespace BenchSupport
