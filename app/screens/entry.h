#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUrl>

namespace baylo {

// The app library's entry, run by the host once its window and platform services are set up:
// prepares the window through the window-management service and starts the UI with the root App.
// Returns when the UI has been started.
QCoro::Task<> appMain();

// The root document of the UI.
[[nodiscard]] QUrl appRootUrl();

// Every QML document of the app library, as qrc URLs (what `baylo --self-test` loads).
[[nodiscard]] QList<QUrl> appQmlDocuments();

} // namespace baylo
