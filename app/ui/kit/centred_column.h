#pragma once

#include <QMargins>

#include "kit/app_theme.h"

class QVBoxLayout;
class QWidget;

// The column a screen lays its content in: at most maxWidth wide and centred
// in host, which gets a row layout with the given margins around it. Returns
// the column's layout, without margins; the column widget is its
// parentWidget(), the parent for what goes into it.
QVBoxLayout *addCentredColumn(QWidget *host, const QMargins &margins = {}, int maxWidth = AppMetrics::kContentMaxWidth);
