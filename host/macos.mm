#include "host/application.h"

#import <AppKit/AppKit.h>

namespace baylo::host {

void useAccessoryActivationPolicy() { [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory]; }

void activateIgnoringOtherApps() { [NSApp activateIgnoringOtherApps:YES]; }

} // namespace baylo::host
