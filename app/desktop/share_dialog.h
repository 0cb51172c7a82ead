#pragma once

#include <QDialog>
#include <QStringList>

class Clipboard;
class FileDialogs;
class QLabel;
class UrlOpener;

// The desktop's stand-in for a share sheet: names the finished file(s) and
// the text that goes with them, and offers what a desktop user does next.
class ShareDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareDialog)

public:
    ShareDialog(const QStringList &paths, const QString &text, UrlOpener &urlOpener, FileDialogs &fileDialogs,
                Clipboard &clipboard, QWidget *parent = nullptr);

    // The last outcome shown under the buttons ("Saved to …", an error).
    QString statusText() const;

public slots:
    void saveCopy();
    void openFiles();
    void showInFolder();
    void copyPath();

private:
    void report(const QString &text, bool failed);

    QStringList m_paths;
    UrlOpener &m_urlOpener;
    FileDialogs &m_fileDialogs;
    Clipboard &m_clipboard;
    QLabel *m_status = nullptr;
};
