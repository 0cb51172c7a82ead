#pragma once

#include <QList>
#include <QPrintPreviewDialog>
#include <QString>

#include <memory>

#include "printing/printable.h"

class QComboBox;
class QPrintPreviewWidget;
class QPushButton;

// Qt's print preview with a bar of two additions over its tool bar: the
// layout the document is printed in, when there is more than one, and
// "Save as PDF", which asks for a path through the platform's file dialogs.
// Printing goes through the preview's own Print button and the system's
// print dialog.
class PrintPreview final : public QPrintPreviewDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintPreview)

public:
    struct Choice
    {
        QString label;
        QString fileName; // the PDF's suggested name
        std::shared_ptr<const Printable> printable;
    };

    // choices must not be empty; the first is shown first.
    PrintPreview(const QString &title, QList<Choice> choices, QWidget *parent = nullptr);

    int currentChoice() const { return m_current; }
    void setCurrentChoice(int index);
    const Choice &choice() const { return m_choices.at(m_current); }
    // nullptr with a single layout.
    QComboBox *layoutBox() const { return m_layoutBox; }
    QPushButton *saveAsPdfButton() const { return m_saveAsPdf; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }

public slots:
    // Asks where, then writes the shown layout there; says how it went in a bar.
    void saveAsPdf();

private:
    void applyPaper();

    QList<Choice> m_choices;
    int m_current = 0;
    QComboBox *m_layoutBox = nullptr;
    QPushButton *m_saveAsPdf = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
};
