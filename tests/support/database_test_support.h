#pragma once

#include <algorithm>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

#include "database/database_helper.h"

// Small helpers shared by the data store's tests.
namespace DbTest {

inline DatabaseHelper &helper()
{
    return DatabaseHelper::instance();
}

// A file under tests/fixtures.
QString fixture(const QString &name);
// Copies the version-1 fixture to path, writable, creating its folder.
bool installVersion1File(const QString &path);
// The same with the version-2 fixture.
bool installVersion2File(const QString &path);

// The first column of the first row.
QVariant scalar(const QString &sql, const QVariantList &arguments = {});
qint64 count(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &arguments = {});

inline const QString kAbsent = QStringLiteral("<absent>");
// The stored value, or kAbsent, so that failures print both sides.
QString setting(const QString &key);

// A members row with roll number, name and joining fee; the rest fixed.
Row member(qint64 rollNo, const QString &name, double joiningFee);
Row payment(qint64 memberId, double amount, const QString &type);

// A second connection to a database file, beside the helper's own.
class RawConnection final
{
public:
    explicit RawConnection(const QString &path);
    ~RawConnection();
    Q_DISABLE_COPY_MOVE(RawConnection)

    // The error text, empty on success.
    QString exec(const QString &sql);

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Sets or unsets environment variables for one test and puts them back.
class EnvGuard final
{
public:
    explicit EnvGuard(const QList<QByteArray> &names)
    {
        for (const QByteArray &name : names)
            m_saved.append({name, qgetenv(name.constData())});
    }
    ~EnvGuard()
    {
        for (const auto &[name, value] : m_saved)
            set(name, value);
    }
    Q_DISABLE_COPY_MOVE(EnvGuard)

    static void set(const QByteArray &name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }

private:
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

class CurrentDirGuard final
{
public:
    explicit CurrentDirGuard(const QString &path)
        : m_saved(QDir::currentPath())
    {
        QDir().mkpath(path);
        QDir::setCurrent(path);
    }
    ~CurrentDirGuard() { QDir::setCurrent(m_saved); }
    Q_DISABLE_COPY_MOVE(CurrentDirGuard)

private:
    QString m_saved;
};

// Collects the log lines written while it lives, still passing them on.
class LogCapture final
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    Q_DISABLE_COPY_MOVE(LogCapture)

    const QStringList &lines() const { return m_lines; }
    bool anyStartsWith(const QString &prefix) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines != nullptr)
            s_lines->append(message);
        if (s_previous != nullptr)
            s_previous(type, context, message);
    }

    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_lines;
};

} // namespace DbTest
