#pragma once

// Registers the bundled resources (sounds, the desktop file) of the static platform library.
void initPlatformResources();
