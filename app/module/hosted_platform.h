#pragma once

struct TravikPlatform;

namespace HostedPlatform {
// Puts the host's services behind PlatformServices. The host keeps owning
// them; PlatformServices holds forwarders until uninstall().
void install(const TravikPlatform &platform);
// Back to the refusing defaults, before the host destroys its services.
void uninstall();
} // namespace HostedPlatform
