#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Reads an .xlsx back the way a spreadsheet sees it, for checking cells: the
// zip is read here (zlib), not by an outside program, so the tests run
// wherever they build.
class XlsxReader final
{
public:
    struct Cell
    {
        QString type;         // "n" (number), "inlineStr", "s" (shared), "str" (formula result), "b"
        QString text;         // the number as written, or the string
        bool formula = false; // an <f> element: the cell would be computed
        QString numberFormat; // "General", "@", "\"Rs. \"#,##0", ...
        bool bold = false;
    };
    struct Sheet
    {
        QString name;
        QMap<QString, Cell> cells; // by reference, "A1"
        int frozenRows = 0;
        QMap<int, double> widths; // by column, 1-based
        int rowCount = 0;
    };

    explicit XlsxReader(const QString &path);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QStringList files() const { return m_files.keys(); }
    QByteArray file(const QString &name) const { return m_files.value(name); }
    const QList<Sheet> &sheets() const { return m_sheets; }

private:
    bool unzip(const QByteArray &zip);
    void readStyles();
    void readSheets();
    Sheet readSheet(const QString &name, const QByteArray &xml) const;

    QMap<QString, QByteArray> m_files;
    QList<Sheet> m_sheets;
    QStringList m_sharedStrings;
    QList<QString> m_styleFormats; // by cellXfs index
    QList<bool> m_styleBold;
    QString m_error;
};
