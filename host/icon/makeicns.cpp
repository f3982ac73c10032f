// Build-time tool: makeicns SVG ICNS writes the bundle's icon file.
#include "host/icon/icns.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken Qt's own options out of argc, so 3 means the program's
    // name and the two paths.
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeicns ICON.svg OUT.icns\n");
        return 2;
    }
    const QByteArray icns = baylo::icnsFromSvg(QFile::decodeName(argv[1]));
    if (icns.isEmpty()) {
        std::fprintf(stderr, "makeicns: %s is not a readable SVG\n", argv[1]);
        return 1;
    }
    QSaveFile out(QFile::decodeName(argv[2]));
    // The order matters: commit replaces OUT.icns only after every byte was accepted, so a failed
    // write leaves an earlier file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(icns) != icns.size() || !out.commit()) {
        std::fprintf(stderr, "makeicns: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
