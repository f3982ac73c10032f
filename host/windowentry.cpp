#include "host/launcher.h"
#include "host/window.h"

// The window library's one entry, which the program looks up by name once a window is wanted.
extern "C" BAYLO_WINDOW_EXPORT int baylo_window_main(int argc, char** argv)
{
    return baylo::host::runWindow(argc, argv);
}
