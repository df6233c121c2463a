#pragma once

class QIcon;

// Registers the bundled resources (sounds, the desktop file, the icon) of the static platform
// library.
void initPlatformResources();

// The application's icon: the installed theme icon named by the desktop file's Icon= when
// there is one, else the bundled drawing. Needs initPlatformResources() first; GUI thread.
QIcon applicationIcon();
