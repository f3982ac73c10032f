// `plutil`: prints a property-list file readably (-p), checks it (-lint) or converts it between the binary
// and the XML form (-convert xml1|binary1 [-o PATH|-] FILE…: in place, or to PATH, or to standard output).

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
    // Missing and unreadable files share one message about the file itself. The status left after
    // this test is Invalid, where bytes were read but did not parse, and it gets the parser's
    // error.
    if (loaded.status == Loaded::Status::Missing || loaded.status == Loaded::Status::Unreadable)
        return fail(shownName(path) + ": file does not exist or is not readable or is not a regular file (" +
                    loaded.error + ")");
    if (!loaded.ok())
        return fail(shownName(path) + ": Property List error: " + loaded.error);
    std::cout << plutilText(loaded.root) << '\n';
    return 0;
}

// Keeps going after a bad file so that each path gets its line. One failure makes the exit code 1,
// and later good files do not reset it.
int lint(const Args& paths)
{
    int code = 0;
    for (const std::string& path : paths) {
        const Loaded loaded = loadPlist(path);
        if (loaded.ok()) {
            std::cout << shownName(path) << ": OK\n";
        } else {
            // Standard output is buffered and standard error is not. Without the flush, a failure
            // could appear before the OK lines of earlier files when both go to the same place.
            std::cout.flush();
            std::cerr << loadFailure(shownName(path), loaded) << '\n';
            code = 1;
        }
    }
    return code;
}

// Relies on run() having checked that args[1] exists; args[0] is "-convert" itself.
int convert(const Args& args)
{
    const std::string& form = args[1];
    if (form != "xml1" && form != "binary1")
        return fail("Unknown format specifier: " + form);
    const Format format = form == "xml1" ? Format::Xml : Format::Binary;
    std::string out;
    Args files;
    // -o may stand before or after the files, and the last one wins: "xml1 a.plist -o b.plist"
    // gives files = {a.plist} and out = b.plist. A final -o with nothing after it is taken as a
    // file name.
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else
            files.push_back(args[i]);
    }
    if (files.empty())
        return fail("No files specified.");
    if (!out.empty() && files.size() > 1)
        return fail("-o is only allowed with a single file");
    int code = 0;
    for (const std::string& path : files) {
        // The file is fully parsed in memory before anything is written, so converting in place
        // never reads from what it is replacing.
        const Loaded loaded = loadPlist(path);
        if (!loaded.ok()) {
            std::cerr << loadFailure(shownName(path), loaded) << '\n';
            code = 1;
            continue;
        }
        const std::string bytes = serialize(loaded.root, format);
        if (out == "-") {
            // No newline is added, because the bytes may be a binary property list.
            std::cout << bytes;
            continue;
        }
        const std::string failure = writeAtomically(out.empty() ? path : out, bytes);
        if (!failure.empty()) {
            std::cerr << shownName(path) << ": " << failure << '\n';
            code = 1;
        }
    }
    return code;
}

int run(const Args& args)
{
    // "-convert xml1" without files passes this test and is turned down inside convert(), which
    // has a clearer message than the usage text.
    if (args.size() >= 2 && args[0] == "-convert")
        return convert(args);
    if (args.size() == 2 && args[0] == "-p")
        return print(args[1]);
    if (args.size() >= 2 && args[0] == "-lint")
        return lint(Args(args.begin() + 1, args.end()));
    return fail("usage: plutil -p FILE\n       plutil -lint FILE...\n"
                "       plutil -convert xml1|binary1 [-o PATH|-] FILE...\n"
                "(this stand-in has only -p, -lint and -convert)");
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("plutil", argc, argv, run);
}
