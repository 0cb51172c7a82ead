/*
 * Builds the dialog that follows a finished file and carries out its buttons. The constructor
 * lists the files and wires each button to a slot; the slots work on the stored m_paths through
 * the injected services. Outcomes go through report() into the one status label, so a new message
 * replaces the last. Cancelling a chooser leaves the label as it was. The list of paths must not
 * be empty, since some slots take its first entry unchecked.
 */
#include "share_dialog.h"

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/url_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Replaces target only after the copy has fully landed beside it, so a
// failed copy never leaves the user's old file half overwritten.
QString copyFile(const QString &source, const QString &target)
{
    // Saving onto the source's own path counts as success and returns before anything is removed.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return {};
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a leftover from an interrupted copy would block this
    // one.
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return QObject::tr("Could not write %1.").arg(QDir::toNativeSeparators(target));
    // QFile::rename() does not replace an existing file either, so the old one has to go first. If
    // it cannot be removed, the new copy is dropped and the old file stays.
    if (QFile::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return QObject::tr("Could not replace %1.").arg(QDir::toNativeSeparators(target));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return QObject::tr("Could not write %1.").arg(QDir::toNativeSeparators(target));
    }
    return {};
}

QLabel *label(const QString &text, const char *textStyle, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setProperty("textStyle", QString::fromLatin1(textStyle));
    result->setWordWrap(true);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return result;
}

QPushButton *button(const QString &text, const char *variant, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setProperty("variant", QString::fromLatin1(variant));
    // Push buttons in a QDialog are auto-default, which would let Enter in the dialog press one of
    // them.
    result->setAutoDefault(false);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}
} // namespace

ShareDialog::ShareDialog(const QStringList &paths, const QString &text, UrlOpener &urlOpener, FileDialogs &fileDialogs,
                         Clipboard &clipboard, QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_urlOpener(urlOpener)
    , m_fileDialogs(fileDialogs)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("shareDialog"));
    setWindowTitle(paths.size() == 1 ? tr("Share file") : tr("Share files"));
    setMinimumWidth(520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(
        label(paths.size() == 1 ? tr("Your file is ready") : tr("Your files are ready"), "titleLarge", this));

    auto *box = new QFrame(this);
    box->setProperty("card", true);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(2);
    // Size and folder are read once, here; later changes on disk do not show. A file of 1536 bytes
    // is listed as "1.5 kB".
    for (const QString &path : paths) {
        const QFileInfo info(path);
        boxLayout->addWidget(label(info.fileName(), "titleMedium", box));
        // 1024-based "kB"/"MB", as every size in the program (TextFormat::fileSize).
        const QString detail =
            QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral("  ·  ") +
            QLocale(QLocale::English).formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
        boxLayout->addWidget(label(detail, "bodySmall", box));
    }
    layout->addWidget(box);
    if (!text.isEmpty())
        layout->addWidget(label(text, "bodyMedium", this));

    auto *save = button(tr("Save a copy…"), "filled", this);
    layout->addSpacing(4);
    layout->addWidget(save);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *open = button(tr("Open"), "outlined", this);
    auto *folder = button(tr("Show in folder"), "outlined", this);
    auto *copy = button(tr("Copy path"), "outlined", this);
    for (QPushButton *action : {open, folder, copy}) {
        // The size hint as minimum keeps a longer translation from being cut off; the equal
        // stretch then shares out the remaining width.
        action->setMinimumWidth(action->sizeHint().width());
        actions->addWidget(action, 1);
    }
    layout->addLayout(actions);

    auto *footer = new QHBoxLayout;
    // Starts empty but must exist before any slot runs, as report() and statusText() use it
    // without a null check.
    m_status = label(QString(), "bodySmall", this);
    footer->addWidget(m_status, 1);
    auto *close = button(tr("Close"), "text", this);
    footer->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(footer);

    connect(save, &QPushButton::clicked, this, &ShareDialog::saveCopy);
    connect(open, &QPushButton::clicked, this, &ShareDialog::openFiles);
    connect(folder, &QPushButton::clicked, this, &ShareDialog::showInFolder);
    connect(copy, &QPushButton::clicked, this, &ShareDialog::copyPath);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString ShareDialog::statusText() const
{
    return m_status->text();
}

// One file gets a save dialog where the name can be changed; several get a folder and keep their
// names. The several-file branch stops at the first problem, and copies already made stay: with
// a.pdf and b.pdf, and b.pdf already in the folder, a.pdf is copied and b.pdf is reported.
void ShareDialog::saveCopy()
{
    if (m_paths.size() == 1) {
        const QString source = m_paths.constFirst();
        const auto target = m_fileDialogs.saveFile(tr("Save a copy"), QFileInfo(source).fileName());
        if (!target)
            return;
        // An empty string from copyFile() means success; anything else is the message to show.
        const QString failure = copyFile(source, *target);
        report(failure.isEmpty() ? tr("Saved to %1").arg(QDir::toNativeSeparators(*target)) : failure,
               !failure.isEmpty());
        return;
    }
    const auto folder = m_fileDialogs.pickFolder(tr("Save copies to"));
    if (!folder)
        return;
    for (const QString &source : m_paths) {
        const QString target = QDir(*folder).filePath(QFileInfo(source).fileName());
        // Picking a folder confirms no single name, so an existing file is never overwritten in
        // this branch. Two sources with the same file name also end here, the second meeting the
        // first one's copy.
        if (QFileInfo::exists(target)) {
            report(tr("%1 already exists; nothing was replaced.").arg(QDir::toNativeSeparators(target)), true);
            return;
        }
        const QString failure = copyFile(source, target);
        if (!failure.isEmpty()) {
            report(failure, true);
            return;
        }
    }
    report(tr("Saved to %1").arg(QDir::toNativeSeparators(*folder)), false);
}

void ShareDialog::openFiles()
{
    for (const QString &path : m_paths) {
        // fromLocalFile() keeps characters such as "#" in a file name from being read as parts of
        // a URL.
        if (!m_urlOpener.open(QUrl::fromLocalFile(path))) {
            report(tr("No program is set up to open %1.").arg(QFileInfo(path).fileName()), true);
            return;
        }
    }
    // The empty text clears an error left by an earlier attempt.
    report(QString(), false);
}

// Opens the folder of the first file only, even when the others lie elsewhere.
void ShareDialog::showInFolder()
{
    const QString folder = QFileInfo(m_paths.constFirst()).absolutePath();
    if (!m_urlOpener.open(QUrl::fromLocalFile(folder)))
        report(tr("Could not open the folder %1.").arg(QDir::toNativeSeparators(folder)), true);
    else
        report(QString(), false);
}

void ShareDialog::copyPath()
{
    // Paths are made absolute so that they still work when pasted into another program, and go one
    // to a line.
    QStringList native;
    for (const QString &path : m_paths)
        native.append(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    m_clipboard.setText(native.join(QLatin1Char('\n')));
    report(m_paths.size() == 1 ? tr("Path copied") : tr("Paths copied"), false);
}

// Shows an outcome and sets its tone, "error" or "accent".
void ShareDialog::report(const QString &text, bool failed)
{
    m_status->setText(text);
    m_status->setProperty("tone", failed ? QStringLiteral("error") : QStringLiteral("accent"));
    // A style sheet rule that depends on a property is not applied again when the property
    // changes; polishing anew makes the tone visible.
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
}
