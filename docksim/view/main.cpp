// `docksim-view` (run as `docksim view`): draws the Dock of the current HOME from the state file
// its Dock writes, and follows it until closed.

#include "docksim/paths.h"
#include "docksim/view/dockwindow.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("usage: docksim view\n  shows the Dock of the current HOME in a window at the screen edge");
            return 0;
        }
    }
    if (docksim::home().empty()) {
        std::fputs("docksim view: HOME is not set to an absolute path\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("docksim-view"));
    // Bare X sessions have no theme of their own; Adwaita's coloured icons suit app tiles.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    docksim::DockWindow dock(QString::fromStdString(docksim::stateFile()));
    if (!dock.dockShown())
        std::fprintf(stderr, "docksim view: no Dock runs for %s yet; it shows once one does\n",
                     docksim::home().c_str());
    return app.exec();
}
