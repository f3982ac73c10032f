// Fills $HOME's preset folder with N presets (an index and one property list each), as a long-used
// Baylo would have them, for measuring the window with many presets:
//   bench_preset_seed N
#include "app/presets/preset.h"
#include "app/presets/presetindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>

// Writes the property lists one by one and then the index that names them, so a failed write ends
// the run before the index is replaced; files written until then stay in the folder. The exit code
// is 2 for a bad argument and 1 for a folder or file that could not be written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    // Without exactly one argument ok stays false, so the usage text appears. N = 0 passes and
    // writes an index of no presets.
    const int count = argc == 2 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: bench_preset_seed N   (writes N presets under $HOME/.baylo_presets)\n");
        return 2;
    }
    using namespace baylo;
    if (!QDir().mkpath(presetFolder())) {
        std::fprintf(stderr, "bench_preset_seed: cannot make %s\n", qPrintable(presetFolder()));
        return 1;
    }
    const QByteArray plist = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>tilesize</key>\n\t<integer>48</integer>\n\t<key>orientation</key>\n\t<string>bottom</string>\n"
        "</dict>\n</plist>\n");
    const auto newest = std::chrono::system_clock::now();
    QList<Preset> presets;
    presets.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Presets lie one hour apart, newest first, so their millisecond ids differ by 3600000 and
        // no two share a file name.
        const auto when = newest - std::chrono::hours(i);
        const QString id =
            QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
        // Tile sizes run from 36 to 75 and start over: i = 39 gives 75, i = 40 gives 36.
        Tweaks tweaks = {{"tilesize", 36 + i % 40}, {"autohide", i % 2 == 0}, {"mineffect", "scale"}};
        presets.append(Preset(id, QStringLiteral("Desk %1").arg(i + 1), presetDate(when), 5 + i % 30, tweaks));
        QFile file(presetFolder() + QLatin1Char('/') + id + QStringLiteral(".plist"));
        if (!file.open(QIODevice::WriteOnly) || file.write(plist) != plist.size()) {
            std::fprintf(stderr, "bench_preset_seed: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    try {
        replaceFileAtomically(presetIndexFile(), encodeIndex(presets));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_preset_seed: %s\n", e.what());
        return 1;
    }
    return 0;
}
