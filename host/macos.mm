#include "host/application.h"
#include "host/hostservices.h"
#include "host/loginitem.h"

#include <QWindow>

#import <AppKit/AppKit.h>
#import <ServiceManagement/ServiceManagement.h>

namespace baylo::host {

void useAccessoryActivationPolicy()
{
    if (windowsAreAppKits())
        [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
}

void activateIgnoringOtherApps()
{
    if (!windowsAreAppKits())
        return;
#if __MAC_OS_X_VERSION_MIN_REQUIRED >= 140000
    [NSApp activate];
#else
#if defined(__MAC_14_0) && __MAC_OS_X_VERSION_MAX_ALLOWED >= __MAC_14_0
    if (@available(macOS 14.0, *)) {
        [NSApp activate];
        return;
    }
#endif
    [NSApp activateIgnoringOtherApps:YES];
#endif
}

void showOnActiveSpace(QWindow* window)
{
    if (!window || !windowsAreAppKits())
        return;
    // winId() makes the native window, and Qt sets its collection behaviour from the window's flags
    // as it does; on macOS the id is the window's content view.
    NSView* view = reinterpret_cast<NSView*>(window->winId());
    NSWindow* native = [view window];
    if (!native)
        return;
    // Opened over a full-screen app, the window joins that Space instead of switching away from it.
    // AppKit takes at most one flag of each group (primary or auxiliary; all Spaces or the active one),
    // and Qt sets primary or auxiliary afresh whenever the window's flags change.
    NSWindowCollectionBehavior behavior = native.collectionBehavior;
    behavior &= ~(NSWindowCollectionBehaviorFullScreenPrimary | NSWindowCollectionBehaviorCanJoinAllSpaces);
    behavior |= NSWindowCollectionBehaviorMoveToActiveSpace | NSWindowCollectionBehaviorFullScreenAuxiliary;
    native.collectionBehavior = behavior;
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

namespace {

class FinderIcons : public engine::FileIcons {
public:
    QByteArray iconFor(const QString& path, int pixels) override
    {
        @autoreleasepool {
            NSImage* icon = [[NSWorkspace sharedWorkspace] iconForFile:path.toNSString()];
            if (!icon)
                return {};
            NSRect rect = NSMakeRect(0, 0, pixels, pixels);
            CGImageRef image = [icon CGImageForProposedRect:&rect context:nil hints:nil];
            if (!image)
                return {};
            NSBitmapImageRep* bitmap = [[NSBitmapImageRep alloc] initWithCGImage:image];
            NSData* png = [bitmap representationUsingType:NSBitmapImageFileTypePNG properties:@{}];
            const QByteArray data = QByteArray::fromNSData(png);
#if !__has_feature(objc_arc)
            [bitmap release];
#endif
            return data;
        }
    }
};

} // namespace

std::shared_ptr<engine::FileIcons> finderIcons() { return std::make_shared<FinderIcons>(); }

} // namespace baylo::host
