// The desktop share facility: refusing what cannot be shared, and the four
// things the dialog does with a finished file.

#include "desktop_share_facility.h"
#include "share_dialog.h"
#include "support/test_env.h"
#include "utils/database_error.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <memory>

class TestShareDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesWhatCannotBeShared_data();
    void refusesWhatCannotBeShared();
    void showsTheFileAndTheText();
    void saveCopyWritesTheChosenFile_data();
    void saveCopyWritesTheChosenFile();
    void saveCopiesOfSeveralFilesNeverReplaces();
    void openShowAndCopyPath();

private:
    QString writeFile(const QString &name, const QByteArray &content) const;
    std::unique_ptr<ShareDialog> dialogFor(const QStringList &paths, const QString &text = {}) const;

    std::unique_ptr<TestEnv> m_env;
};

void TestShareDialog::init()
{
    m_env = std::make_unique<TestEnv>();
}

void TestShareDialog::cleanup()
{
    m_env.reset();
}

// Puts the file in the environment's temp folder and gives its full path, or an empty string if it
// cannot be opened. The content is flushed when file goes out of scope on return.
QString TestShareDialog::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = QDir(m_env->tempFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

// The dialog works with services that belong to m_env. Callers keep it in a local, so it is gone
// before cleanup() resets m_env.
std::unique_ptr<ShareDialog> TestShareDialog::dialogFor(const QStringList &paths, const QString &text) const
{
    return std::make_unique<ShareDialog>(paths, text, m_env->urlOpener(), m_env->fileDialogs(), m_env->clipboard());
}

void TestShareDialog::refusesWhatCannotBeShared_data()
{
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("no file") << QStringList{};
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/travik/members.csv")};
}

void TestShareDialog::refusesWhatCannotBeShared()
{
    QFETCH(QStringList, paths);
    DesktopShareFacility share(m_env->urlOpener(), m_env->fileDialogs(), m_env->clipboard());
    QVERIFY_THROWS_EXCEPTION(TravikError, share.shareFiles(paths, QStringLiteral("Travik Export")));
}

void TestShareDialog::showsTheFileAndTheText()
{
    const QString path = writeFile(QStringLiteral("members_2025.csv"), "a,b\n");
    // Passed as the parent, which is what lets findChild() reach a dialog that shareFiles() does
    // not return.
    QWidget window;
    DesktopShareFacility share(m_env->urlOpener(), m_env->fileDialogs(), m_env->clipboard(), &window);
    share.shareFiles({path}, QStringLiteral("Travik Export: members_2025.csv"));

    auto *dialog = window.findChild<ShareDialog *>();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    // The label carries the bare file name, not the path.
    QVERIFY(texts.contains(QStringLiteral("members_2025.csv")));
    QVERIFY(texts.contains(QStringLiteral("Travik Export: members_2025.csv")));
    dialog->close();
    // QTRY keeps events running until the dialog is gone; the dialog pointer must not be used
    // after this.
    QTRY_VERIFY(window.findChild<ShareDialog *>() == nullptr); // deleted on close
}

void TestShareDialog::saveCopyWritesTheChosenFile_data()
{
    QTest::addColumn<bool>("existing");

    QTest::newRow("new file") << false;
    QTest::newRow("replaces the file the user chose") << true;
}

void TestShareDialog::saveCopyWritesTheChosenFile()
{
    QFETCH(bool, existing);
    const QString source = writeFile(QStringLiteral("backup.sqlite"), "new content");
    const QString target = QDir(m_env->root()).filePath(QStringLiteral("copy.sqlite"));
    // The old content has 26 bytes and the new one 11, so writing over it without truncating would
    // leave a tail that the comparison catches.
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer");
    }
    // The answer the chooser will give, so it has to be set before saveCopy().
    m_env->fileDialogs().nextSavePath = target;
    const auto dialog = dialogFor({source});
    dialog->saveCopy();

    QCOMPARE(readFile(target), QByteArray("new content"));
    QCOMPARE(readFile(source), QByteArray("new content"));
    // No partial file may stay beside the finished copy.
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    QVERIFY2(dialog->statusText().startsWith(QStringLiteral("Saved to ")), qPrintable(dialog->statusText()));

    // Choosing the file itself as the target leaves it whole.
    m_env->fileDialogs().nextSavePath = source;
    // Source and target are now one file; emptying or removing the target first would destroy the
    // only content.
    dialog->saveCopy();
    QCOMPARE(readFile(source), QByteArray("new content"));

    // A cancelled chooser changes nothing.
    m_env->fileDialogs().nextSavePath.reset();
    // Takes away the copy made above, so that a file found afterwards could only come from the
    // cancelled save.
    QFile::remove(target);
    dialog->saveCopy();
    QVERIFY(!QFile::exists(target));
}

void TestShareDialog::saveCopiesOfSeveralFilesNeverReplaces()
{
    const QString first = writeFile(QStringLiteral("members.csv"), "members");
    const QString second = writeFile(QStringLiteral("fees.csv"), "fees");
    const QString folder = QDir(m_env->root()).filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    // With several files the dialog asks for a folder, not for a file name.
    m_env->fileDialogs().nextFolder = folder;
    const auto dialog = dialogFor({first, second});
    dialog->saveCopy();
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("members.csv"))), QByteArray("members"));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("fees.csv"))), QByteArray("fees"));

    // Makes the first copy differ from its source: a second save that replaced it would bring back
    // "members".
    QFile changed(QDir(folder).filePath(QStringLiteral("members.csv")));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write("kept");
    // Flushes the text before the dialog and readFile() look at the file.
    changed.close();
    dialog->saveCopy();
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("members.csv"))), QByteArray("kept"));
    QVERIFY2(dialog->statusText().contains(QStringLiteral("already exists")), qPrintable(dialog->statusText()));
}

void TestShareDialog::openShowAndCopyPath()
{
    const QString path = writeFile(QStringLiteral("fees.csv"), "x");
    const auto dialog = dialogFor({path});

    dialog->openFiles();
    dialog->showInFolder();
    // The list keeps the order of the calls, first the file and then its folder. The extra
    // parentheses stop the macro from splitting its arguments at the comma inside the braces.
    QCOMPARE(m_env->urlOpener().opened,
             (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(QFileInfo(path).absolutePath())}));

    dialog->copyPath();
    QCOMPARE(m_env->clipboard().text(), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    QCOMPARE(dialog->statusText(), QStringLiteral("Path copied"));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestShareDialog)
#include "tst_share_dialog.moc"
