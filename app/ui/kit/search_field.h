#pragma once

#include <QLineEdit>

class QAction;

// The search box of the list screens: a search icon in front, a clear action
// at the end while there is text, and Ctrl+F anywhere in its window (while
// the box is shown) to come back to it with its text selected.
class SearchField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    explicit SearchField(QWidget *parent = nullptr);

    QAction *searchAction() const { return m_searchAction; }
    QAction *clearAction() const { return m_clearAction; }

public slots:
    // Ctrl+F and the search icon: focus with the text selected.
    void focusAndSelect();

signals:
    // The clear action emptied the box (clear() emits no textEdited).
    void cleared();

private:
    QAction *m_searchAction = nullptr;
    QAction *m_clearAction = nullptr;
};
