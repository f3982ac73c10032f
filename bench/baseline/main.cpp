// The yardstick for start-up and memory: the least a Qt Quick program needs to put one rectangle in a
// 400 × 860 window, built with the same compiler, flags and Qt as baylo.
#include "host/testable/benchprobe.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    const auto probe = baylo::host::BenchProbe::fromEnvironment();
    if (probe) {
        probe->watch(&view);
        probe->markStarted();
    }
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/BenchBaseline/Main.qml")));
    view.resize(400, 860);
    view.show();
    return QGuiApplication::exec();
}
