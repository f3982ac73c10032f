// `PlistBuddy -c COMMAND FILE`: prints or deletes entries of a property-list file.

#include "docksim/plistfile.h"
#include "docksim/readable.h"
#include "docksim/tool.h"

#include <iostream>
#include <optional>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

constexpr const char* usageText = "usage: PlistBuddy [-c \"COMMAND\"]... FILE\n"
                                  "commands here: Print [:ENTRY], Delete :ENTRY";

// ":a:b:0" → {"a", "b", "0"}; a leading colon is optional.
std::vector<std::string> entryPath(const std::string& entry)
{
    // Empty parts are dropped, so ::a means the same as :a, and both an empty entry and a lone
    // colon give an empty path, which stands for the root.
    std::vector<std::string> parts;
    std::size_t pos = entry.starts_with(":") ? 1 : 0;
    while (pos <= entry.size()) {
        const std::size_t colon = entry.find(':', pos);
        const std::string part =
            entry.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        if (!part.empty())
            parts.push_back(part);
        if (colon == std::string::npos)
            break;
        pos = colon + 1;
    }
    return parts;
}

// Accepts digits alone, so -1 and names are no index. At most nine digits keep std::stoul from
// overflowing, and the index has to lie below size.
std::optional<std::size_t> indexOf(const std::string& part, std::size_t size)
{
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 9)
        return std::nullopt;
    const std::size_t i = std::stoul(part);
    if (i >= size)
        return std::nullopt;
    return i;
}

// The value at the path, or null.
Value* walk(Value& root, const std::vector<std::string>& path, std::size_t count)
{
    // Follows the first count parts, by key in a dictionary and by index in an array; a scalar
    // with parts still to go gives null. Print passes the full length, Delete one less to reach
    // the parent. The pointer leads into root, so it holds until that container changes.
    Value* at = &root;
    for (std::size_t i = 0; i < count && at; ++i) {
        if (at->is<Dict>()) {
            at = find(at->as<Dict>(), path[i]);
        } else if (at->is<Array>()) {
            const auto index = indexOf(path[i], at->as<Array>().size());
            at = index ? &at->as<Array>()[*index] : nullptr;
        } else {
            at = nullptr;
        }
    }
    return at;
}

std::string doesNotExist(const std::string& verb, const std::string& entry)
{
    return verb + ": Entry, \"" + entry + "\", Does Not Exist";
}

// Runs one command; true when it changed the property list.
bool execute(const std::string& command, Value& root, int& code)
{
    // The verb ends at the first blank and the rest is the entry, so keys may contain blanks;
    // those in front of the entry are dropped, those at its end are kept.
    const std::size_t blank = command.find(' ');
    const std::string verb = command.substr(0, blank);
    std::string entry = blank == std::string::npos ? "" : command.substr(blank + 1);
    while (!entry.empty() && entry.front() == ' ')
        entry.erase(entry.begin());
    const std::vector<std::string> path = entryPath(entry);

    if (verb == "Print") {
        const Value* value = walk(root, path, path.size());
        if (!value) {
            code = fail(doesNotExist(verb, entry));
            return false;
        }
        std::cout << buddyText(*value) << '\n';
        return false;
    }
    if (verb == "Delete") {
        // An empty path has no parent, so the root cannot be deleted and is reported as missing.
        Value* parent = path.empty() ? nullptr : walk(root, path, path.size() - 1);
        bool removed = false;
        if (parent && parent->is<Dict>()) {
            removed = erase(parent->as<Dict>(), path.back());
        } else if (parent && parent->is<Array>()) {
            auto& array = parent->as<Array>();
            if (const auto index = indexOf(path.back(), array.size())) {
                // Later items move down by one, so running Delete :a:0 twice removes the first two
                // items.
                array.erase(array.begin() + static_cast<std::ptrdiff_t>(*index));
                removed = true;
            }
        }
        if (!removed)
            code = fail(doesNotExist(verb, entry));
        return removed;
    }
    // A failure sets code and a success leaves it alone, so one failed command shows in the exit
    // status even when later ones succeed.
    code =
        fail("PlistBuddy: unsupported command \"" + command + "\" (this stand-in has only Print and Delete)");
    return false;
}

int run(const Args& args)
{
    std::vector<std::string> commands;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-c" && i + 1 < args.size())
            commands.push_back(args[++i]);
        else if (file.empty() && !args[i].starts_with("-"))
            file = args[i];
        else
            return fail(usageText);
    }
    if (file.empty())
        return fail(usageText);
    if (commands.empty())
        return fail("PlistBuddy: interactive mode is not available here; give a command with -c");

    // Held until run() returns, so another holder of this folder's lock cannot change the file
    // between the load and the save.
    FolderLock lock(parentDir(file));
    Loaded loaded = loadPlist(file);
    if (loaded.status == Loaded::Status::Missing) {
        std::cout << "File Doesn't Exist, Will Create: " << file << '\n';
        // A missing file is treated as an empty dictionary, so the commands have a root to work
        // on.
        loaded.root = Dict{};
        loaded.format = Format::Xml;
    } else if (!loaded.ok()) {
        return fail("Error Reading File: " + file + " (" + loadFailure(file, loaded) + ")");
    }

    int code = 0;
    bool changed = false;
    for (const std::string& command : commands)
        changed = execute(command, loaded.root, code) || changed;
    // Saved after all commands have run, in the format the file was read in. Deletions that worked
    // are written even if another command failed.
    if (changed) {
        const std::string failure = savePlist(file, loaded.root, loaded.format);
        if (!failure.empty())
            return fail("PlistBuddy: " + failure);
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("PlistBuddy", argc, argv, run);
}
