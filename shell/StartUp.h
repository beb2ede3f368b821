#pragma once
// The program's start-up and shut-down around its main window: the splash window with its
// progress text while the main window is built, the help file and help viewer, the message loop,
// and the last-resort display of an exception that escapes them.
#include <QWidget>

#include <functional>
#include <memory>

class TApplication;

// Builds the main window (its whole set-up runs while the splash window is shown).
using TMainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Runs the program; returns its exit code (0).
int RunProgram(TApplication& app, const TMainWindowFactory& createMainWindow);
