// `plutil`: prints a property-list file readably (-p) or checks it (-lint).

#include "docksim/plistfile.h"
#include "docksim/readable.h"
#include "docksim/tool.h"

#include <iostream>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

std::string shownName(const std::string& path)
{
    return path == "-" ? "<stdin>" : path;
}

int print(const std::string& path)
{
    const Loaded loaded = loadPlist(path);
    if (loaded.status == Loaded::Status::Missing || loaded.status == Loaded::Status::Unreadable)
        return fail(shownName(path) + ": file does not exist or is not readable or is not a regular file (" +
                    loaded.error + ")");
    if (!loaded.ok())
        return fail(shownName(path) + ": Property List error: " + loaded.error);
    std::cout << plutilText(loaded.root) << '\n';
    return 0;
}

int lint(const Args& paths)
{
    int code = 0;
    for (const std::string& path : paths) {
        const Loaded loaded = loadPlist(path);
        if (loaded.ok()) {
            std::cout << shownName(path) << ": OK\n";
        } else {
            std::cout.flush();
            std::cerr << loadFailure(shownName(path), loaded) << '\n';
            code = 1;
        }
    }
    return code;
}

int run(const Args& args)
{
    if (args.size() == 2 && args[0] == "-p")
        return print(args[1]);
    if (args.size() >= 2 && args[0] == "-lint")
        return lint(Args(args.begin() + 1, args.end()));
    return fail("usage: plutil -p FILE\n       plutil -lint FILE...\n"
                "(this stand-in has only -p and -lint)");
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("plutil", argc, argv, run);
}
