#pragma once

#include <QString>

#include <stdexcept>

// A failure carrying the message text the user or the log should see.
class TravikError : public std::runtime_error
{
public:
    explicit TravikError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A failure of the data store: opening, a statement, a constraint.
class DatabaseError final : public TravikError
{
public:
    using TravikError::TravikError;
};
