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
        return t;
    }();
    return faces;
}

} // namespace baylo
