#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace baylo {

inline constexpr int kStatusItemAttempts = 6;
inline constexpr std::chrono::milliseconds kStatusItemRetryDelay{350};

// Asks the host to show the status item ("ensureVisible"), then hides the window, since the user
// now has a way to open it. Each failure is printed and retried after 350 ms, six attempts in all;
// after the last the window is left as it is. Never fails outwards.
QCoro::Task<> ensureStatusItemVisible();

// A Baylo killed while a command line had the Dock stopped leaves it stopped: lets it run again, and logs
// a line when it did.
QCoro::Task<> resumeStoppedDock();

} // namespace baylo
