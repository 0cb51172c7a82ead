/*
 * Keeps text values in one table through the shared connection of DatabaseHelper. The free
 * functions hold the SQL; the setting types build on get and set, turning text into their own type
 * on reading and back on writing. Nothing is cached here, so a read runs its own query. A fallback
 * is applied on reading and not written back, so a changed default also reaches databases where
 * the key is unset.
 */
#include "database/settings.h"

#include "database/database_helper.h"
#include "database/schema.h"

#include <QSqlQuery>

namespace Settings {

std::optional<QString> get(const QString &key)
{
    QSqlQuery query =
        DatabaseHelper::instance().exec(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void set(const QString &key, const QString &value)
{
    // A null QString binds as SQL NULL; the value column is NOT NULL text,
    // where "nothing" is the empty text.
    DatabaseHelper::instance().exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
                                    {key, value.isNull() ? QStringLiteral("") : value});
}

QMap<QString, QString> all()
{
    QSqlQuery query = DatabaseHelper::instance().exec(QStringLiteral("SELECT key, value FROM settings"));
    QMap<QString, QString> settings;
    while (query.next())
        settings.insert(query.value(0).toString(), query.value(1).toString());
    return settings;
}

QMap<QString, QString> values(const QStringList &keys)
{
    QMap<QString, QString> settings;
    if (keys.isEmpty())
        return settings;
    // One mark per key, so the keys are bound and not spliced in: three keys give IN (?,?,?).
    // SQLite's limit on bound parameters caps the list.
    QStringList marks(keys.size(), QStringLiteral("?"));
    QVariantList bound;
    bound.reserve(keys.size());
    for (const QString &key : keys)
        bound.append(key);
    QSqlQuery query = DatabaseHelper::instance().exec(
        QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)").arg(marks.join(QLatin1Char(','))), bound);
    while (query.next())
        settings.insert(query.value(0).toString(), query.value(1).toString());
    return settings;
}

std::optional<QString> Text::stored() const
{
    return get(name());
}

QString Text::read() const
{
    // A stored empty text counts as a value here, unlike in shown().
    return stored().value_or(QString::fromUtf8(fallback));
}

QString Text::shown() const
{
    const std::optional<QString> value = stored();
    // Trimming serves the test alone: " Gym " is returned with its blanks, "   " gives the
    // fallback.
    return value && !value->trimmed().isEmpty() ? *value : QString::fromUtf8(fallback);
}

void Text::write(const QString &value) const
{
    set(name(), value);
}

std::optional<QString> Number::stored() const
{
    return get(name());
}

int Number::parse(const std::optional<QString> &text) const
{
    if (!text)
        return fallback;
    bool ok = false;
    // " 12 " gives 12; "12.5", "" and "3000000000" fail and give the fallback.
    const int number = text->trimmed().toInt(&ok, 10);
    return ok ? number : fallback;
}

int Number::read() const
{
    return parse(stored());
}

void Number::write(int value) const
{
    set(name(), QString::number(value));
}

bool Flag::read() const
{
    // An empty optional compares unequal to "1", so an absent key is off.
    return get(name()) == QLatin1String("1");
}

void Flag::write(bool on) const
{
    set(name(), on ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<QString> Template::stored() const
{
    const std::optional<QString> value = get(name());
    // Blank text is reported as absent, so saving an emptied template brings the default back in
    // read().
    if (value && !value->trimmed().isEmpty())
        return value;
    return std::nullopt;
}

QString Template::read() const
{
    return stored().value_or(defaultText());
}

QString Template::defaultText() const
{
    return Schema::defaultTemplate(name());
}

void Template::write(const QString &text) const
{
    set(name(), text);
}

QString Marker::key(qint64 memberId) const
{
    // Prefix "notified_expiry_" and member 42 give "notified_expiry_42".
    return QString::fromLatin1(prefix) + QString::number(memberId);
}

std::optional<QString> Marker::read(qint64 memberId) const
{
    return get(key(memberId));
}

void Marker::write(qint64 memberId, const QString &date) const
{
    set(key(memberId), date);
}

} // namespace Settings
