#pragma once

#include "app/dock/dockbackend.h"

#include <QString>

#include <optional>

namespace baylo {

// Which dock this process manages, and why.
struct DockChoice {
    std::optional<DockKind> kind; // none: no dock Baylo manages was found
    QString problem;              // why there is none, for the window and the command line
};

// The message for a machine with no dock Baylo manages.
[[nodiscard]] QString noDockFoundText();
// The shell line that prints which dock runs here: "plank", "dash-to-dock", "mac" or nothing. A dock is found on
// this session's bus (Plank's name; GNOME Shell with Dash to Dock or Ubuntu Dock enabled), so a dock of another
// session is never taken for this one's; the Mac's stand-in when it is installed.
[[nodiscard]] QString dockDetectionCommand();
// What the detection's output means.
[[nodiscard]] DockChoice dockChoiceFromDetection(const QString& out);
// BAYLO_DOCK (which --dock sets) when given, else on macOS the Dock, else the detection's answer. A BAYLO_DOCK that
// names no dock is a problem, never a guess. Runs a command and waits for it: call it once, at start.
[[nodiscard]] DockChoice chooseDock();

// The choice made at start for this process; the Mac's Dock until setChosenDock.
[[nodiscard]] const DockChoice& chosenDock();
void setChosenDock(DockChoice choice);

} // namespace baylo
