#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Material Design icons from the bundled SVGs, tinted in one colour and
// rendered at whatever size and device pixel ratio they are drawn at.
// Names are the Material names ("payments", "how_to_reg", "arrow_back").
namespace AppIcons {

enum class Style { Outlined, Filled };

// Cached per name, style and colour. A disabled icon is drawn at 40 %.
QIcon icon(const QString &name, const QColor &color, Style style = Style::Outlined);
// Unchecked: outlined in offColor; checked (QIcon::On): filled in onColor.
// The navigation items and other toggles use this.
QIcon toggleIcon(const QString &name, const QColor &offColor, const QColor &onColor);
// A square pixmap of size logical pixels at the given device pixel ratio.
QPixmap pixmap(const QString &name, const QColor &color, int size, Style style = Style::Outlined,
               qreal devicePixelRatio = 1.0);
// Paints the icon into rect (for delegates and custom widgets).
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color,
           Style style = Style::Outlined);
bool exists(const QString &name, Style style = Style::Outlined);
QString resourcePath(const QString &name, Style style = Style::Outlined);

} // namespace AppIcons
