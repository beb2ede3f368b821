#pragma once
// The tester program seen from outside: whether one is already showing its window, and starting
// it in its own folder.
#include <string>

// The tester's top-level window: window class "OpenGL", title "Korvalen3d Tester".
inline constexpr const char* kTesterWindowClass = "OpenGL";
inline constexpr const char* kTesterWindowTitle = "Korvalen3d Tester";

// Whether a top-level window of that class and title is on the display (the X server named by
// DISPLAY; windows that a window manager has framed count too). False without a display.
bool TesterWindowExists();

// Starts the program at path with no arguments and folder as its current folder, detached from
// this process; whether it starts is not reported.
void StartTester(const std::string& path, const std::string& folder);
