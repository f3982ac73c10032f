// `defaults`: reads and changes preference domains, each one file under ~/Library/Preferences.

#include "docksim/numbers.h"
#include "docksim/oldstyle.h"
#include "docksim/paths.h"
#include "docksim/plistfile.h"
#include "docksim/prefs.h"
#include "docksim/tool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace docksim;
using Args = std::vector<std::string>;

// Runs one command on preference domains. Apart from the listing of domains, a command turns its
// domain name into a path with domainOf, then reads through readDomain or changes through
// changeDomain; these two choose between the preferences daemon and the file itself. A write first
// turns its arguments into an edit, so a malformed value is found before the domain is touched.
// Its errors travel as BadValue up to writeCmd, while other exceptions leave the command.
constexpr const char* usageText =
    "usage: defaults read DOMAIN [KEY]\n"
    "       defaults read-type DOMAIN KEY\n"
    "       defaults write DOMAIN KEY [-string|-int|-integer|-float|-bool|-boolean|-data] VALUE\n"
    "       defaults write DOMAIN KEY -array|-array-add VALUE...\n"
    "       defaults write DOMAIN KEY -dict|-dict-add KEY VALUE...\n"
    "       defaults write DOMAIN '{ KEY = VALUE; ... }'\n"
    "       defaults delete DOMAIN [KEY]\n"
    "       defaults export DOMAIN PATH|-\n"
    "       defaults import DOMAIN PATH|-\n"
    "       defaults domains";

int usage()
{
    return fail(usageText);
}

std::string pairMissing(const std::string& domain, const std::string& key)
{
    return "The domain/default pair of (" + domain + ", " + key + ") does not exist";
}

// Thrown for any bad argument of a write; main turns it into its message and exit code 1.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name as the user typed it, kept for messages, and the file it stands for.
struct DomainFile {
    std::string name;
    std::string path;
};

// Prints the reason itself when it returns nothing, so callers just return 1 without a message of
// their own.
std::optional<DomainFile> domainOf(const std::string& name)
{
    if (home().empty()) {
        fail("defaults: HOME is not set to an absolute path");
        return std::nullopt;
    }
    const std::optional<std::string> path = domainFile(name);
    if (!path) {
        fail("defaults: '" + name + "' is not a valid domain name");
        return std::nullopt;
    }
    return DomainFile{name, *path};
}

// The domain as it is now: nothing when it is absent or its file is damaged, as for the system's
// tools. The domains of ~/Library/Preferences come from the preferences daemon; a domain given by
// a path elsewhere is read from its file. Throws when neither can be reached.
std::optional<Dict> readDomain(const DomainFile& domain)
{
    if (cachedDomain(domain.path)) {
        PrefsClient client;
        return client.get(domain.path).dict;
    }
    Loaded loaded = loadPlist(domain.path);
    // Kept apart from absent and damaged: if it also returned nothing, changeDomain would take a
    // file it cannot read for an empty domain and write over it.
    if (loaded.status == Loaded::Status::Unreadable)
        throw std::runtime_error("could not read domain " + domain.name + ": " + loadFailure(domain.path, loaded));
    if (!loaded.ok() || !loaded.root.is<Dict>())
        return std::nullopt;
    return std::move(loaded.root.as<Dict>());
}

// Changes a domain in one step: `edit` gets it (nothing when absent) and returns whether to write
// what it leaves (nothing removes the domain). Two tools changing one domain at once never lose
// each other's change.
void changeDomain(const DomainFile& domain, const std::function<bool(std::optional<Dict>&)>& edit)
{
    if (cachedDomain(domain.path)) {
        PrefsClient client;
        (void)editDomain(client, domain.path, edit);
        return;
    }
    // Taken before the read and held until the function returns, so that reading, editing and
    // writing form one step for other tools that take the same lock.
    FolderLock lock(parentDir(domain.path));
    std::optional<Dict> dict = readDomain(domain);
    if (!edit(dict))
        return;
    if (!dict) {
        // A file that is already gone is the wanted result, so ENOENT is no failure.
        if (::unlink(domain.path.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("could not delete " + domain.path + ": " + std::strerror(errno));
        return;
    }
    const std::string failure = savePlist(domain.path, *dict, Format::Binary, 0600);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

// An array item or dictionary value on the command line: an XML fragment when it opens with a
// tag (<dict>…), old-style text when it opens like that ({, (, <, "), otherwise the text itself.
Value itemValue(const std::string& text)
{
    // The second character decides: <dict> is parsed as XML, while <0a1b> goes on to the old-style
    // parser as data. The cast is needed because isalpha is undefined for negative char values.
    if (text.size() > 1 && text[0] == '<' && std::isalpha(static_cast<unsigned char>(text[1]))) {
        Loaded parsed = parseXmlFragment(text);
        if (!parsed.ok())
            throw BadValue("defaults: could not parse '" + text + "': " + parsed.error);
        return std::move(parsed.root);
    }
    if (!text.empty() && std::string_view("{(<\"").find(text.front()) != std::string_view::npos) {
        OldStyleParse parsed = parseOldStyle(text);
        if (!parsed.value)
            throw BadValue("defaults: could not parse '" + text + "': " + parsed.error);
        return std::move(*parsed.value);
    }
    // No number is guessed from plain text, so the items of -array 1 2 are the strings "1" and
    // "2".
    return text;
}

Value scalarValue(const std::string& flag, const std::string& text)
{
    if (flag == "-string")
        return text;
    if (flag == "-int" || flag == "-integer") {
        if (const auto n = parseInteger(text))
            return *n;
        throw BadValue("defaults: " + flag + " needs a whole number, not '" + text + "'");
    }
    if (flag == "-float") {
        if (const auto x = parseReal(text))
            return *x;
        throw BadValue("defaults: -float needs a number, not '" + text + "'");
    }
    if (flag == "-bool" || flag == "-boolean") {
        if (const auto b = parseBool(text))
            return *b;
        throw BadValue("defaults: " + flag + " needs true, false, yes, no, 1 or 0, not '" + text + "'");
    }
    if (flag == "-data") {
        // Borrows the old-style parser by adding the brackets it expects: 0a1b becomes <0a1b>. The
        // type check then makes sure that data came out.
        OldStyleParse parsed = parseOldStyle("<" + text + ">");
        if (!parsed.value || !parsed.value->is<Data>())
            throw BadValue("defaults: -data needs hexadecimal digits, not '" + text + "'");
        return std::move(*parsed.value);
    }
    throw BadValue("defaults: unknown type flag " + flag);
}

// Only a lower-case letter after the dash makes a flag, so -5 can be written as a plain value. A
// text such as -left has to follow -string.
bool looksLikeFlag(const std::string& text)
{
    return text.size() > 1 && text[0] == '-' && text[1] >= 'a' && text[1] <= 'z';
}

// Works out the change of `write DOMAIN KEY …` as an edit of the domain's dictionary.
std::function<void(Dict&)> writeEdit(const std::string& domain, const std::string& key, const Args& rest)
{
    if (rest.empty())
        throw BadValue(std::string("defaults: a value is missing\n") + usageText);
    const std::string& first = rest[0];
    if (!looksLikeFlag(first)) {
        if (rest.size() != 1)
            throw BadValue("defaults: too many values; quote a value that holds blanks");
        // Without a flag only { and ( start a parsed value. Text that opens with < or a quote is
        // stored as typed here, whereas itemValue would parse it as an array item.
        Value value = (first.starts_with("{") || first.starts_with("(")) ? itemValue(first) : Value(first);
        // Captured by copy, because the edit runs after this function has returned and its locals
        // are gone.
        return [key, value](Dict& d) { set(d, key, value); };
    }
    const Args values(rest.begin() + 1, rest.end());
    if (first == "-array" || first == "-array-add") {
        Array items;
        for (const std::string& v : values)
            items.push_back(itemValue(v));
        const bool add = first == "-array-add";
        // Three cases: -array replaces whatever the key holds, -array-add on a missing key creates
        // the array, and -array-add on an existing array appends to it.
        return [domain, key, items, add](Dict& d) {
            Value* existing = find(d, key);
            if (!add || !existing) {
                set(d, key, items);
                return;
            }
            // The stored type is known only once the domain has been read, so this error is thrown
            // from inside changeDomain, before the edit is complete.
            if (!existing->is<Array>())
                throw BadValue("defaults: the value of (" + domain + ", " + key + ") is not an array");
            auto& array = existing->as<Array>();
            // Appends without looking for duplicates: adding b to (a, b) gives (a, b, b).
            array.insert(array.end(), items.begin(), items.end());
        };
    }
    if (first == "-dict" || first == "-dict-add") {
        // No values at all is an even count too, so -dict alone stores an empty dictionary, just
        // as -array alone stores an empty array.
        if (values.size() % 2 != 0)
            throw BadValue("defaults: " + first + " needs pairs of a key and a value");
        Dict entries;
        for (std::size_t i = 0; i < values.size(); i += 2)
            set(entries, values[i], itemValue(values[i + 1]));
        const bool add = first == "-dict-add";
        return [domain, key, entries, add](Dict& d) {
            Value* existing = find(d, key);
            if (!add || !existing) {
                set(d, key, entries);
                return;
            }
            if (!existing->is<Dict>())
                throw BadValue("defaults: the value of (" + domain + ", " + key + ") is not a dictionary");
            // Merges one level deep: adding b 3 to a dictionary with a and b keeps a and replaces
            // b. A nested dictionary is replaced as a whole, not merged.
            for (const auto& [k, v] : entries)
                set(existing->as<Dict>(), k, v);
        };
    }
    if (values.size() != 1)
        throw BadValue("defaults: " + first + " takes exactly one value");
    Value value = scalarValue(first, values[0]);
    return [key, value](Dict& d) { set(d, key, value); };
}

int readCmd(const Args& a, bool typeOnly)
{
    if (a.empty())
        return fail("defaults: name a domain to read");
    // read takes a domain with or without a key; read-type needs the key, as it reports the type
    // of a single value.
    if (a.size() > 2 || (typeOnly && a.size() != 2))
        return usage();
    const auto domain = domainOf(a[0]);
    if (!domain)
        return 1;
    const std::optional<Dict> dict = readDomain(*domain);
    if (!dict)
        return fail(a.size() == 2 ? pairMissing(a[0], a[1]) : "Domain " + a[0] + " does not exist");
    if (a.size() == 1) {
        std::cout << defaultsText(*dict) << '\n';
        return 0;
    }
    const Value* value = find(*dict, a[1]);
    if (!value)
        return fail(pairMissing(a[0], a[1]));
    if (typeOnly)
        std::cout << "Type is " << typeName(*value) << '\n';
    else
        std::cout << defaultsText(*value) << '\n';
    return 0;
}

int writeCmd(const Args& a)
{
    if (a.size() < 2)
        return usage();
    const auto domain = domainOf(a[0]);
    if (!domain)
        return 1;
    try {
        if (a.size() == 2) {
            // `write DOMAIN '{…}'` replaces the whole domain.
            Value whole = itemValue(a[1]);
            if (!whole.is<Dict>())
                return fail("defaults: '" + a[1] + "' is not a dictionary; give a key and a value");
            // The old content is ignored, so this also creates an absent domain. whole is copied
            // rather than moved, which keeps the edit repeatable.
            changeDomain(*domain, [&](std::optional<Dict>& d) {
                d = whole.as<Dict>();
                return true;
            });
            return 0;
        }
        const auto edit = writeEdit(a[0], a[1], Args(a.begin() + 2, a.end()));
        // A damaged domain is replaced, as by the system's tool.
        changeDomain(*domain, [&](std::optional<Dict>& d) {
            // Lets the first write to an absent domain create it.
            if (!d)
                d = Dict{};
            edit(*d);
            return true;
        });
        return 0;
    } catch (const BadValue& e) {
        // Catches errors in the arguments, including those thrown while the edit runs. A domain
        // that cannot be read or saved raises other exceptions, which pass through.
        return fail(e.what());
    }
}

int deleteCmd(const Args& a)
{
    if (a.empty() || a.size() > 2)
        return usage();
    const auto domain = domainOf(a[0]);
    if (!domain)
        return 1;
    // The edit can only return whether to write, so the message leaves it through this variable.
    // Returning false keeps the domain as it is.
    std::string problem;
    changeDomain(*domain, [&](std::optional<Dict>& d) {
        // Clears what an earlier call of this same edit may have left, so the message fits the
        // last state seen.
        problem.clear();
        if (!d) {
            problem = "Domain (" + a[0] + ") not found.\nDefaults have not been changed.";
            return false;
        }
        if (a.size() == 1) {
            // An empty optional removes the domain itself. Erasing its last key below is
            // different: that leaves a domain holding an empty dictionary.
            d.reset();
            return true;
        }
        if (!erase(*d, a[1])) {
            problem = pairMissing(a[0], a[1]);
            return false;
        }
        return true;
    });
    return problem.empty() ? 0 : fail(problem);
}

int exportCmd(const Args& a)
{
    if (a.size() != 2)
        return usage();
    const auto domain = domainOf(a[0]);
    if (!domain)
        return 1;
    const std::optional<Dict> dict = readDomain(*domain);
    if (!dict)
        return fail("Domain " + a[0] + " does not exist");
    // Standard output gets XML, which can be read or piped as text; a file gets the binary format.
    if (a[1] == "-") {
        std::cout << serialize(*dict, Format::Xml);
        return 0;
    }
    const std::string failure = writeAtomically(a[1], serialize(*dict, Format::Binary));
    if (!failure.empty())
        return fail("defaults: could not export " + a[0] + ": " + failure);
    return 0;
}

int importCmd(const Args& a)
{
    if (a.size() != 2)
        return usage();
    const auto domain = domainOf(a[0]);
    if (!domain)
        return 1;
    // Loaded and checked in full before the domain is touched, so a missing or damaged source
    // leaves it unchanged.
    Loaded source = loadPlist(a[1]);
    const std::string shown = a[1] == "-" ? "standard input" : a[1];
    if (!source.ok())
        return fail("defaults: could not import " + shown + ": " + loadFailure(shown, source));
    if (!source.root.is<Dict>())
        return fail("defaults: could not import " + shown + ": it does not hold a dictionary");
    const std::string folder = parentDir(domain->path);
    // changeDomain locks this folder, so it is made first, but only for a file under the
    // preferences folder that the daemon does not keep. The daemon makes folders itself when it
    // flushes, and elsewhere none is created.
    if (!cachedDomain(domain->path) && domain->path.starts_with(preferencesDir() + "/") && !makeDirs(folder))
        return fail("defaults: could not create " + folder + ": " + std::strerror(errno));
    changeDomain(*domain, [&](std::optional<Dict>& d) {
        d = source.root.as<Dict>();
        return true;
    });
    return 0;
}

int domainsCmd(const Args& a)
{
    if (!a.empty())
        return usage();
    std::vector<std::string> names;
    // Lists the files on disk without asking the daemon, so a new domain appears only after its
    // first flush. A folder that cannot be opened gives an empty line and exit code 0.
    if (DIR* dir = ::opendir(preferencesDir().c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // The suffix has 6 characters: com.apple.dock.plist is listed as com.apple.dock, while
            // hidden files and a bare .plist are skipped.
            if (name.size() > 6 && name[0] != '.' && name.ends_with(".plist"))
                names.push_back(name.substr(0, name.size() - 6));
        }
        ::closedir(dir);
    }
    // readdir promises no order, so sorting keeps the output the same from run to run.
    std::sort(names.begin(), names.end());
    std::string line;
    for (const std::string& n : names)
        line += (line.empty() ? "" : ", ") + n;
    std::cout << line << '\n';
    return 0;
}

int run(const Args& args)
{
    if (args.empty())
        return usage();
    const std::string& verb = args[0];
    // Without the verb, the commands find the domain in a[0] and the key or path in a[1].
    const Args rest(args.begin() + 1, args.end());
    if (verb == "read")
        return readCmd(rest, false);
    if (verb == "read-type")
        return readCmd(rest, true);
    if (verb == "write")
        return writeCmd(rest);
    if (verb == "delete")
        return deleteCmd(rest);
    if (verb == "export")
        return exportCmd(rest);
    if (verb == "import")
        return importCmd(rest);
    if (verb == "domains")
        return domainsCmd(rest);
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    return docksim::runTool("defaults", argc, argv, run);
}
