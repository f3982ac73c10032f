#include "app/screens/looks/typefaces.h"

#include "app/screens/logging.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QResource>

namespace baylo {

namespace {

// Registers every embedded file whose name starts with `filePrefix`; the family, or the system's
// `fallback` face when it is not there (built without the embedded files: SF and Menlo on macOS).
QString registerFamily(const QString& family, const QString& filePrefix, QFontDatabase::SystemFont fallback)
{
    QDirIterator it(QStringLiteral(":/Baylo/fonts"), {filePrefix + QLatin1Char('*')}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        // The resource is stored uncompressed: the font database keeps a view of it, not a copy.
        const QResource resource(file);
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))
                : resource.uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) < 0)
            qCWarning(lcScreens).noquote() << QStringLiteral("Baylo could not register the font ") + file;
    }
    return QFontDatabase::hasFamily(family) ? family : QFontDatabase::systemFont(fallback).family();
}

} // namespace

const QString& sansFamily()
{
    static const QString family =
        registerFamily(QStringLiteral("Inter"), QStringLiteral("Inter-"), QFontDatabase::GeneralFont);
    return family;
}

const QString& monoFamily()
{
    static const QString family =
        registerFamily(QStringLiteral("JetBrains Mono"), QStringLiteral("JetBrainsMono-"), QFontDatabase::FixedFont);
    return family;
}

} // namespace baylo
