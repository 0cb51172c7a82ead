#pragma once

#include <QFrame>

class QPlainTextEdit;

// One message template: its title, what it is for, and a five-line
// monospaced field that takes line breaks.
class TemplateCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TemplateCard)

public:
    TemplateCard(const QString &title, const QString &description, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QString text() const;
    void setText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Five lines of the font the style sheet finally gives the field.
    void fitEditorHeight();

    QPlainTextEdit *m_editor = nullptr;
};
