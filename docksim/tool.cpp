/*
 * Gives the command-line tools a shared frame for their main and shared error texts. runTool
 * answers the two build queries itself, passes other arguments to the tool's body and turns its
 * exceptions into exit code 1.
 */
#include "docksim/tool.h"

#include "docksim/buildid.h"

#include <exception>
#include <iostream>

namespace docksim {

int runTool(const char* name, int argc, char** argv, int (*body)(const std::vector<std::string>& args))
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The query counts only as the sole argument; next to others it reaches the body like any
    // argument.
    if (args.size() == 1 && args[0] == "--docksim-build-id") {
        std::cout << DOCKSIM_BUILD_ID << '\n';
        return 0;
    }
    if (args.size() == 1 && args[0] == "--docksim-version") {
        std::cout << DOCKSIM_VERSION << '\n';
        return 0;
    }
    try {
        const int code = body(args);
        // Output is pushed out while exceptions are still caught here.
        std::cout.flush();
        return code;
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << '\n';
    } catch (...) {
        std::cerr << name << ": unexpected failure\n";
    }
    return 1;
}

int fail(const std::string& message)
{
    std::cerr << message << '\n';
    return 1;
}

std::string loadFailure(const std::string& path, const Loaded& loaded)
{
    switch (loaded.status) {
    case Loaded::Status::Missing:
        return path + ": file does not exist";
    case Loaded::Status::Unreadable:
        return path + ": cannot be read (" + loaded.error + ")";
    case Loaded::Status::Invalid:
        return path + ": " + loaded.error;
    case Loaded::Status::Ok:
        break;
    }
    // Reached for Ok, where there is no failure to tell and the text is empty.
    return {};
}

} // namespace docksim
