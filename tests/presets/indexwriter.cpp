// Adds COUNT presets, ids FIRST up, to the index of $HOME, one read-modify-write each: one of several
// programs saving at the same time.
#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/presets/presetlibrary.h"
#include "tests/support/async.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: preset_index_writer FIRST COUNT\n");
        return 2;
    }
    const qint64 first = QByteArray(argv[1]).toLongLong();
    const int count = QByteArray(argv[2]).toInt();
    baylo::OperationGate gate;
    baylo::DockController dock(gate);
    baylo::PresetLibrary library(dock);
    for (int i = 0; i < count; ++i) {
        const baylo::Preset preset(QString::number(first + i), QStringLiteral("p%1").arg(first + i),
                                   QStringLiteral("2024-01-01T00:00:00.000"), 1, baylo::Tweaks::object());
        const bool written = baylo::test::await(
            library.updateIndex([&preset](QList<baylo::Preset>& presets) { presets.prepend(preset); }));
        if (!written)
            return 1;
    }
    return 0;
}
