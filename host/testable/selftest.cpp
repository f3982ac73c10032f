/*
 * Compiles QML documents one after another on a shared engine and sorts each into failed,
 * unfinished or ready, so a document that fails does not keep the later ones from being tried.
 */
#include "host/testable/selftest.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <cstdio>

namespace baylo {

int loadQmlDocuments(const QList<QUrl>& documents)
{
    QQmlEngine engine;
    int failed = 0;
    for (const QUrl& url : documents) {
        // Documents are compiled, not instantiated: creating the root would start the app's state.
        QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
        // Only a message: a document still loading is neither an error nor ready, so the second
        // branch below counts it.
        if (component.isLoading())
            std::fprintf(stderr, "self-test: %s is still loading\n", qPrintable(url.toString()));
        if (component.isError()) {
            ++failed;
            std::fprintf(stderr, "self-test: %s failed:\n", qPrintable(url.toString()));
            for (const QQmlError& e : component.errors())
                std::fprintf(stderr, "  %s\n", qPrintable(e.toString()));
        } else if (!component.isReady()) {
            ++failed;
        } else {
            std::printf("self-test: %s ok\n", qPrintable(url.toString()));
        }
    }
    return failed;
}

} // namespace baylo
