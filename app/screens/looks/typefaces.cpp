#include "app/screens/looks/typefaces.h"

#include "app/runner/debugprint.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace baylo {

const Typefaces& typefaces()
{
    static const Typefaces faces = [] {
        Typefaces t{QStringLiteral("Inter"), QStringLiteral("JetBrains Mono")};
        QDirIterator it(QStringLiteral(":/Baylo/fonts"), QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFontDatabase::addApplicationFont(file) < 0)
                debugPrint(QStringLiteral("Baylo could not register the font ") + file);
        }
        // Built without the embedded files: the system's own faces (SF and Menlo on macOS) stand in.
        if (!QFontDatabase::hasFamily(t.sans))
            t.sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (!QFontDatabase::hasFamily(t.mono))
            t.mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        return t;
    }();
    return faces;
}

} // namespace baylo
