// Ten thousand seeded mutations of a real index, read the way start-up and the next save read it: no
// crash and no hang, each index that cannot be read is kept aside byte for byte, none is overwritten.
// Run it under scripts/test --sanitize to have AddressSanitizer and UBSan watch the reader.

#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/dock/tweaks.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetlibrary.h"
#include "tests/faults/faultseed.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace baylo;
using baylo::test::await;
using baylo::test::readAll;
using baylo::test::writeAll;

namespace {

QByteArray realIndex()
{
    QList<Preset> presets;
    for (int i = 0; i < 5; ++i) {
        Tweaks t = Tweaks::object();
        t["mode"] = i % 2 ? "minimal" : "normal";
        t["showHidden"] = true;
        t["autohideOn"] = i % 2 == 0;
        t["ahSpeed"] = 0.5 + i;
        t["effect"] = "scale";
        t["pos"] = "left";
        t["size"] = 36 + i;
        t["magSize"] = 128;
        t["ahDelay"] = 0.25;
        t["_settingsUpdated"] = true;
        presets.append(Preset(QString::number(1700000000000 + i), QStringLiteral("Preset \"%1\" ✨").arg(i),
                              QStringLiteral("2024-05-0%1T09:00:00.000").arg(i + 1), 10 + i, t));
    }
    return encodeIndex(presets);
}

// One random edit of the kinds a damaged or hand-edited file shows.
QByteArray mutate(QByteArray bytes, std::mt19937& random)
{
    static const QByteArray kStructure = "[]{}\",:\\0123456789.-eEtruefalsn \n\t\x80\xC3\xFF";
    const auto at = [&](qsizetype size) { return size == 0 ? 0 : qsizetype(random() % quint32(size)); };
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const qsizetype where = at(bytes.size());
        switch (random() % 7) {
        case 0: // flip a bit
            if (!bytes.isEmpty())
                bytes[where] = char(bytes[where] ^ char(1 << (random() % 8)));
            break;
        case 1: // a structural character in place of another
            if (!bytes.isEmpty())
                bytes[where] = kStructure[at(kStructure.size())];
            break;
        case 2: // insert one
            bytes.insert(where, kStructure[at(kStructure.size())]);
            break;
        case 3: // cut a run
            bytes.remove(where, 1 + at(64));
            break;
        case 4: // repeat a run, sometimes many times over
            bytes.insert(where, bytes.mid(where, 1 + at(64)).repeated(1 + int(random() % 50)));
            break;
        case 5: // cut the end off
            bytes.truncate(where);
            break;
        default: // deep nesting at one place
            bytes.insert(where, QByteArray(int(random() % 4000), random() % 2 ? '[' : '{'));
            break;
        }
    }
    return bytes;
}

} // namespace

TEST(Mutations, TenThousandDamagedIndexesCrashNothingAndAreKeptAside)
{
    constexpr int kMutations = 10'000;
    std::mt19937 random(test::faultSeed());
    const QByteArray original = realIndex();
    // Every write of the index is flushed to disk; in memory ten thousand of them take seconds, not minutes.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    test::TempHome home;
    if (hadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
    QDir().mkpath(presetFolder());
    int refused = 0;
    int read = 0;

    for (int i = 0; i < kMutations; ++i) {
        const QByteArray bytes = mutate(original, random);
        writeAll(presetIndexFile(), bytes);
        OperationGate gate;
        DockController dock(gate);
        PresetLibrary library(dock);
        await(library.loadList());
        // What a load would check before a command: every value of every preset, by the strict rule.
        for (const Preset& p : library.presets()) {
            try {
                (void)readTweaks(p.tweaks(), WrongKind::Fail);
            } catch (const std::exception&) {
            }
        }
        const bool readable = !library.presets().isEmpty() || bytes.trimmed() == "[]";
        const int before = int(library.presets().size());
        const Preset added("1", "added", "2030-01-01T00:00:00.000", 1, Tweaks::object());
        ASSERT_TRUE(await(library.updateIndex([&](QList<Preset>& p) { p.prepend(added); }))) << i;

        const QStringList aside = QDir(presetFolder()).entryList({"index.json.unreadable-*"}, QDir::Files);
        if (readable) {
            ++read;
            EXPECT_TRUE(aside.isEmpty()) << "mutation " << i << " was read and still set aside";
            EXPECT_EQ(library.presets().size(), before + 1) << i;
        } else {
            ++refused;
            ASSERT_EQ(aside.size(), 1) << "mutation " << i;
            EXPECT_EQ(readAll(presetFolder() + "/" + aside.front()), bytes) << "mutation " << i;
            EXPECT_EQ(library.presets(), QList<Preset>{added}) << i;
            QFile::remove(presetFolder() + "/" + aside.front());
        }
    }
    std::printf("%d damaged indexes: %d refused and kept aside whole, %d still readable; none overwritten\n",
                kMutations, refused, read);
    EXPECT_GT(refused, kMutations / 2);
}
