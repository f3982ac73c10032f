/*
 * Chooses between Qt Quick's software renderer and the platform's default, then applies the choice
 * to the process. The choice itself changes nothing and gets its environment and device folder
 * from the caller.
 */
#include "host/renderer.h"

#include <QDir>
#include <QQuickWindow>
#include <QtGlobal>

namespace baylo::host {

SceneRenderer pickSceneRenderer(const std::function<QString(const char*)>& env, const QString& driDir)
{
#ifdef Q_OS_LINUX
    for (const char* chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        if (!env(chosen).isEmpty())
            return SceneRenderer::platformDefault;
    }
    // A card or a render node: the GPU's own driver, and OpenGL drawn by it.
    const QStringList devices =
        QDir(driDir).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System | QDir::Files);
    // A missing folder lists nothing and counts as no GPU, while a lone renderD128 is enough for
    // platformDefault.
    return devices.isEmpty() ? SceneRenderer::software : SceneRenderer::platformDefault;
#else
    Q_UNUSED(env);
    Q_UNUSED(driDir);
    return SceneRenderer::platformDefault;
#endif
}

void chooseSceneRenderer()
{
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    // Only software needs a call; otherwise Qt's own selection stands.
    if (pickSceneRenderer(env) == SceneRenderer::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace baylo::host
