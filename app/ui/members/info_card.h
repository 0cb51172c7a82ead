#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;

// One card of the member profile: a heading and label/value rows ("Plan",
// "Basic Monthly"). A row without a label shows its value across the card,
// wrapped (the notes). Values are plain text, shown as stored, and can be
// selected and copied with the mouse.
class InfoCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoCard)

public:
    struct Row
    {
        QString label;
        QString value;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit InfoCard(const QString &heading, QWidget *parent = nullptr);

    QString heading() const;
    // Replaces every row.
    void setRows(const QList<Row> &rows);
    QList<Row> rows() const { return m_rows; }
    // The value of the row with this label; empty when there is none.
    QString value(const QString &label) const;
    bool hasRow(const QString &label) const;
    // A small widget (an icon button) at the right of the heading.
    void addHeadingAction(QWidget *action);

private:
    QLabel *m_heading = nullptr;
    QHBoxLayout *m_headingRow = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<Row> m_rows;
};
