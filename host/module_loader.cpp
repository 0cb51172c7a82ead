/*
 * Finds and loads the module beside the program, and keeps the arguments in the form its C-style
 * entry points take.
 */
#include "module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

ModuleLoader::ModuleLoader() = default;

QString ModuleLoader::modulePath()
{
    // Needs a QCoreApplication to exist, as applicationDirPath() depends on it.
    const QDir programFolder(QCoreApplication::applicationDirPath());
    return QDir::toNativeSeparators(programFolder.filePath(QStringLiteral("data/app.so")));
}

bool ModuleLoader::load()
{
    const QString path = modulePath();
    // Checked first so that a missing file gets its own message, apart from one that exists but
    // will not load.
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("travik_app: the application module is missing: %1").arg(path);
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error =
            QStringLiteral("travik_app: cannot load the application module %1: %2").arg(path, m_library.errorString());
        return false;
    }
    return true;
}

Utf8Arguments::Utf8Arguments(QList<QByteArray> texts)
    : m_texts(std::move(texts))
{
    point();
}

// The pointers lead into the buffers of m_texts, so the texts must not change afterwards.
void Utf8Arguments::point()
{
    m_pointers.reserve(m_texts.size() + 1);
    for (const QByteArray &text : m_texts)
        m_pointers.push_back(text.constData());
}

QStringList Utf8Arguments::texts() const
{
    QStringList texts;
    texts.reserve(m_texts.size());
    for (const QByteArray &text : m_texts)
        texts.append(QString::fromUtf8(text));
    return texts;
}
