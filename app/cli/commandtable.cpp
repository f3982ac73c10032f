/*
 * Answers lookups in the command table and builds the help texts from it. Everything starts from
 * commands(): lookups return pointers into the table's entries, or null when nothing matches, and
 * the texts walk it in table order. A name of two words, such as "preset list", puts a command
 * into the group of its first word, which commandGroups() collects and groupHelp() lists.
 */
#include "app/cli/commandtable.h"

#include "app/cli/settingtext.h"
#include "app/dock/dockkeys.h"

namespace baylo::cli {

QString Option::name() const { return allSpellings().constFirst(); }

QStringList Option::allSpellings() const { return QString::fromLatin1(spellings).split(QLatin1Char(',')); }

// Any spelling matches, so "-f" finds the option written as "--follow,-f"; the pointer stays good
// only as long as this command's options vector is unchanged.
const Option* Command::option(const QString& spelling) const
{
    for (const Option& o : options)
        if (o.allSpellings().contains(spelling))
            return &o;
    return nullptr;
}

bool Command::takes(Completion kind) const
{
    for (const Argument& a : arguments)
        if (a.completion == kind)
            return true;
    return false;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

std::span<const Option> globalOptions()
{
    // Static, because the returned span only points at the array and would otherwise dangle after
    // the return.
    static const Option options[] = {
        {"--yes,-y", "Answers yes where a command would ask."},
        {"--verbose,-v", "Prints every line the command adds to the activity log."},
        {"--help,-h", "Describes baylo, or the command it follows."},
        {"--version", "Prints the version."},
    };
    return options;
}

QStringList commandGroups()
{
    QStringList groups;
    for (const Command& c : commands())
        if (const QStringList words = c.words(); words.size() > 1 && !groups.contains(words.first()))
            groups.append(words.first());
    return groups;
}

QString overview()
{
    QString text = QStringLiteral("Usage: baylo ") + QLatin1String(kOverviewUsage) +
                   QStringLiteral("\n\nWithout a command Baylo starts in the menu bar. Commands:\n");
    // The width -50 pads the usage on the right to 50 columns so the summaries line up; a longer
    // usage is not cut.
    for (const Command& c : commands())
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(c.usage), -50).arg(QString::fromUtf8(c.summary));
    text += QStringLiteral("\nOptions everywhere: --yes (-y) answers yes to a question, --verbose (-v) prints\n"
                           "every line the command adds to the activity log, --dock mac|plank|dash-to-dock (or\n"
                           "BAYLO_DOCK) chooses the dock instead of the one found running. `baylo help COMMAND`\n"
                           "says more.\n"
                           "Exit status: 0 done, 1 failed, 2 the command line was wrong.");
    return text;
}

QString commandHelp(const Command& c)
{
    QString text = QStringLiteral("Usage: baylo ") + QString::fromLatin1(c.usage) + QStringLiteral("\n\n") +
                   QString::fromUtf8(c.details);
    if (c.takes(Completion::setting) || c.takes(Completion::anySetting)) {
        text += QStringLiteral("\n\nSettings:\n");
        for (const DockKey& k : dockKeys())
            if (k.rule != ReadRule::mode)
                text += QStringLiteral("  %1 %2\n").arg(QLatin1String(k.tweakKey), -16).arg(acceptedValues(k));
        // Drops the newline of the last setting, so the list ends without one.
        text.chop(1);
    }
    return text;
}

QString groupHelp(const QString& group)
{
    QString text = group.left(1).toUpper() + group.mid(1) + QStringLiteral(" commands:\n");
    // The size check keeps out a one-word command that has the group's own name.
    for (const Command& c : commands())
        if (c.words().first() == group && c.words().size() > 1)
            text += QStringLiteral("  baylo ") + QLatin1String(c.usage) + QLatin1Char('\n');
    return text;
}

} // namespace baylo::cli
