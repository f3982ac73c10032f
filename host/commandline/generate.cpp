// Writes the command line's manual page and shell completions, made from its command table, into a folder:
//   baylo_commandline_files FOLDER VERSION
// The build runs it; the install copies what it wrote.

#include "app/cli/commanddocs.h"

#include <QDir>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

bool write(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "baylo_commandline_files: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: baylo_commandline_files FOLDER VERSION\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString version = QString::fromLocal8Bit(argv[2]);
    using namespace baylo::cli;
    const bool written = write(folder.filePath(QStringLiteral("baylo.1")), manualPage(version)) &&
                         write(folder.filePath(QStringLiteral("baylo.bash")), bashCompletion()) &&
                         write(folder.filePath(QStringLiteral("_baylo")), zshCompletion()) &&
                         write(folder.filePath(QStringLiteral("baylo.fish")), fishCompletion());
    return written ? 0 : 1;
}
