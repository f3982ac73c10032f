#pragma once

#include <QString>

#include <functional>

namespace baylo::host {

// Which scene-graph renderer the window asks for.
enum class SceneRenderer { platformDefault, software };

// Without a GPU, Linux desktops draw OpenGL with a CPU rasteriser (Mesa's llvmpipe): it compiles its shaders
// as the first frame is drawn and redraws the whole window for every frame. Qt Quick's own software renderer
// draws the same window with neither cost. So on Linux, when no GPU device is found under `driDir`, the
// software renderer is taken, unless the user chose a renderer themselves (QT_QUICK_BACKEND, QSG_RHI_BACKEND).
// `env` reads an environment variable; empty when unset.
[[nodiscard]] SceneRenderer pickSceneRenderer(const std::function<QString(const char*)>& env,
                                              const QString& driDir = QStringLiteral("/dev/dri"));

// Applies pickSceneRenderer to the process; before the first window is made.
void chooseSceneRenderer();

} // namespace baylo::host
