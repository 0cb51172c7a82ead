#pragma once

#include <QRect>
#include <QSize>

// Where the main window goes on a screen: never larger than the screen's
// available area (without task bars and panels), never partly off it.
namespace WindowPlacement {

// The window's rect inside available. Without a usable saved rect (null, or
// not touching available) it is the preferred size, shrunk to fit, centred;
// otherwise the saved rect, shrunk to fit and moved inside. An empty
// available area leaves the saved or preferred rect as it is.
QRect fit(const QRect &available, const QSize &preferred, const QRect &saved = {});

} // namespace WindowPlacement
