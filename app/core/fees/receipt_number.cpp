#include "fees/receipt_number.h"

#include <QSqlQuery>

#include "database/schema.h"
#include "database/sql.h"
#include "utils/database_error.h"

QString formatReceiptNo(qint64 number)
{
    return QStringLiteral("R-%1").arg(number, 6, 10, QLatin1Char('0'));
}

qint64 takeReceiptNo(const QSqlDatabase &db)
{
    Sql::exec(db, Schema::takeReceiptNumber()).finish();
    QSqlQuery taken = Sql::exec(db, Schema::takenReceiptNumber());
    if (!taken.next())
        throw DatabaseError(QStringLiteral("No receipt number could be given to the payment."));
    return taken.value(0).toLongLong();
}
