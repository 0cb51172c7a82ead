#pragma once

#include "shell/screen_scaffold.h"

class QScrollArea;
class QVBoxLayout;

// Base of the settings pages. Embedded in the hub's wide layout the
// page has no title bar; otherwise it is a page of its own over the shell
// with a back button. The content is one scrolling column of a maximum
// width, centred. Ctrl+S saves the page that shows.
class SettingsPage : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    bool isEmbedded() const { return m_embedded; }

public slots:
    // Ctrl+S; pages without anything to save leave it empty.
    virtual void save() {}

signals:
    // A save went through (finishSave): what shows the saved values reads them again.
    void saved();

protected:
    // centredTitle: the title bar's title centred, when the page stands alone
    // on a narrow window.
    SettingsPage(const QString &title, bool embedded, int maxColumnWidth, QWidget *parent, bool centredTitle = false);

    // Where the page stacks its content, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // A section label in small capitals ("AUTOMATIC BACKUP").
    void addSectionLabel(const QString &text);
    // After a good save: the green bar, and back to the hub when the page
    // stands alone.
    void finishSave(const QString &message);
    // The red bar for a failed load. The first load runs in the constructor,
    // before the page has its place in a window, so the bar waits for the
    // event loop's next turn.
    void showLoadError(const QString &message);

private:
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    bool m_embedded = false;
};
