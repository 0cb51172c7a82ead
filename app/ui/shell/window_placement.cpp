/*
 * Shrinks first and positions second, working only from its arguments.
 */
#include "shell/window_placement.h"

#include <algorithm>

namespace WindowPlacement {

QRect fit(const QRect &available, const QSize &preferred, const QRect &saved)
{
    // An empty area intersects nothing, so any valid saved rect is accepted then.
    const bool useSaved = saved.isValid() && (available.isEmpty() || saved.intersects(available));
    if (available.isEmpty())
        return useSaved ? saved : QRect(QPoint(0, 0), preferred);
    if (!useSaved) {
        const QSize size = preferred.boundedTo(available.size());
        return QRect(available.x() + (available.width() - size.width()) / 2,
                     available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
    }
    const QSize size = saved.size().boundedTo(available.size());
    // The size is already bounded, so the upper limit can't drop below the lower, which std::clamp
    // requires. right() is left + width - 1: with 1920 from 0, an 800 wide window stops at 1120.
    const int x = std::clamp(saved.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(saved.y(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace WindowPlacement
