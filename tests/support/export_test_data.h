#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "export/export_job.h"

// Rows for the export tests, written through the application's connection.
namespace ExportTestData {

// A member with sensible defaults; overrides replace any column.
qint64 addMember(int rollNo, const QString &name, const QVariantMap &overrides = {});
void addPayment(qint64 memberId, const QString &date, const QString &type, const QVariant &amount,
                const QVariant &monthsPaid, const QVariant &notes);
void addVisit(qint64 memberId, const QString &date, const QVariant &in, const QVariant &out);
// members members, each with a visit on every one of days days up to today,
// in one statement: a large table made quickly.
void addManyVisits(int members, int days);

// Runs the job to its end; the path written, or the empty text with the
// failure in error.
QString runJob(ExportJob &job, ExportKind kind, ExportFormat format, QString *error = nullptr);

} // namespace ExportTestData
