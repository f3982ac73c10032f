#include "host/application.h"
#include "host/loginitem.h"

#include <QWindow>

#import <AppKit/AppKit.h>
#import <ServiceManagement/ServiceManagement.h>

namespace baylo::host {

void useAccessoryActivationPolicy() { [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory]; }

void activateIgnoringOtherApps()
{
#if defined(__MAC_14_0) && __MAC_OS_X_VERSION_MAX_ALLOWED >= __MAC_14_0
    if (@available(macOS 14.0, *)) {
        [NSApp activate];
        return;
    }
#endif
    [NSApp activateIgnoringOtherApps:YES];
}

void showOnActiveSpace(QWindow* window)
{
    if (!window)
        return;
    // winId() makes the native window; on macOS it is the window's content view.
    NSView* view = reinterpret_cast<NSView*>(window->winId());
    NSWindow* native = [view window];
    if (!native)
        return;
    // Opened over a full-screen app, the window joins that Space instead of switching away from it.
    native.collectionBehavior = native.collectionBehavior | NSWindowCollectionBehaviorMoveToActiveSpace |
                                NSWindowCollectionBehaviorFullScreenAuxiliary;
}

namespace {

// The bundle itself as a login item (System Settings, General, Login Items).
class MainAppLoginItem : public engine::LoginItem {
public:
    bool isEnabled() const override { return SMAppService.mainAppService.status == SMAppServiceStatusEnabled; }

    bool setEnabled(bool enabled) override
    {
        NSError* error = nil;
        const BOOL done = enabled ? [SMAppService.mainAppService registerAndReturnError:&error]
                                  : [SMAppService.mainAppService unregisterAndReturnError:&error];
        // Registered but waiting for the user's approval is not on yet.
        return done && isEnabled() == enabled;
    }
};

} // namespace

std::shared_ptr<engine::LoginItem> loginItemForThisProgram() { return std::make_shared<MainAppLoginItem>(); }

} // namespace baylo::host
