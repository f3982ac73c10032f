#include "app/screens/entry.h"
#include "host/selftest.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Baylo"));
    QApplication::setOrganizationName(QStringLiteral("Baylo"));

    if (QApplication::arguments().contains(QStringLiteral("--self-test"))) {
        const QList<QUrl> documents = baylo::appQmlDocuments();
        if (documents.isEmpty()) {
            std::fprintf(stderr, "self-test: the app library has no QML documents\n");
            return 1;
        }
        const int failed = baylo::loadQmlDocuments(documents);
        std::printf("self-test: %lld documents, %d failed\n", static_cast<long long>(documents.size()), failed);
        return failed == 0 ? 0 : 1;
    }
    return 0;
}
