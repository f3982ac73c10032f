// The stand-in tools against real files in a temporary HOME: outputs, exit codes, messages, and
// that nothing is lost or half-written.

#include "tests/docksim/docksimtest.h"
#include "tests/support/docksimhome.h"
#include "tests/support/temphome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using baylo::test::bash;
using baylo::test::BashRun;
using baylo::test::TempHome;
using docksim::test::eventually;
using docksim::test::restartPrefs;
using docksim::test::ScopedEnv;

namespace {

// Most checks here read the files the tools leave: the preferences daemon writes each change at
// once unless a test says otherwise.
const ScopedEnv immediateFlush("DOCKSIM_PREFS_FLUSH_MS", "0");

// The path is relative to HOME, so the tests can use it both through home.file() in C++ and after
// "~/" in a shell command.
const QString dockFile = QStringLiteral("Library/Preferences/com.apple.dock.plist");

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one look the same to the caller. The tests that compare bytes before and after a refused
// command therefore first write a domain, which makes the expected content non-empty.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces a file's content directly, past the preferences daemon, which goes on answering from
// the copy it holds. A test that wants `defaults` to see these bytes has to end the daemon with
// restartPrefs() as well. ASSERT_TRUE needs a function that returns void, and a failure leaves
// only this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    // A fresh HOME need not have Library/Preferences yet, and QFile does not create missing
    // directories when it opens a file for writing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A Dock domain with one tile in each section: two apps (one a spacer), one stack, one recent app.
void writeThreeSections()
{
    // The parts are joined with &&, so one exit code covers all the writes. Other tests count on
    // this layout: four tile-type keys in all (2 + 1 + 1), Safari at index 0 of persistent-apps
    // and the spacer at index 1.
    const char* setup =
        "defaults write com.apple.dock persistent-apps -array "
        "'{\"tile-type\"=\"file-tile\";\"tile-data\"={\"file-label\"=Safari;\"bundle-identifier\"=\"com."
        "apple.Safari\";};}' "
        "'{\"tile-type\"=\"spacer-tile\";}' && "
        "defaults write com.apple.dock persistent-others -array '{\"tile-type\"=\"directory-tile\";}' && "
        "defaults write com.apple.dock recent-apps -array '{\"tile-type\"=\"file-tile\";}' && "
        "defaults write com.apple.dock tilesize -int 36";
    ASSERT_EQ(bash(setup).exitCode, 0);
}

// A binary property list built by hand, for shapes no writer makes: object 0 is the root, a
// dictionary {"a": object 2}; object 1 is the key; from object 2 on, each object is an array of the
// given object numbers.
QByteArray binaryPlist(const std::vector<std::vector<quint32>>& arrays)
{
    // The root dictionary and its key come on top of the arrays. For {{3, 3}, {}} that makes four
    // objects: root, key, the array 2 that holds object 3 twice, and the empty array 3.
    const quint64 count = arrays.size() + 2;
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    // Appends a number as four bytes, highest first. Object references, the offset table and long
    // array counts all go through it, which is why the trailer below gives 4 for both sizes. If
    // the width changes here, the trailer and the 0x12 marker must change with it.
    const auto ref = [&](quint32 r) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((r >> shift) & 0xff));
    };
    // Each object's offset is noted just before its first byte is written, and in the order of the
    // object numbers, because a reader finds object n through entry n of the table.
    offsets.push_back(quint32(out.size()));
    // A dictionary with one entry: the low half of the marker is the count, then come the key's
    // reference and the value's.
    out.append(char(0xD1));
    ref(1);
    ref(2);
    offsets.push_back(quint32(out.size()));
    // The literal is split because a hex escape takes every hex digit that follows, so "\x51a"
    // would be read as one number and not as the marker followed by the letter. The length of 2 is
    // passed so that exactly the marker and the letter are appended.
    out.append("\x51"
               "a",
               2); // the one-letter key "a"
    for (const auto& items : arrays) {
        offsets.push_back(quint32(out.size()));
        // The low four bits of an array's marker hold counts up to 14. The value 15 says that the
        // count follows as an integer object of its own, here marked 0x12 for one of four bytes.
        if (items.size() < 15) {
            out.append(char(0xA0 | items.size()));
        } else {
            out.append(char(0xAF));
            out.append(char(0x12));
            ref(quint32(items.size()));
        }
        for (const quint32 item : items)
            ref(item);
    }
    // The offset table starts where the objects end. For {{3, 3}, {}} the objects lie at 8, 17, 19
    // and 28, so the table starts at 29, takes 4 * 4 bytes, and the whole file is 29 + 16 + 32 =
    // 77 bytes long.
    const quint64 table = quint64(out.size());
    for (const quint32 offset : offsets)
        ref(offset);
    // The trailer is 32 bytes counted from the end of the file: these six zeros, the two sizes,
    // and then three numbers of eight bytes each. A reader finds everything else from it, so its
    // length must not change.
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset size
    out.append(char(4)); // reference size
    // The number of objects, the number of the root object, which is 0, and the offset of the
    // table, each with the highest byte first.
    for (const quint64 v : {count, quint64(0), table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    return out;
}

} // namespace

// The helper answers with a description of the problem, empty when there is none, so the
// description doubles as the failure message.
TEST(DocksimInstall, InstalledToolsCarryThisTreesBuildId)
{
    const QString problem = baylo::test::docksimInstallProblem();
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

TEST(Defaults, EachTypeReadsBackAsTheDockToolsPrintIt)
{
    TempHome home;
    struct Case {
        const char* args;
        const char* printed;
        const char* type;
    };
    // The first field is pasted into a shell command, so its quotes are for bash. Floats print in
    // their shortest form, so 1.0 comes back as 1, and only read-type tells it from an integer. A
    // value without a type option is a string here, and with -string a leading brace is plain
    // text. Hex data is printed in lower case.
    const Case cases[] = {
        {"-bool true", "1", "boolean"},
        {"-bool false", "0", "boolean"},
        {"-boolean YES", "1", "boolean"},
        {"-bool no", "0", "boolean"},
        {"-int 48", "48", "integer"},
        {"-integer -3", "-3", "integer"},
        {"-float 0.2", "0.2", "float"},
        {"-float 1", "1", "float"},
        {"-float 1.0", "1", "float"},
        {"-float 0.15", "0.15", "float"},
        {"-float 0.0", "0", "float"},
        {"-float 3.0", "3", "float"},
        {"-string left", "left", "string"},
        {"-string 'two words'", "two words", "string"},
        {"genie", "genie", "string"},
        {"-string '{not a dict'", "{not a dict", "string"},
        {"-data 0fA1", "{length = 2, bytes = 0x0fa1}", "data"},
    };
    // All cases write the same key, each replacing the value and the type of the one before. The
    // file therefore ends with the last case, the data value, and the plutil check after the loop
    // expects exactly that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const BashRun w = bash(QStringLiteral("defaults write com.apple.dock k ") + c.args);
        ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
        const BashRun r = bash("defaults read com.apple.dock k");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, QString(c.printed) + "\n");
        EXPECT_EQ(bash("defaults read-type com.apple.dock k").out, QStringLiteral("Type is %1\n").arg(c.type));
    }
    // The file is a property list the other tools read.
    EXPECT_EQ(bash("plutil -p ~/" + dockFile).out, "{\n  \"k\" => {length = 2, bytes = 0x0fa1}\n}\n");
}

// Pins the exact layout of `defaults read`, spaces included, because text in this form is matched
// as it stands by whoever reads it with grep or a parser.
TEST(Defaults, CollectionsPrintInOldStyleWithQuotedKeys)
{
    TempHome home;
    // The options -dict and -array-add parse their values as old-style text, so '(1, "x y")' is
    // stored as an array of two elements and not as a string.
    ASSERT_EQ(bash("defaults write com.apple.dock d -dict b-key '(1, \"x y\")' a plain && "
                   "defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'")
                  .exitCode,
              0);
    // Keys come out sorted, so a is printed before b-key although it was given after it. The
    // hyphen is what puts the quotes around b-key, as the space does for "x y".
    EXPECT_EQ(bash("defaults read com.apple.dock d").out, "{\n"
                                                          "    a = plain;\n"
                                                          "    \"b-key\" =     (\n"
                                                          "        1,\n"
                                                          "        \"x y\"\n"
                                                          "    );\n"
                                                          "}\n");
    EXPECT_EQ(bash("defaults read com.apple.dock persistent-apps").out, "(\n"
                                                                        "        {\n"
                                                                        "        \"tile-type\" = \"spacer-tile\";\n"
                                                                        "    }\n"
                                                                        ")\n");
    // The whole domain, keys sorted, nested one level deeper.
    EXPECT_TRUE(bash("defaults read com.apple.dock").out.startsWith("{\n    d =     {\n        a = plain;\n"));
    // A -dict-add merges into the dictionary.
    ASSERT_EQ(bash("defaults write com.apple.dock d -dict-add c 3").exitCode, 0);
    // A grep for ' = ' matches one line per key here: a, b-key, whose line ends in the opening
    // parenthesis, and the added c. The array elements have no equals sign, so a count of 3 means
    // that both old keys survived the merge.
    EXPECT_EQ(bash("defaults read com.apple.dock d | grep -c ' = '").out.trimmed(), "3");
}

// Each refused write has to do three things: exit with 1, say something on standard error, and
// leave the file byte for byte as it was.
TEST(Defaults, BadWritesFailWithAMessageAndLeaveTheFileAsItWas)
{
    TempHome home;
    ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 48 && "
                   "defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'")
                  .exitCode,
              0);
    // Taken after two successful writes, so there is real content to lose. As the daemon writes
    // each change at once here, a change that was wrongly accepted would show in the file straight
    // away.
    const QByteArray before = bytesOf(home.file(dockFile));
    // These cover numbers that do not parse in full or are not finite, unknown words and options,
    // missing and surplus arguments, unfinished old-style text, an append to a value that is no
    // array, and a dictionary key without a value. The last entry has no type option, so its
    // opening brace is parsed and the missing end is an error, whereas -string would take the same
    // text as it is.
    const char* bad[] = {
        "tilesize -int abc",
        "tilesize -int 48.5",
        "tilesize -float nan",
        "tilesize -float 1,5",
        "autohide -bool maybe",
        "tilesize -colour red",
        "tilesize -int",
        "tilesize -int 1 2",
        "persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";'",
        "persistent-apps -array-add '{\"tile-type\"=;}'",
        "persistent-apps -array-add '(a, b'",
        "persistent-apps -array-add '\"unterminated'",
        "persistent-apps -array-add '<0g>'",
        "tilesize -array-add x",
        "d -dict k",
        "tilesize",
        "tilesize '{a = b'",
    };
    for (const char* args : bad) {
        SCOPED_TRACE(args);
        const BashRun r = bash(QStringLiteral("defaults write com.apple.dock ") + args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        // Compared inside the loop, so that a change is reported under the very command that made
        // it.
        EXPECT_EQ(bytesOf(home.file(dockFile)), before);
    }
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "48\n");
}

TEST(Defaults, MissingKeysAndDomainsFailWithTheToolsMessages)
{
    TempHome home;
    struct Case {
        const char* command;
        const char* message;
    };
    // None of these commands creates the domain, so it is still absent for each one that follows.
    // Without a domain, a delete of one key gives the same message as a delete of the whole
    // domain.
    const Case noDomain[] = {
        {"defaults read com.apple.dock", "Domain com.apple.dock does not exist"},
        {"defaults read com.apple.dock tilesize",
         "The domain/default pair of (com.apple.dock, tilesize) does not exist"},
        {"defaults delete com.apple.dock", "Domain (com.apple.dock) not found.\nDefaults have not been changed."},
        {"defaults delete com.apple.dock tilesize",
         "Domain (com.apple.dock) not found.\nDefaults have not been changed."},
        {"defaults export com.apple.dock ~/out.plist", "Domain com.apple.dock does not exist"},
    };
    for (const Case& c : noDomain) {
        SCOPED_TRACE(c.command);
        const BashRun r = bash(c.command);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, QString(c.message) + "\n");
    }
    // The export has to notice the missing domain before it creates its output file.
    EXPECT_FALSE(QFile::exists(home.file("out.plist")));

    // From here on the domain exists but lacks the keys asked for. The delete that reported a
    // missing domain above must now report the missing key instead.
    ASSERT_EQ(bash("defaults write com.apple.dock autohide -bool true").exitCode, 0);
    const Case noKey[] = {
        {"defaults read com.apple.dock tilesize",
         "The domain/default pair of (com.apple.dock, tilesize) does not exist"},
        {"defaults delete com.apple.dock tilesize",
         "The domain/default pair of (com.apple.dock, tilesize) does not exist"},
        {"defaults read com.apple.dock static-only 2>&1 >/dev/null",
         "The domain/default pair of (com.apple.dock, static-only) does not exist"},
    };
    for (const Case& c : noKey) {
        SCOPED_TRACE(c.command);
        const BashRun r = bash(c.command);
        EXPECT_EQ(r.exitCode, 1);
        // The last command redirects with 2>&1 >/dev/null, which sends the message to standard
        // output and drops the normal output. Joining both streams lets one comparison serve all
        // three cases.
        EXPECT_EQ(r.out + r.err, QString(c.message) + "\n");
    }
    EXPECT_EQ(bash("defaults read com.apple.dock autohide").out, "1\n");
}

TEST(Defaults, DeleteRemovesAKeyOrTheWholeDomain)
{
    TempHome home;
    ASSERT_EQ(bash("defaults write com.apple.dock a -int 1 && defaults write com.apple.dock b -int 2").exitCode, 0);
    EXPECT_EQ(bash("defaults delete com.apple.dock a").exitCode, 0);
    EXPECT_EQ(bash("defaults read com.apple.dock a").exitCode, 1);
    EXPECT_EQ(bash("defaults read com.apple.dock b").out, "2\n");
    EXPECT_EQ(bash("defaults delete com.apple.dock").exitCode, 0);
    // Deleting the domain removes its file; an empty property list is not left behind.
    EXPECT_FALSE(QFile::exists(home.file(dockFile)));
    EXPECT_EQ(bash("defaults read com.apple.dock b").exitCode, 1);
    // Other domains are files of their own.
    ASSERT_EQ(bash("defaults write com.example.other x -string y").exitCode, 0);
    EXPECT_TRUE(QFile::exists(home.file("Library/Preferences/com.example.other.plist")));
    EXPECT_EQ(bash("defaults read com.example.other x").out, "y\n");
    // The domain name becomes part of a file name, so one that climbs out of the preferences
    // directory must not be readable.
    EXPECT_EQ(bash("defaults read ../escape x").exitCode, 1);
}

TEST(Defaults, ExportDeleteImportBringsTheDomainBack)
{
    TempHome home;
    writeThreeSections();
    ASSERT_EQ(bash("defaults write com.apple.dock autohide-delay -float 0.15 && "
                   "defaults write com.apple.dock magnification -bool true && "
                   "defaults write com.apple.dock orientation -string left")
                  .exitCode,
              0);
    // The comparison is made on the printed text and not on the file's bytes, since what has to
    // survive the round trip is the values, not the way they are stored.
    const QString before = bash("defaults read com.apple.dock").out;
    ASSERT_EQ(bash("defaults export com.apple.dock ~/saved.plist").exitCode, 0);
    ASSERT_EQ(bash("defaults delete com.apple.dock").exitCode, 0);
    // Makes sure that the domain is really gone; otherwise the comparison after the import could
    // pass on values that had never been deleted.
    ASSERT_EQ(bash("defaults read com.apple.dock").exitCode, 1);
    ASSERT_EQ(bash("defaults import com.apple.dock ~/saved.plist").exitCode, 0);
    EXPECT_EQ(bash("defaults read com.apple.dock").out, before);
    // A printed value does not name its type: true and the integer 1 both print as 1. That the
    // type travelled too has to be asked for separately.
    EXPECT_EQ(bash("defaults read-type com.apple.dock autohide-delay").out, "Type is float\n");

    // Through standard output and input, as XML.
    const BashRun xml = bash("defaults export com.apple.dock -");
    EXPECT_TRUE(xml.out.startsWith("<?xml")) << xml.out.left(80).toStdString();
    // The exit code of a plain pipe is that of its last command, so it is the comparison below
    // that shows the export delivered its text whole.
    ASSERT_EQ(bash("defaults export com.apple.dock - | defaults import com.example.copy -").exitCode, 0);
    EXPECT_EQ(bash("defaults read com.example.copy").out, before);

    // Import replaces the domain: keys that the file lacks are gone.
    ASSERT_EQ(
        bash("defaults write com.apple.dock extra -int 1 && defaults import com.apple.dock ~/saved.plist").exitCode, 0);
    EXPECT_EQ(bash("defaults read com.apple.dock extra").exitCode, 1);
}

TEST(Defaults, ImportOfBadInputFailsAndKeepsTheDomain)
{
    TempHome home;
    ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 40").exitCode, 0);
    const QByteArray before = bytesOf(home.file(dockFile));
    writeBytes(home.file("garbage.plist"), "this is not a property list");
    writeBytes(home.file("empty.plist"), "");
    // This one is a well-formed property list, but a domain has to be a dictionary, so an array at
    // the root is refused like text that does not parse.
    writeBytes(home.file("array.plist"),
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    // Besides the three files written above, the list has a file that does not exist, a directory,
    // and an empty standard input. The tilde is left unquoted in the command so that bash expands
    // it.
    const char* sources[] = {"~/missing.plist", "~/garbage.plist", "~/empty.plist", "~/array.plist", "~",
                             "- </dev/null"};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const BashRun r = bash(QStringLiteral("defaults import com.apple.dock ") + source);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith("defaults: could not import")) << r.err.toStdString();
        EXPECT_EQ(bytesOf(home.file(dockFile)), before);
    }
}

// Dates come in through an import only; they read back, travel through an export, and one that is not a
// number is refused by both tools alike instead of ending the tool.
TEST(Defaults, DatesImportAndTravelAndADamagedOneIsRefused)
{
    TempHome home;
    writeBytes(home.file("dated.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>when</key>"
                                         "<date>2020-01-01T00:00:00Z</date><key>tilesize</key><integer>40</integer>"
                                         "</dict></plist>");
    const BashRun imported = bash("defaults import com.apple.dock ~/dated.plist");
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(bash("defaults read com.apple.dock when").out, "2020-01-01 00:00:00 +0000\n");
    // The domain is deleted between export and import, so the date read below can only have come
    // from the exported file.
    ASSERT_EQ(bash("defaults export com.apple.dock ~/again.plist && defaults delete com.apple.dock && "
                   "defaults import com.apple.dock ~/again.plist")
                  .exitCode,
              0);
    EXPECT_EQ(bash("defaults read com.apple.dock when").out, "2020-01-01 00:00:00 +0000\n");
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "40\n");

    // {"when": <date NaN>} in the binary form, written out by hand.
    QByteArray nan("bplist00", 8);
    // After the eight bytes of the header, the dictionary lies at offset 8, its one-letter key at
    // 11 (0x0b), and the date at 13 (0x0d): the marker 0x33 and an eight-byte floating-point
    // number that is not a number. The last three bytes are the offset table, 08 0b 0d.
    nan += QByteArray::fromHex("d10102"
                               "5177"
                               "337ff8000000000000"
                               "080b0d");
    // The trailer: six zeros, one byte each for offsets and references, three objects, root object
    // 0, and the offset table at 0x16. That is 22 = 13 + 9, the end of the date. Adding or
    // removing a byte above means changing both the table and this number.
    nan += QByteArray(6, '\0') + QByteArray::fromHex("0101") + QByteArray::fromHex("0000000000000003") +
           QByteArray::fromHex("0000000000000000") + QByteArray::fromHex("0000000000000016");
    writeBytes(home.file("nan.plist"), nan);
    const QByteArray before = bytesOf(home.file(dockFile));
    const BashRun lint = bash("plutil -lint ~/nan.plist");
    EXPECT_EQ(lint.exitCode, 1) << lint.out.toStdString();
    const BashRun refused = bash("defaults import com.apple.dock ~/nan.plist");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("defaults: could not import")) << refused.err.toStdString();
    EXPECT_EQ(bytesOf(home.file(dockFile)), before);
}

TEST(Defaults, ConcurrentWritersLoseNoChange)
{
    TempHome home;
    // Each background process sets a key of its own. A tool that read the domain, changed it and
    // wrote it back without regard to the others would drop some of them. The wait lets all 24
    // finish first, and as each integer prints on one line, the count of ' = ' is the number of
    // keys that were kept.
    const BashRun r = bash("for i in $(seq 1 24); do defaults write com.apple.dock key$i -int $i & done; wait; "
                           "defaults read com.apple.dock | grep -c ' = '");
    EXPECT_EQ(r.out.trimmed(), "24");
    // No temporary file is left beside the domain.
    EXPECT_EQ(QDir(home.file("Library/Preferences")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"com.apple.dock.plist"});
}

TEST(Plutil, PrintsOneTileTypeLinePerTileOfEverySection)
{
    TempHome home;
    writeThreeSections();
    const QString path = home.file(dockFile);
    // The count of tile-type lines stands for the count of tiles: two apps, one stack and one
    // recent app give 4. It holds only while each key is printed on a line of its own.
    EXPECT_EQ(bash("plutil -p " + path + " | grep -c tile-type").out, "4\n");
    EXPECT_EQ(bash("defaults read com.apple.dock persistent-apps | grep -c tile-type").out, "2\n");
    const BashRun p = bash("plutil -p " + path);
    EXPECT_EQ(p.exitCode, 0);
    // The elements are numbered and the keys sorted: bundle-identifier is printed first although
    // writeThreeSections() gives file-label before it.
    EXPECT_TRUE(p.out.contains("  \"persistent-apps\" => [\n    0 => {\n      \"tile-data\" => {\n"
                               "        \"bundle-identifier\" => \"com.apple.Safari\"\n"))
        << p.out.toStdString();
    EXPECT_TRUE(p.out.contains("  \"tilesize\" => 36\n"));
    EXPECT_TRUE(p.out.endsWith("}\n"));
}

TEST(Plutil, MissingOrInvalidFilesFail)
{
    TempHome home;
    writeBytes(home.file("bad.plist"), "<plist><dict><key>a</key>");
    for (const char* file : {"~/none.plist", "~/bad.plist", "~"}) {
        SCOPED_TRACE(file);
        const BashRun r = bash(QStringLiteral("plutil -p ") + file);
        EXPECT_EQ(r.exitCode, 1);
        // Nothing may reach standard output on failure, or a script that reads the pipe would take
        // a partial listing for a whole one.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.isEmpty());
    }
    // With no match, grep -c prints 0 and also exits with 1, so the echo after || runs too. Two
    // lines of 0 are therefore the right answer to a missing file.
    EXPECT_EQ(bash("plutil -p ~/none.plist 2>/dev/null | grep -c tile-type || echo 0").out, "0\n0\n");
    EXPECT_EQ(bash("plutil -convert xml1 ~/bad.plist").exitCode, 1);
}

// What `defaults export` writes to a file is binary; the XML form comes back through -convert, to standard
// output or to a file, and the two forms hold the same values.
TEST(Plutil, ConvertsBetweenTheBinaryAndTheXmlForm)
{
    TempHome home;
    writeBytes(home.file("a.plist"), "<plist><dict><key>tilesize</key><integer>48</integer><key>label</key>"
                                     "<string>A &amp; B</string></dict></plist>");
    // Without -o the file is converted in place, and its first eight bytes then show the binary
    // form.
    BashRun r = bash("plutil -convert binary1 ~/a.plist && head -c 8 ~/a.plist");
    EXPECT_EQ(r.out, "bplist00") << r.err.toStdString();
    r = bash("plutil -convert xml1 -o - ~/a.plist");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("<?xml")) << r.out.toStdString();
    // The ampersand was unescaped when the XML was read and has to be escaped again when it is
    // written, or the result would not be XML.
    EXPECT_TRUE(r.out.contains("<string>A &amp; B</string>")) << r.out.toStdString();
    // The output of head has no line break, so the listing of the second file follows it directly:
    // the start of the text tells about the source, the rest about the result.
    r = bash("plutil -convert xml1 -o ~/b.plist ~/a.plist && head -c 8 ~/a.plist && plutil -p ~/b.plist");
    EXPECT_TRUE(r.out.startsWith("bplist00")) << "-o leaves the source as it was";
    EXPECT_TRUE(r.out.contains("\"tilesize\" => 48")) << r.out.toStdString();
    // A format other than the two tested above is refused.
    EXPECT_EQ(bash("plutil -convert json ~/a.plist").exitCode, 1);
    // One -o cannot take the results of two source files, so the command fails as a whole.
    EXPECT_EQ(bash("plutil -convert xml1 -o - ~/a.plist ~/b.plist").exitCode, 1);
}

TEST(PlistBuddy, DeletesAndPrintsPresentKeysAndReportsMissingOnes)
{
    TempHome home;
    writeThreeSections();
    ASSERT_EQ(bash("defaults write com.apple.dock static-only -bool true").exitCode, 0);
    // The leading space lets the path be appended straight after the quoted -c command.
    const QString file = " ~/" + dockFile;

    // A boolean prints as true here, while `defaults read` prints the same value as 1.
    EXPECT_EQ(bash("/usr/libexec/PlistBuddy -c \"Print :static-only\"" + file).out, "true\n");
    EXPECT_EQ(bash("/usr/libexec/PlistBuddy -c \"Print :persistent-apps:0:tile-data:file-label\"" + file).out,
              "Safari\n");
    const BashRun del = bash("/usr/libexec/PlistBuddy -c \"Delete :static-only\"" + file);
    EXPECT_EQ(del.exitCode, 0);
    EXPECT_EQ(del.out + del.err, "");
    // The file changed behind the preferences daemon's back: `defaults` sees it only after a restart.
    EXPECT_EQ(bash("defaults read com.apple.dock static-only").out, "1\n");
    // With a flush delay of 0 the daemon has no unwritten change at this point, so ending it does
    // not put the deleted key back into the file.
    ASSERT_TRUE(restartPrefs());
    EXPECT_EQ(bash("defaults read com.apple.dock static-only").exitCode, 1);
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "36\n");

    const QByteArray before = bytesOf(home.file(dockFile));
    const BashRun again = bash("/usr/libexec/PlistBuddy -c \"Delete :static-only\"" + file);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "Delete: Entry, \":static-only\", Does Not Exist\n");
    const BashRun print = bash("/usr/libexec/PlistBuddy -c \"Print :nothing\"" + file);
    EXPECT_EQ(print.exitCode, 1);
    EXPECT_EQ(print.err, "Print: Entry, \":nothing\", Does Not Exist\n");
    const BashRun other = bash("/usr/libexec/PlistBuddy -c \"Set :tilesize 20\"" + file);
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_TRUE(other.err.contains("unsupported")) << other.err.toStdString();
    EXPECT_EQ(bytesOf(home.file(dockFile)), before);

    // A tile of an array can go too.
    EXPECT_EQ(bash("/usr/libexec/PlistBuddy -c \"Delete :persistent-apps:1\"" + file).exitCode, 0);
    // Index 1 was the spacer. The restart makes `defaults` count the tiles in the edited file,
    // where Safari's is the only one left.
    ASSERT_TRUE(restartPrefs());
    EXPECT_EQ(bash("defaults read com.apple.dock persistent-apps | grep -c tile-type").out, "1\n");

    // A missing file is not created by a delete that finds nothing.
    const BashRun none = bash("/usr/libexec/PlistBuddy -c \"Delete :static-only\" ~/none.plist 2>/dev/null; true");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_FALSE(QFile::exists(home.file("none.plist")));
}

// Every tool gets every damaged file. Commands that only read, and those that would change or
// remove something inside it, must fail in an orderly way and leave the bytes alone; only a write
// may put a new domain in its place.
TEST(CorruptFiles, NoToolCrashesAndOnlyAWriteReplacesThem)
{
    TempHome home;
    QByteArray validBinary;
    {
        ASSERT_EQ(bash("defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'")
                      .exitCode,
                  0);
        validBinary = bytesOf(home.file(dockFile));
        // The damaged variants below are cut from this sample at its middle and its last eight
        // bytes, which gives the intended damage only if it is in the binary form.
        ASSERT_TRUE(validBinary.startsWith("bplist00"));
    }
    // Deep enough that a parser or printer calling itself once per level could run out of stack.
    const int levels = 100000;
    const QByteArray deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>" +
                               QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
                               "</dict></plist>";
    std::vector<std::vector<quint32>> chain(levels);
    // The entry at index i is object i + 2, so i + 3 is the array after it. The last entry stays
    // empty and ends the chain.
    for (quint32 i = 0; i + 1 < levels; ++i)
        chain[i] = {i + 3};
    // Forty levels of arrays holding the next one twice: 2^40 values once copied out.
    std::vector<std::vector<quint32>> shared(41);
    // The same numbering, with the next array named twice at each of 40 levels. The file is small,
    // but a reader that copies out each reference would need 2^40 values. Entry 40 stays empty.
    for (quint32 i = 0; i < 40; ++i)
        shared[i] = {i + 3, i + 3};
    // Object 2 holds object 3, and object 3 holds object 2 again, so following the references
    // never ends.
    std::vector<std::vector<quint32>> loop = {{3}, {2}};
    // The same builder with a harmless shape gives a file the tools read.
    ASSERT_TRUE(restartPrefs());
    writeBytes(home.file(dockFile), binaryPlist({{3, 3}, {}}));
    // Object 3 is referred to twice and prints as two empty arrays. Sharing is thus allowed in
    // itself, and the refusals below come from the size or the loop, not from a fault of the
    // builder.
    ASSERT_EQ(bash("defaults read com.apple.dock a").out, "(\n        (\n    ),\n        (\n    )\n)\n");
    // The bytes follow from a formula and not from a random source (the first two are 13 and 151),
    // so a failure comes back on the next run.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // The damage ranges from no bytes at all to files that are correct byte by byte but have an
    // impossible shape. In the one with a damaged trailer the last eight bytes, the place of the
    // offset table, point far beyond the end of the file.
    const std::pair<const char*, QByteArray> contents[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello, world\n")},
        {"noise", noise},
        {"binary magic then noise", QByteArray("bplist00") + noise},
        {"truncated binary", validBinary.left(validBinary.size() / 2)},
        {"binary with a damaged trailer", validBinary.left(validBinary.size() - 8) + QByteArray(8, '\xff')},
        {"truncated XML", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><stri")},
        {"XML with a string root",
         QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>")},
        {"deeply nested XML", deepXml},
        {"deeply nested binary", binaryPlist(chain)},
        {"binary sharing one array 2^40 times", binaryPlist(shared)},
        {"binary that loops", binaryPlist(loop)},
    };
    // A damaged domain reads as absent, as with the system's tools; only a write replaces it.
    const char* failing[] = {
        "defaults read com.apple.dock",
        "defaults read com.apple.dock persistent-apps",
        "defaults delete com.apple.dock tilesize",
        "defaults export com.apple.dock ~/out.plist",
        "defaults import com.example.other ~/Library/Preferences/com.apple.dock.plist",
        "plutil -p ~/Library/Preferences/com.apple.dock.plist",
        "plutil -lint ~/Library/Preferences/com.apple.dock.plist",
        "/usr/libexec/PlistBuddy -c \"Delete :static-only\" ~/Library/Preferences/com.apple.dock.plist",
        "/usr/libexec/PlistBuddy -c \"Print :static-only\" ~/Library/Preferences/com.apple.dock.plist",
    };
    // Each write is paired with the one key the domain must have afterwards.
    const std::pair<const char*, const char*> replacing[] = {
        {"defaults write com.apple.dock tilesize -int 40", "tilesize"},
        {"defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'",
         "persistent-apps"},
    };
    for (const auto& [name, bytes] : contents) {
        // Each damaged file is read afresh by a new daemon.
        ASSERT_TRUE(restartPrefs());
        // The file is written only once the old daemon has gone. The next `defaults` starts a new
        // one, which then meets the damaged bytes and has no earlier copy to answer from.
        writeBytes(home.file(dockFile), bytes);
        for (const char* command : failing) {
            SCOPED_TRACE(std::string(name) + ": " + command);
            const BashRun r = bash(command);
            // 1 is a handled failure; a crash would show as -1 or 128 + signal.
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            EXPECT_FALSE(r.err.trimmed().isEmpty());
            // Checked after every command, since they all run against the same file: if one
            // changed it, the rest would no longer be tested on the damage.
            EXPECT_EQ(bytesOf(home.file(dockFile)), bytes);
        }
        EXPECT_EQ(bash("defaults read com.apple.dock").err, "Domain com.apple.dock does not exist\n");
        EXPECT_FALSE(QFile::exists(home.file("out.plist")));
        // The refused import must not leave an empty domain behind under the other name.
        EXPECT_FALSE(QFile::exists(home.file("Library/Preferences/com.example.other.plist")));
        for (const auto& [command, key] : replacing) {
            SCOPED_TRACE(std::string(name) + ": " + command);
            // The write before this one has replaced the file, and the daemon now holds a sound
            // domain. Both have to be reset so that each command meets the damage itself.
            ASSERT_TRUE(restartPrefs());
            writeBytes(home.file(dockFile), bytes);
            const BashRun r = bash(command);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            // Keys of the root are indented by exactly two spaces in this listing and deeper ones
            // by more, so the pattern counts only the root's keys. A count of 1 means that nothing
            // of the damaged content was carried over.
            EXPECT_EQ(bash("plutil -p ~/" + dockFile + " | grep -c '^  \"'").out.trimmed(), "1");
            EXPECT_TRUE(bash("plutil -p ~/" + dockFile).out.contains(QStringLiteral("\"%1\" =>").arg(key)));
        }
    }
    // Deeply nested old-style text on the command line is refused, not a crash.
    const BashRun nested = bash("defaults write com.example.x k -array-add \"$(printf '(%.0s' $(seq 1 20000))\"");
    // The printf repeats its format once per number from seq and prints none of the numbers, which
    // gives 20000 opening parentheses.
    EXPECT_EQ(nested.exitCode, 1);
}

TEST(Plutil, LintRefusesWhatTheSystemParserRefusesInItsWords)
{
    TempHome home;
    // The head is exactly three lines long. The line numbers in the expected messages count from
    // the start of the file, so a line added here would shift them all.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n";
    struct Case {
        const char* name;
        QByteArray body; // from line 4 on
        const char* message;
    };
    const Case cases[] = {
        {"a key without a value",
         "<dict>\n\t<key>tilesize</key>\n\t<integer>48</integer>\n\t<key>orientation</key>\n</dict>\n</plist>\n",
         "Value missing for key inside <dict> at line 8"},
        {"an unknown tag", "<dict>\n\t<key>a</key>\n\t<strin>x</strin>\n</dict>\n</plist>\n",
         "Encountered unknown tag strin on line 6"},
        {"unbalanced tags", "<array>\n\t<string>x</string>\n</dict>\n</plist>\n",
         "Close tag on line 6 does not match open tag array"},
        {"a wrong root", "<docks/>\n</plist>\n", "Encountered unknown tag docks on line 4"},
        {"two roots", "<dict/>\n<array/>\n</plist>\n",
         "Encountered unexpected element at line 5 (plist can only include one object)"},
        {"an empty plist", "</plist>\n", "Encountered empty plist tag"},
        {"a value where a key belongs", "<dict>\n\t<string>x</string>\n</dict>\n</plist>\n",
         "Found non-key inside <dict> at line 5"},
        {"a cut-off file", "<dict>\n\t<key>a</key>\n", "Encountered unexpected EOF"},
        {"a bad integer", "<dict>\n\t<key>a</key>\n\t<integer>4x</integer>\n</dict>\n</plist>\n",
         "Unknown character 'x' (0x78) in <integer> on line 6"},
    };
    const QString path = home.file("bad.plist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, head + c.body);
        const BashRun lint = bash("plutil -lint " + path);
        EXPECT_EQ(lint.exitCode, 1);
        // The message goes to standard error with the path in front, compared in full, while the
        // OK of a good file further down is expected on standard output.
        EXPECT_EQ(lint.err, path + ": " + c.message + "\n");
        // The same parser is the gate of every tool that reads the file.
        const BashRun import = bash("defaults import com.apple.dock " + path);
        EXPECT_EQ(import.exitCode, 1);
        // Only part of the text is compared, because `defaults` puts the parser's message inside
        // one of its own.
        EXPECT_TRUE(import.err.contains(c.message)) << import.err.toStdString();
    }
    writeBytes(path,
               head + "<dict>\n\t<key>a</key>\n\t<real>0.5</real>\n\t<key>b</key>\n\t<true/>\n</dict>\n</plist>\n");
    const BashRun ok = bash("plutil -lint " + path);
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, path + ": OK\n");
}

TEST(Defaults, ReadQuotesNumbersIndentsNestingAndEscapesLikeTheSystemTool)
{
    TempHome home;
    // The 32 bytes are the values 0 to 31, so the printed form shows which ones were left out: the
    // first 16 and the last 8 are printed, with dots for those between. The two bytes under the
    // key short are printed whole.
    QByteArray book;
    for (int i = 0; i < 32; ++i)
        book.append(char(i));
    writeBytes(
        home.file("in.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>autohide-time-modifier</key><real>0.5</real>\n"
        "<key>persistent-apps</key><array><dict>\n"
        "  <key>GUID</key><integer>7</integer>\n"
        "  <key>tile-data</key><dict>\n"
        "    <key>book</key><data>" +
            book.toBase64() +
            "</data>\n"
            "    <key>file-label</key><string>\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 \xCE\xA9\xF0\x9F\x98\x80</string>\n"
            "    <key>preferreditemsize</key><integer>-1</integer>\n"
            "  </dict>\n"
            "  <key>tile-type</key><string>file-tile</string>\n"
            "</dict></array>\n"
            "<key>short</key><data>D6E=</data>\n"
            "<key>tilesize</key><integer>48</integer>\n"
            "</dict>\n</plist>\n");
    ASSERT_EQ(bash("defaults import com.apple.dock ~/in.plist").exitCode, 0);
    // Inside a collection 0.5 and -1 are quoted, while 7 and 48 are not. Characters beyond ASCII
    // become \U and four hex digits for each UTF-16 unit, so the emoji takes two escapes, Ud83d
    // and Ude00. The differing indents are part of the form and are compared as well.
    EXPECT_EQ(bash("defaults read com.apple.dock").out,
              "{\n"
              "    \"autohide-time-modifier\" = \"0.5\";\n"
              "    \"persistent-apps\" =     (\n"
              "                {\n"
              "            GUID = 7;\n"
              "            \"tile-data\" =             {\n"
              "                book = {length = 32, bytes = 0x00010203 04050607 08090a0b 0c0d0e0f ... 18191a1b "
              "1c1d1e1f };\n"
              "                \"file-label\" = \"\\U6d4f\\U89c8\\U5668 \\U03a9\\Ud83d\\Ude00\";\n"
              "                preferreditemsize = \"-1\";\n"
              "            };\n"
              "            \"tile-type\" = \"file-tile\";\n"
              "        }\n"
              "    );\n"
              "    short = {length = 2, bytes = 0x0fa1};\n"
              "    tilesize = 48;\n"
              "}\n");
    // A value of its own prints bare; the escapes read back as the same text.
    EXPECT_EQ(bash("defaults read com.apple.dock autohide-time-modifier").out, "0.5\n");
    // The two escapes of the emoji have to be joined into one character again. The listing below
    // prints plain UTF-8, so it would show if they were stored as two halves or as literal text.
    ASSERT_EQ(bash("defaults write com.example.copy d -array '\"\\U6d4f\\U89c8 \\Ud83d\\Ude00\"'").exitCode, 0);
    EXPECT_EQ(bash("plutil -p ~/Library/Preferences/com.example.copy.plist").out,
              "{\n  \"d\" => [\n    0 => \"\xE6\xB5\x8F\xE8\xA7\x88 \xF0\x9F\x98\x80\"\n  ]\n}\n");
}

TEST(Defaults, ArrayValuesTakeXmlFragmentsWithTheirTypes)
{
    TempHome home;
    // One command mixes an XML fragment with old-style text, so the form has to be recognised for
    // each value on its own.
    ASSERT_EQ(bash("defaults write com.apple.dock persistent-apps -array "
                   "'<dict><key>tile-type</key><string>spacer-tile</string></dict>' "
                   "'{\"tile-type\"=\"small-spacer-tile\";}'")
                  .exitCode,
              0);
    const BashRun add = bash("defaults write com.apple.dock persistent-apps -array-add "
                             "'<dict><key>tile-data</key><dict><key>n</key><integer>3</integer>"
                             "<key>r</key><real>0.5</real><key>b</key><true/></dict>"
                             "<key>tile-type</key><string>file-tile</string></dict>'");
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    const QString printed = bash("plutil -p ~/" + dockFile).out;
    // The two tiles of the first write and the added one: -array-add must keep what is there,
    // where -array replaces it.
    EXPECT_EQ(printed.count("\"tile-type\""), 3);
    EXPECT_TRUE(printed.contains("\"tile-type\" => \"spacer-tile\"")) << printed.toStdString();
    // The number is printed without quotes, and true below as a word, so the types named by the
    // XML tags were kept and the values did not turn into strings.
    EXPECT_TRUE(printed.contains("\"n\" => 3\n"));
    EXPECT_TRUE(printed.contains("\"r\" => 0.5\n"));
    EXPECT_TRUE(printed.contains("\"b\" => true\n"));

    // A fragment with a key but no value fails with the parser's own message, and the three tiles
    // stay as they are.
    const QByteArray before = bytesOf(home.file(dockFile));
    const BashRun bad = bash("defaults write com.apple.dock persistent-apps -array-add '<dict><key>a</key></dict>'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("Value missing for key inside <dict>")) << bad.err.toStdString();
    EXPECT_EQ(bytesOf(home.file(dockFile)), before);
}

TEST(PrefsCache, ChangesReachTheFileWhenTheDaemonWritesThem)
{
    TempHome home;
    const QString file = home.file(dockFile);
    {
        // A delay of one minute is far longer than this block takes, so the file can appear within
        // it only because the daemon is ended, not because the time has run out.
        const ScopedEnv late("DOCKSIM_PREFS_FLUSH_MS", "60000");
        ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 40").exitCode, 0);
        // The tool has returned with success, yet nothing is on disk. The read and the export
        // below must answer from the daemon's copy.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "40\n");
        EXPECT_TRUE(bash("defaults export com.apple.dock -").out.contains("<key>tilesize</key>"));
        // A daemon that is told to end writes what it holds.
        ASSERT_TRUE(restartPrefs());
        EXPECT_EQ(bash("plutil -p " + file).out, "{\n  \"tilesize\" => 40\n}\n");
    }
    {
        const ScopedEnv standard("DOCKSIM_PREFS_FLUSH_MS", "");
        // The daemon of the block before was started under the long delay. Ending it here, with
        // the new setting in place, lets the next write start one under that setting.
        ASSERT_TRUE(restartPrefs());
        ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 41").exitCode, 0);
        // The change may reach the file after the tool has returned, so the file is polled, for up
        // to the five seconds that eventually() allows.
        EXPECT_TRUE(eventually([&] { return bash("plutil -p " + file).out.contains("=> 41"); }));
    }
    // With 0 each change is on disk when the tool returns, a deleted domain too.
    ASSERT_TRUE(restartPrefs());
    ASSERT_EQ(bash("defaults write com.apple.dock tilesize -int 42").exitCode, 0);
    EXPECT_TRUE(bash("plutil -p " + file).out.contains("=> 42"));
    ASSERT_EQ(bash("defaults delete com.apple.dock").exitCode, 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(PrefsCache, AFileChangedBehindItsBackIsNotSeenAndIsOverwritten)
{
    TempHome home;
    const QString file = home.file(dockFile);
    ASSERT_EQ(
        bash("defaults write com.apple.dock tilesize -int 40 && defaults write com.apple.dock autohide -bool true")
            .exitCode,
        0);
    // The rest of the test depends on a daemon that already holds both keys; without one, each
    // `defaults` below would start a new daemon and read the file.
    EXPECT_EQ(bash("pgrep -x cfprefsd").exitCode, 0);

    ASSERT_EQ(bash("/usr/libexec/PlistBuddy -c \"Delete :tilesize\" " + file).exitCode, 0);
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "40\n");
    // Even with no file at all the domain lives on in the daemon, for reads and exports alike.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "40\n");
    EXPECT_TRUE(bash("defaults export com.apple.dock -").out.contains("<key>tilesize</key>"));
    // The next change of the domain writes the daemon's copy over whatever the file held.
    ASSERT_EQ(bash("defaults write com.apple.dock magnification -bool true").exitCode, 0);
    // The file had lost tilesize and was then removed, so finding both old keys in it shows that
    // the whole domain was written and not just the new key.
    const QString printed = bash("plutil -p " + file).out;
    EXPECT_TRUE(printed.contains("\"tilesize\" => 40") && printed.contains("\"autohide\" => true"))
        << printed.toStdString();

    // A new daemon, which `defaults` starts when none runs, reads the file afresh.
    writeBytes(file, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>tilesize</key>"
                     "<integer>20</integer></dict></plist>");
    // The file now says 20, but the running daemon still answers with its own value.
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "40\n");
    // Every earlier change was already on disk, so the daemon has nothing left to write when it
    // ends, and the 20 is still there for the new one to read.
    ASSERT_TRUE(restartPrefs());
    EXPECT_EQ(bash("defaults read com.apple.dock tilesize").out, "20\n");
    // The key was only in the old daemon's copy. A new one starts from the file alone and merges
    // nothing.
    EXPECT_EQ(bash("defaults read com.apple.dock autohide").exitCode, 1);
    EXPECT_EQ(bash("pgrep -x cfprefsd").exitCode, 0);
}
