#include "kit/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *addCentredColumn(QWidget *host, const QMargins &margins, int maxWidth)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(margins);
    auto *box = new QWidget(host);
    box->setMaximumWidth(maxWidth);
    // The row gives the column all its width; past maxWidth the layout
    // centres it.
    row->addWidget(box, 1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}
