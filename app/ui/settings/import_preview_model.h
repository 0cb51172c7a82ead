#pragma once

#include <QAbstractTableModel>

#include "import/member_import.h"

// Every checked row of a file being imported, one line each: the row's number
// in the file, the name, "Ready" or the reasons the row will be skipped (near
// the front, where a narrow page still shows it) and the rest of the member
// it will create. A problem row reads in red.
class ImportPreviewModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportPreviewModel)

public:
    enum Column { Line, Name, Check, Phone, Roll, Plan, Expiry, ColumnCount };
    // The row's problems as a list; empty for a row that is ready.
    static constexpr int ProblemsRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(QObject *parent = nullptr);

    void setPreview(const ImportPreview &preview);
    const ImportPreview &preview() const { return m_preview; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ImportPreview m_preview;
};
