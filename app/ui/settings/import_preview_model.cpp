/*
 * Serves the rows of a checked import file to a table view. setPreview swaps in a whole new copy,
 * and sizes, cell texts, colours and problem lists are then worked out from that copy each time
 * the view asks. Whether a row is ok() decides its roll cell, its check text and its colours
 * together.
 */
#include "settings/import_preview_model.h"

#include "kit/app_theme.h"
#include "utils/formatters.h"

ImportPreviewModel::ImportPreviewModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void ImportPreviewModel::setPreview(const ImportPreview &preview)
{
    // The new preview may have a different number of rows, so the assignment must stay between
    // these two calls; views then drop their old indexes.
    beginResetModel();
    m_preview = preview;
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_preview.rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_preview.rows.size())
        return {};
    const ImportRow &row = m_preview.rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case Line:
            return row.line;
        case Name:
            return row.member.fullName;
        case Phone:
            return row.member.phone;
        case Roll:
            // A problem row gets no number: it will not be created.
            return row.ok() && row.member.rollNo > 0 ? QVariant(QStringLiteral("#%1").arg(row.member.rollNo))
                                                     : QVariant();
        case Plan:
            return row.member.plan;
        case Expiry:
            // A missing expiry date stays blank and never reaches the formatter.
            return row.member.expiresOn.isEmpty() ? QString() : DateHelper::toDisplay(row.member.expiresOn);
        case Check:
            // Two problems "a" and "b" read "a; b".
            return row.ok() ? tr("Ready") : row.problems.join(QStringLiteral("; "));
        default:
            return {};
        }
    case Qt::ForegroundRole:
        // Only the Check cell takes the error colour; the row's other cells are muted.
        if (!row.ok())
            return index.column() == Check ? AppColors::error() : AppColors::textMuted();
        return index.column() == Check ? AppColors::accent() : AppColors::textPrimary();
    case ProblemsRole:
        return row.problems;
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class numbers vertical headers from 1 by position, which can differ from the file's
    // row number in the Line column.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Line:
        return tr("Row");
    case Name:
        return tr("Name");
    case Phone:
        return tr("Phone");
    case Roll:
        return tr("Roll");
    case Plan:
        return tr("Plan");
    case Expiry:
        return tr("Expires");
    case Check:
        return tr("Check");
    default:
        return {};
    }
}
