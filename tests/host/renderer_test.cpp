/*
 * Checks on Linux which scene renderer is picked from two inputs: the names in a device folder and
 * a lookup of environment variables. Both are passed in, so each case describes a whole machine
 * without needing its hardware. A case builds its folder under a fresh temporary root, then
 * compares the pick.
 */
#include "host/renderer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using baylo::host::pickSceneRenderer;
using baylo::host::SceneRenderer;

#ifdef Q_OS_LINUX
// Without a GPU device the window is drawn by Qt Quick's software renderer, unless the user chose a renderer.
TEST(SceneRenderer, SoftwareOnlyWhereNoGpuDeviceIsFoundAndNothingWasChosen)
{
    struct Case {
        const char* what;
        QStringList devices; // files made in the device folder; "-" for no folder at all
        QHash<QString, QString> env;
        SceneRenderer expected;
    };
    const Case cases[] = {
        {"no device folder", {QStringLiteral("-")}, {}, SceneRenderer::software},
        {"an empty device folder", {}, {}, SceneRenderer::software},
        {"only a folder of links", {QStringLiteral("by-path/")}, {}, SceneRenderer::software},
        {"a render node", {QStringLiteral("renderD128")}, {}, SceneRenderer::platformDefault},
        {"a card", {QStringLiteral("card0")}, {}, SceneRenderer::platformDefault},
        {"the user's backend", {}, {{"QT_QUICK_BACKEND", "opengl"}}, SceneRenderer::platformDefault},
        {"the user's RHI", {}, {{"QSG_RHI_BACKEND", "vulkan"}}, SceneRenderer::platformDefault},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QString dri = root.filePath(QStringLiteral("dri"));
        // An absent folder and an empty one are separate cases, so the path is created only when
        // the list is not the lone "-".
        if (c.devices != QStringList{QStringLiteral("-")}) {
            ASSERT_TRUE(QDir().mkpath(dri));
            for (const QString& name : c.devices) {
                // A trailing slash asks for a subfolder, which must not count as a device:
                // "by-path/" still expects software.
                if (name.endsWith(QLatin1Char('/'))) {
                    ASSERT_TRUE(QDir(dri).mkpath(name));
                } else {
                    QFile f(dri + QLatin1Char('/') + name);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                }
            }
        }
        // A variable that the case does not list comes back as a null string, the hash's default
        // value.
        const auto env = [&](const char* name) { return c.env.value(QString::fromLatin1(name)); };
        EXPECT_EQ(pickSceneRenderer(env, dri), c.expected) << c.what;
    }
}
#endif
