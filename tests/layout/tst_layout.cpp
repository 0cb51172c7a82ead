// Reads the includes of every source file of the application and checks the
// folders against the layers: core ← ui/kit ← ui/shell ← ui screen areas ←
// ui/navigation ← module. Nothing includes upward and no two folders include
// each other, directly or round a longer loop.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
// The trailing slash matters: sourceFiles cuts off kApp.size() characters to get paths such as
// "core/database/sql.h", without a leading slash.
const QString kApp = QStringLiteral(TRAVIK_SOURCE_DIR "/app/");

struct Include
{
    QString from; // file, relative to app/
    QString to;   // file, relative to app/
    int line = 0;
};

// "ui/shell/main_nav.cpp" gives "ui/shell". Folders in this form are what layerOf and the loop
// search work on.
QString folderOf(const QString &file)
{
    return file.left(file.lastIndexOf(QLatin1Char('/')));
}

// Lower numbers are lower layers.
int layerOf(const QString &folder)
{
    // The order of the tests counts: kit, shell and navigation must be recognised before the
    // general "ui/" prefix, which takes every remaining folder as a screen area.
    if (folder.startsWith(QLatin1String("core")))
        return 0;
    if (folder == QLatin1String("desktop"))
        return 1;
    if (folder == QLatin1String("ui/kit") || folder.startsWith(QLatin1String("ui/kit/")))
        return 1;
    if (folder == QLatin1String("ui/shell"))
        return 2;
    if (folder == QLatin1String("ui/navigation"))
        return 4;
    if (folder.startsWith(QLatin1String("ui/")))
        return 3;
    // Any folder not named above also lands here, at the top, so lower layers may not include it
    // until it gets a layer of its own.
    return 5; // module
}

QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(kApp, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(kApp.size()));
    // The iterator promises no order; sorting keeps the reports the same from run to run.
    files.sort();
    return files;
}

// Where the compiler finds a quoted include: beside the file, then the
// include roots of the libraries the file's library sees.
QString resolve(const QString &from, const QString &included)
{
    const QString beside = folderOf(from) + QLatin1Char('/') + included;
    // Cleaning turns "ui/shell/../kit/x.h" into "ui/kit/x.h"; otherwise folderOf would give a
    // folder that matches no layer or edge.
    if (QFile::exists(kApp + beside))
        return QDir::cleanPath(beside);
    for (const char *root : {"core/", "ui/", "module/", "desktop/"}) {
        const QString candidate = QLatin1String(root) + included;
        if (QFile::exists(kApp + candidate))
            return candidate;
    }
    // Nothing under app/ matches, as for a generated or external header. includes() drops such
    // entries.
    return {};
}

QList<Include> includes()
{
    // Only quoted includes are read, with spaces allowed around the hash sign. Includes in angle
    // brackets are left to theCoreIncludesNoWidget.
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> result;
    for (const QString &file : sourceFiles()) {
        QFile source(kApp + file);
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int line = 0;
        while (!source.atEnd()) {
            ++line;
            const QRegularExpressionMatch match = quoted.match(QString::fromUtf8(source.readLine()));
            if (!match.hasMatch())
                continue;
            const QString target = resolve(file, match.captured(1));
            if (!target.isEmpty())
                result.append({file, target, line});
        }
    }
    return result;
}

QString describe(const Include &include)
{
    return QStringLiteral("%1:%2 includes %3").arg(include.from).arg(include.line).arg(include.to);
}
} // namespace

// The tests share no state: each reads the tree again through sourceFiles or includes. They gather
// all offences before failing, so one run shows the full list.
class TestLayout final : public QObject
{
    Q_OBJECT

private slots:
    void theSourcesAreFound();
    void nothingIncludesUpward();
    void noTwoFoldersIncludeEachOther();
    void theCoreIncludesNoWidget();
    void noHeaderNameStandsInTwoLibraries();
};

void TestLayout::theSourcesAreFound()
{
    // Guards the checks below against reading an empty tree.
    QVERIFY(sourceFiles().contains(QStringLiteral("core/database/database_helper.cpp")));
    QVERIFY(sourceFiles().contains(QStringLiteral("ui/shell/main_nav.cpp")));
}

// An include is wrong when its target has the higher layer: core (0) to ui/kit (1) fails, ui/shell
// (2) to ui/kit (1) passes, and equal layers pass. For the desktop folder, a core header counts as
// header-only when no .cpp of the same name lies beside it; chopped(2) removes the ".h" to build
// that name.
void TestLayout::nothingIncludesUpward()
{
    QStringList wrong;
    for (const Include &include : includes()) {
        const QString from = folderOf(include.from);
        const QString to = folderOf(include.to);
        if (layerOf(to) > layerOf(from))
            wrong.append(describe(include));
        // The desktop library links no travik_core: it sees only the core's
        // header-only pieces (the seams' interfaces, the error type).
        if (from == QLatin1String("desktop") && to.startsWith(QLatin1String("core")) &&
            QFile::exists(kApp + include.to.chopped(2) + QStringLiteral(".cpp")))
            wrong.append(describe(include));
        if (from.startsWith(QLatin1String("core")) && !to.startsWith(QLatin1String("core")))
            wrong.append(describe(include));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestLayout::noTwoFoldersIncludeEachOther()
{
    QHash<QString, QSet<QString>> edges;
    // Keeps one include per pair of folders, the last one read, so that a loop can be reported
    // with a file and line.
    QHash<QPair<QString, QString>, Include> example;
    for (const Include &include : includes()) {
        const QString from = folderOf(include.from);
        const QString to = folderOf(include.to);
        if (from == to)
            continue;
        edges[from].insert(to);
        example.insert({from, to}, include);
    }
    // Tarjan's strongly connected components: any component of more than
    // one folder is a loop.
    QHash<QString, int> index;
    QHash<QString, int> low;
    QSet<QString> onStack;
    QStringList stack;
    QList<QStringList> loops;
    int next = 0;
    // A std::function, because the lambda calls itself by name through the captured reference.
    std::function<void(const QString &)> visit = [&](const QString &folder) {
        index[folder] = low[folder] = next++;
        stack.append(folder);
        onStack.insert(folder);
        // value() returns an empty set for a folder that includes no other, and does not add it to
        // the hash.
        for (const QString &to : edges.value(folder)) {
            if (!index.contains(to)) {
                visit(to);
                low[folder] = std::min(low[folder], low[to]);
            } else if (onStack.contains(to)) {
                // Only folders still on the stack count. One already taken off belongs to a
                // finished component and cannot lead back here.
                low[folder] = std::min(low[folder], index[to]);
            }
        }
        // The folder is the root of its component. With A and B including each other, A gets 0 and
        // B gets 1; B sees A and lowers itself to 0, so it is no root. Back in A, low equals
        // index, both are popped, and two members make a loop.
        if (low[folder] == index[folder]) {
            QStringList component;
            QString member;
            do {
                member = stack.takeLast();
                onStack.remove(member);
                component.append(member);
            } while (member != folder);
            if (component.size() > 1)
                loops.append(component);
        }
    };
    QStringList folders = edges.keys();
    folders.sort();
    for (const QString &folder : folders) {
        if (!index.contains(folder))
            visit(folder);
    }
    QStringList report;
    for (const QStringList &loop : loops) {
        report.append(QStringLiteral("loop: ") + loop.join(QStringLiteral(", ")));
        for (const QString &from : loop) {
            for (const QString &to : loop) {
                // Not every pair in a longer loop includes each other directly, so only pairs with
                // a recorded include are printed.
                if (example.contains({from, to}))
                    report.append(QStringLiteral("  ") + describe(example.value({from, to})));
            }
        }
    }
    QVERIFY2(loops.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

void TestLayout::theCoreIncludesNoWidget()
{
    // The names have no closing bracket, so they match as prefixes: QStyle also catches
    // QStyleOption.
    static const QRegularExpression widgets(
        QStringLiteral("^\\s*#\\s*include\\s+<(QtWidgets/|QWidget|QDialog|QLabel|QPushButton|QLineEdit|QMessageBox|"
                       "QApplication|QFileDialog|QAbstractButton|QLayout|QBoxLayout|QStyle)"));
    QStringList wrong;
    for (const QString &file : sourceFiles()) {
        if (!file.startsWith(QLatin1String("core/")))
            continue;
        QFile source(kApp + file);
        QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Text));
        int line = 0;
        while (!source.atEnd()) {
            ++line;
            if (widgets.match(QString::fromUtf8(source.readLine())).hasMatch())
                wrong.append(QStringLiteral("%1:%2").arg(file).arg(line));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestLayout::noHeaderNameStandsInTwoLibraries()
{
    // The UI sees both include roots; the same relative path in both would
    // make an include mean whichever root comes first.
    QHash<QString, QString> seen;
    QStringList clashes;
    for (const QString &file : sourceFiles()) {
        if (!file.endsWith(QLatin1String(".h")))
            continue;
        // Splits at the first slash: "core/utils/clock.h" becomes library "core" and
        // "utils/clock.h", which would clash with "ui/utils/clock.h".
        const qsizetype slash = file.indexOf(QLatin1Char('/'));
        const QString library = file.left(slash);
        const QString relative = file.mid(slash + 1);
        if (seen.contains(relative) && seen.value(relative) != library)
            clashes.append(relative);
        seen.insert(relative, library);
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
