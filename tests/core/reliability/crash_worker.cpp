// A process that does the desk's writing work in a loop until it is killed,
// so that a test can kill it at any moment and look at what it left behind.
//
//   crash_worker seed COUNT
//       creates the database with COUNT members ("seed-N"), each with one
//       monthly payment, and exits.
//   crash_worker run BACKUP_FOLDER RESTORE_SOURCE JOURNAL START_SECOND SEED
//       loops: registrations, payments with renewals, taps, adjustments,
//       Mark All Present, automatic backups and restores of RESTORE_SOURCE.
//
// The data folder is the usual one under LOCALAPPDATA. JOURNAL gets one line
// per committed registration ("reg UUID"), and "begin" / "done" around each
// restore, written after the commit so that the test knows what must survive.
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

#include "attendance/attendance_repository.h"
#include "backup/auto_backup_service.h"
#include "backup/database_restore.h"
#include "database/database_helper.h"
#include "database/row_reader.h"
#include "fees/payment.h"
#include "fees/payment_repository.h"
#include "members/fee_renewal.h"
#include "members/member_repository.h"
#include "utils/clock.h"

namespace {

const QDate kDay(2025, 3, 5);

DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}

Member draft(const QString &uuid, int rollNo, int months, double joiningFee)
{
    Member member;
    member.uuid = uuid;
    member.rollNo = rollNo;
    member.fullName = QStringLiteral("Member ") + uuid;
    member.phone = QStringLiteral("03001234567");
    member.plan = QStringLiteral("Basic Monthly");
    member.joiningFee = joiningFee;
    member.monthlyFee = 2500.0;
    member.joinDate = kDay.toString(Qt::ISODate);
    member.expiresOn = kDay.addMonths(months).toString(Qt::ISODate);
    return member;
}

int seed(int count)
{
    db().transaction([count] {
        const MemberRepository members;
        const PaymentRepository payments;
        for (int i = 1; i <= count; ++i) {
            const Member member = members.addMember(draft(QStringLiteral("seed-%1").arg(i), i, 1, 0.0));
            Payment payment;
            payment.memberId = *member.id;
            payment.amount = 2500.0;
            payment.paymentType = paymentTypeText(PaymentType::Monthly);
            payment.paymentMethod = paymentMethodText(PaymentMethod::Cash);
            payment.paymentDate = member.joinDate;
            payment.monthsPaid = 1;
            payments.addPayment(payment);
        }
    });
    db().closeDatabase();
    return 0;
}

std::optional<qint64> someWorkerMember()
{
    QSqlQuery query =
        db().exec(QStringLiteral("SELECT id FROM members WHERE uuid LIKE 'w-%' ORDER BY random() LIMIT 1"));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

class Journal
{
public:
    explicit Journal(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::Append | QIODevice::Unbuffered))
            throw std::runtime_error("cannot open the journal");
    }
    // One write per line: a kill leaves whole lines, at most a torn last one.
    void line(const QString &text) { m_file.write((text + QLatin1Char('\n')).toUtf8()); }

private:
    QFile m_file;
};

int run(const QString &backupFolder, const QString &restoreSource, const QString &journalPath, qint64 startSecond,
        quint32 seedValue)
{
    Clock::pin(QDateTime(kDay, QTime(10, 0)).addSecs(startSecond));
    QRandomGenerator random(seedValue);
    Journal journal(journalPath);
    const MemberRepository members;
    const AttendanceRepository attendance;
    const QString today = kDay.toString(Qt::ISODate);
    // Each run starts at another point of the schedule, so that short runs
    // reach the backup and the restore too.
    for (qint64 round = seedValue % 36;; ++round) {
        Clock::advance(1000);
        const QString uuid = QStringLiteral("w-%1-%2").arg(startSecond).arg(round);
        const int months = 1 + int(random.bounded(3));
        const double joiningFee = random.bounded(2) == 0 ? 0.0 : 500.0;
        members.registerMember(draft(uuid, 0, months, joiningFee), PaymentMethod::Cash, months);
        journal.line(QStringLiteral("reg ") + uuid);

        if (const std::optional<qint64> id = someWorkerMember()) {
            FeeRenewal renewal(*members.getMemberById(*id));
            renewal.amountText = QStringLiteral("2500");
            renewal.mode = RenewalMode::Resume;
            renewal.collect();
        }
        if (const std::optional<qint64> id = someWorkerMember())
            attendance.checkInOrOut(*id, today);
        if (const std::optional<qint64> id = someWorkerMember()) {
            const Member member = *members.getMemberById(*id);
            const QString moved =
                QDate::fromString(member.expiresOn, Qt::ISODate).addDays(random.bounded(-5, 6)).toString(Qt::ISODate);
            members.adjustMemberExpiry(*id, moved, member.expiresOn, QStringLiteral("desk correction"));
        }
        if (round % 4 == 1) {
            QList<qint64> ids;
            for (const Member &member : members.getAllMembers(QStringLiteral("active")))
                ids.append(*member.id);
            attendance.markAllPresent(ids, kDay.addDays(-(round % 20)).toString(Qt::ISODate));
        }
        if (round % 5 == 2)
            AutoBackupService::instance().runBackupToPath(backupFolder);
        if (round % 9 == 7) {
            const auto prepared = DatabaseRestore::prepare(restoreSource, DatabaseHelper::getDbPath());
            journal.line(QStringLiteral("begin"));
            DatabaseRestore::apply(*prepared);
            journal.line(QStringLiteral("done"));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args.at(1) == QLatin1String("seed"))
            return seed(args.at(2).toInt());
        if (args.size() == 7 && args.at(1) == QLatin1String("run"))
            return run(args.at(2), args.at(3), args.at(4), args.at(5).toLongLong(), args.at(6).toUInt());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "crash_worker: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "crash_worker: usage: seed COUNT | run BACKUPS SOURCE JOURNAL START SEED\n");
    return 1;
}
