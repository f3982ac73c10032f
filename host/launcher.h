#pragma once

#include <QString>
#include <QStringList>

// The window library's entry is looked up by this name, and exported under it.
#define BAYLO_WINDOW_ENTRY "baylo_window_main"
#define BAYLO_WINDOW_EXPORT __attribute__((visibility("default")))

namespace baylo::host {

using WindowEntry = int (*)(int argc, char** argv);

// The program's name, organisation and version, as QSettings and `--version` read them.
void nameTheApplication();

// A command in a terminal: no display, no QML, no tray; the core operations only. The mode is stored where
// the window stores it, and a running window is told what happens.
int runCommandLine(int argc, char** argv);

// The program: a command line runs here and now, with Qt Core alone; otherwise the window library (the
// shared library `libraryFile`: on macOS in the bundle's Frameworks, elsewhere beside the program or in an
// installation's lib/baylo) is loaded and runs the window. A library that cannot be loaded is reported and
// ends the program with status 1.
int launch(int argc, char** argv, const QString& libraryFile);

// The folders `launch` looks in for the window library, for a program at `programPath`, in order.
[[nodiscard]] QStringList windowLibraryFolders(const QString& programPath);

} // namespace baylo::host
