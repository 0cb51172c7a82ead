#pragma once

#include <optional>

// Whether the desktop blends translucent windows over what is behind them.
// Without a compositing manager (plain X11 window managers, many remote
// desktops) the see-through parts of a window show black instead.
namespace WindowCompositing {

// Asked anew on each call: a compositor can start or stop at any time.
bool isActive();

// Fixes the answer (tests); nullopt asks the desktop again.
void setForced(std::optional<bool> active);

} // namespace WindowCompositing
