#include "host/launcher.h"

#include "app/dock/dockchoice.h"

#include "app/cli/commandline.h"
#include "engine/services.h"
#include "host/logging.h"
#include "host/preferences.h"
#include "host/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <vector>

#ifdef __APPLE__
#include <climits>
#include <cstdlib>
#include <mach-o/dyld.h>
#endif

namespace baylo::host {

namespace {

// The program's own file, links resolved (a link in /usr/local/bin names the bundle's program).
QString programPath()
{
#ifdef __APPLE__
    char path[PATH_MAX];
    uint32_t size = sizeof path;
    if (_NSGetExecutablePath(path, &size) != 0)
        return {};
    char real[PATH_MAX];
    return ::realpath(path, real) ? QString::fromLocal8Bit(real) : QString::fromLocal8Bit(path);
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
}

} // namespace

void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Baylo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Baylo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BAYLO_VERSION));
}

int runCommandLine(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nameTheApplication();
    engine::Services::instance().setPreferences(std::make_shared<SettingsPreferences>());
    setChosenDock(chooseDock());
    const QString runtimeDir = privateRuntimeDir();
    WindowLink window(runtimeDir.isEmpty() ? QString() : runtimeDir + QStringLiteral("/baylo.sock"));
    cli::Options options;
    options.version = QCoreApplication::applicationVersion();
    options.operationLockFile = operationLockFile(runtimeDir);
    options.window = &window;
    return cli::exec(QCoreApplication::arguments().mid(1), options);
}

QStringList windowLibraryFolders(const QString& program)
{
    const QDir dir = QFileInfo(program).absoluteDir();
#ifdef __APPLE__
    // The bundle's Frameworks, then the build tree: beside a plain program, or around Baylo.app/Contents/MacOS.
    const QStringList relatives{QStringLiteral("../Frameworks"), QStringLiteral("."), QStringLiteral("../../..")};
#else
    // Beside the program (the build tree), then an installation's private library folder.
    const QStringList relatives{QStringLiteral("."), QStringLiteral("../" BAYLO_LIBRARY_FOLDER)};
#endif
    QStringList folders;
    for (const QString& relative : relatives)
        folders.append(QDir::cleanPath(dir.filePath(relative)));
    folders.removeDuplicates();
    return folders;
}

int launch(int argc, char** argv, const QString& libraryFile)
{
    // --dock is everyone's, the window's too: it becomes BAYLO_DOCK, which whatever runs next reads, and leaves the
    // rest of the line as if it had not been there.
    // argv's strings live as long as the program; the array is rebuilt without the option.
    static std::vector<char*> kept;
    kept.assign(argv, argv + 1);
    bool afterEnd = false; // after "--" every word is an argument
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        afterEnd = afterEnd || word == "--";
        if (!afterEnd && (word == "--dock" || word.startsWith("--dock="))) {
            const bool joined = word.startsWith("--dock=");
            if (!joined && i + 1 >= argc) {
                std::fprintf(stderr, "baylo: --dock needs a dock: mac, plank or dash-to-dock\n");
                return 2;
            }
            const QByteArray value = joined ? word.mid(7) : QByteArray(argv[++i]);
            if (!dockKindFromId(QString::fromLocal8Bit(value).toLower())) {
                std::fprintf(stderr, "baylo: --dock takes mac, plank or dash-to-dock, not \"%s\"\n", value.constData());
                return 2;
            }
            qputenv("BAYLO_DOCK", value.toLower());
            continue;
        }
        kept.push_back(argv[i]);
    }
    argc = int(kept.size());
    kept.push_back(nullptr);
    argv = kept.data();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (cli::isCommandLine(arguments))
        return runCommandLine(argc, argv);

    // Found by the program's own path, so that a library of the same name elsewhere never stands in.
    const QStringList folders = windowLibraryFolders(programPath());
    QString error;
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + libraryFile;
        if (!QFileInfo::exists(path))
            continue;
        // Never closed: Qt's objects and their code live in it until the program ends.
        void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            error = QString::fromLocal8Bit(::dlerror());
            break;
        }
        const auto entry = reinterpret_cast<WindowEntry>(::dlsym(library, BAYLO_WINDOW_ENTRY));
        if (!entry) {
            error = path + QStringLiteral(" has no ") + QStringLiteral(BAYLO_WINDOW_ENTRY);
            break;
        }
        return entry(argc, argv);
    }
    if (error.isEmpty())
        error = libraryFile + QStringLiteral(" is not in ") + folders.join(QStringLiteral(", "));
    qCCritical(lcHost).noquote() << QStringLiteral("the window cannot start: ") + error;
    qCCritical(lcHost, "the command line works without it (baylo help)");
    return 1;
}

} // namespace baylo::host
