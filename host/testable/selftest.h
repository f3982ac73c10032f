#pragma once

#include <QList>
#include <QUrl>

namespace baylo {

// Compiles every given QML document on a fresh engine and prints each failure to standard error.
// Returns how many failed.
[[nodiscard]] int loadQmlDocuments(const QList<QUrl>& documents);

} // namespace baylo
