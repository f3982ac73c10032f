#include "host/globalshortcuts.h"

#include <QGuiApplication>

namespace baylo::host {

namespace {

// Where nothing can be registered: every bind says so, and the window shows why.
class NoGlobalShortcuts final : public engine::GlobalShortcuts {
public:
    [[nodiscard]] QString unavailableReason() const override { return QLatin1String(engine::kShortcutsUnavailable); }
    Binding bind(const QString&, const QString&) override
    {
        return {Result::impossible, QLatin1String(engine::kShortcutsUnavailable)};
    }
    void unbind(const QString&) override {}
};

} // namespace

std::shared_ptr<engine::GlobalShortcuts> desktopGlobalShortcuts()
{
#ifdef Q_OS_MACOS
    if (QGuiApplication::platformName() == QLatin1String("cocoa"))
        return carbonGlobalShortcuts();
#elif defined(BAYLO_HAS_XCB)
    // An X11 program under a Wayland compositor hears a grabbed key only while one of its own windows has the
    // focus, which is no global shortcut at all.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland")) {
        if (auto x11 = x11GlobalShortcuts())
            return x11;
    }
#endif
    return std::make_shared<NoGlobalShortcuts>();
}

} // namespace baylo::host
