#include "database/settings.h"

#include "database/database_helper.h"
#include "database/schema.h"

namespace Settings {

namespace {
DatabaseHelper &db()
{
    return DatabaseHelper::instance();
}
} // namespace

std::optional<QString> Text::stored() const
{
    return db().getSetting(name());
}

QString Text::read() const
{
    return stored().value_or(QString::fromUtf8(fallback));
}

QString Text::shown() const
{
    const std::optional<QString> value = stored();
    return value && !value->trimmed().isEmpty() ? *value : QString::fromUtf8(fallback);
}

void Text::write(const QString &value) const
{
    db().setSetting(name(), value);
}

std::optional<QString> Number::stored() const
{
    return db().getSetting(name());
}

int Number::parse(const std::optional<QString> &text) const
{
    if (!text)
        return fallback;
    bool ok = false;
    const int number = text->trimmed().toInt(&ok, 10);
    return ok ? number : fallback;
}

int Number::read() const
{
    return parse(stored());
}

void Number::write(int value) const
{
    db().setSetting(name(), QString::number(value));
}

bool Flag::read() const
{
    return db().getSetting(name()) == QLatin1String("1");
}

void Flag::write(bool on) const
{
    db().setSetting(name(), on ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<QString> Template::stored() const
{
    const std::optional<QString> value = db().getSetting(name());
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
    db().setSetting(name(), text);
}

QString Marker::key(qint64 memberId) const
{
    return QString::fromLatin1(prefix) + QString::number(memberId);
}

std::optional<QString> Marker::read(qint64 memberId) const
{
    return db().getSetting(key(memberId));
}

void Marker::write(qint64 memberId, const QString &date) const
{
    db().setSetting(key(memberId), date);
}

} // namespace Settings
