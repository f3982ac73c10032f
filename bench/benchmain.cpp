#include "host/testable/testhooks.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Every benchmark program runs its coroutines on a Qt event loop; the log pane needs a GUI application.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // As in baylo: the preference store is named after them.
    QGuiApplication::setApplicationName(QStringLiteral("Baylo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Baylo"));
    baylo::host::useLogFileFromEnvironment();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
