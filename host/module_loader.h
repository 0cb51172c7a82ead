#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Loads the application module from "data/app.so" beside the program.
class ModuleLoader final
{
public:
    ModuleLoader();

    static QString modulePath();

    bool load();
    // One clear line naming what is missing, for standard error.
    QString errorText() const { return m_error; }

    // A function exported by the module, or nullptr (errorText() then says which).
    template<typename Function> Function resolve(const char *symbol)
    {
        auto function = reinterpret_cast<Function>(m_library.resolve(symbol));
        if (function == nullptr)
            m_error = QStringLiteral("travik_app: %1 has no entry point %2 (%3)")
                          .arg(modulePath(), QString::fromLatin1(symbol), m_library.errorString());
        return function;
    }

private:
    QLibrary m_library;
    QString m_error;
};

// The program's arguments without the program path, as UTF-8 texts kept
// alive for the module's calls.
class Utf8Arguments final
{
public:
    // Texts already in UTF-8, without the program path.
    explicit Utf8Arguments(QList<QByteArray> texts);
    Q_DISABLE_COPY_MOVE(Utf8Arguments)

    int count() const { return static_cast<int>(m_pointers.size()); }
    const char *const *data() const { return m_pointers.data(); }
    // The same texts decoded, for reading the command line.
    QStringList texts() const;

private:
    void point();

    QList<QByteArray> m_texts;
    std::vector<const char *> m_pointers;
};
