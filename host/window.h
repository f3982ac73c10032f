#pragma once

#include <optional>

namespace baylo::host {

class MainHostWindow;

// What a test or benchmark build of the program adds around the window; the user's program adds nothing.
class WindowExtras {
public:
    virtual ~WindowExtras() = default;
    // Once the application object exists: a status ends the program there, before any window.
    virtual std::optional<int> beforeWindow() { return std::nullopt; }
    // The window exists; its services and the app library do not yet.
    virtual void windowCreated(MainHostWindow& window) { (void)window; }
    // The event loop has ended; the window and the application object are still there.
    virtual void finished() {}
};

// The program with its window: one per user, the status item, the window and the app library in it.
// Returns the program's exit status.
int runWindow(int argc, char** argv, WindowExtras* extras = nullptr);

} // namespace baylo::host
