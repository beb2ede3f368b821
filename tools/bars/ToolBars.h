#pragma once
// Start-up of the terrain tools' option bars: from InstallToolBars on, every tool the main window
// creates makes its bar, which restores the tool's saved settings and is docked at once.
#include <QPixmap>

// brushImage: the picture the width edits' drop-down sliders show (the main window's brush
// tool-bar picture). Calling it again replaces the picture.
void InstallToolBars(const QPixmap& brushImage = QPixmap());
// Tools made afterwards have no bar.
void UninstallToolBars();
