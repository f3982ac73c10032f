/*
 * Builds the manual page as one string of roff source: fixed text for the header, description and
 * closing sections, with the commands, options and settings filled in from the tables. Words and
 * help texts from the tables are escaped by roff() first and then wrapped in font switches; the
 * other way round, the switches' own backslashes would print as text. Requests count only at the
 * start of a line, so each piece manualPage() adds ends with a newline.
 */
#include "app/cli/commanddocs.h"
#include "app/cli/commandtable.h"
#include "app/cli/settingtext.h"
#include "app/dock/dockkeys.h"

namespace baylo::cli {

namespace {

// Text for a line of roff: backslashes and dashes escaped, anything beyond ASCII as a named code point (groff
// reads its input as Latin-1 unless a preprocessor says otherwise), and no line that starts like a request.
QString roff(const QString& text)
{
    QString out;
    // Whole code points, so a character beyond 16 bits gives one escape and not one for each
    // surrogate half. For é, 0xE9 gives "E9", padded to \[u00E9].
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\')
            out += QStringLiteral("\\e");
        else if (c == U'-')
            out += QStringLiteral("\\-");
        else if (c > 127)
            out += QStringLiteral("\\[u%1]").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        else
            out += QChar(c);
    }
    // \& prints nothing, but keeps the dot or quote after it from starting a request.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

// A usage line in the manual's fonts: command words and options bold, what the user fills in italic.
QString usageLine(const QString& usage)
{
    QString out;
    QString word;
    const auto flush = [&] {
        if (word.isEmpty())
            return;
        // "NAME" is a placeholder, "set" is not. The first-letter test is needed because digits
        // and dashes equal their own upper case.
        const bool placeholder = word == word.toUpper() && word.front().isLetter();
        out += (placeholder ? QStringLiteral("\\fI") : QStringLiteral("\\fB")) + roff(word) + QStringLiteral("\\fR");
        word.clear();
    };
    for (const QChar c : usage) {
        // A dash belongs to the word, so `--yes` is set in one font. Other characters end the word
        // and stay roman: "set [NAME]" becomes "\fBset\fR [\fINAME\fR]".
        if (c.isLetterOrNumber() || c == QLatin1Char('-')) {
            word += c;
            continue;
        }
        flush();
        out += c;
    }
    // The last word may have no separator after it to flush it.
    flush();
    return out;
}

// A help text as a paragraph: what it quotes in backticks is a command line, set in bold.
QString paragraph(const QString& details)
{
    QString out;
    const QStringList parts = details.split(QLatin1Char('`'));
    // Odd parts lie between backticks: "Run `baylo list` now" splits into "Run ", "baylo list" and
    // " now". A text that opens with a backtick yields an empty part 0, so the parity holds.
    for (qsizetype i = 0; i < parts.size(); ++i)
        out += i % 2 ? QStringLiteral("\\fB") + roff(parts[i]) + QStringLiteral("\\fR") : roff(parts[i]);
    return out;
}

QString optionLine(const Option& o)
{
    QStringList spellings;
    for (const QString& s : o.allSpellings())
        spellings.append(QStringLiteral("\\fB") + roff(s) + QStringLiteral("\\fR"));
    return spellings.join(QStringLiteral(", ")) + (o.takesValue ? QStringLiteral(" \\fIVALUE\\fR") : QString());
}

} // namespace

QString manualPage(const QString& version)
{
    QString m;
    m += QStringLiteral(".TH BAYLO 1 \"\" \"Baylo %1\" \"User Commands\"\n").arg(version);
    // This text does not pass through roff(), so its dashes are escaped by hand.
    m +=
        QStringLiteral(".SH NAME\n"
                       "baylo \\- manage the Dock from the menu bar or a terminal\n"
                       ".SH SYNOPSIS\n"
                       ".B baylo\n"
                       ".br\n"
                       ".B baylo\n"
                       ".I command\n"
                       ".RI [ arguments ]\n"
                       ".RB [ \\-\\-yes ]\n"
                       ".RB [ \\-\\-verbose ]\n"
                       ".SH DESCRIPTION\n"
                       "Without a command,\n"
                       ".B baylo\n"
                       "starts in the menu bar: a window switches the Dock between Normal and Minimal mode, edits its "
                       "settings,\n"
                       "adds spacers, resets it and keeps presets.\n"
                       "With a command it does the same from a terminal, with no display, through the same operations, "
                       "activity\n"
                       "log, backups and presets. A running Baylo window shows what a command changed.\n"
                       ".PP\n"
                       "Results go to standard output; the messages the window shows go to standard error.\n"
                       ".SH COMMANDS\n");
    for (const Command& c : commands()) {
        // .TP takes the next line as the tag and what follows as the indented body, so the usage
        // must stay on one line.
        m += QStringLiteral(".TP\n") + usageLine(QString::fromLatin1(c.usage)) + QLatin1Char('\n');
        m += paragraph(QString::fromUtf8(c.details)) + QLatin1Char('\n');
        // .RS and .RE must stay paired, or the indentation would carry over into the next command.
        for (const Option& o : c.options)
            m += QStringLiteral(".RS\n.TP\n") + optionLine(o) + QLatin1Char('\n') + roff(QString::fromUtf8(o.summary)) +
                 QStringLiteral("\n.RE\n");
        // .PD 0 closes the gaps between the entries until .PD restores them. The row with the mode
        // rule is skipped.
        if (c.takes(Completion::setting)) {
            m += QStringLiteral(".IP\nThe settings and what each takes:\n.RS\n.PD 0\n");
            for (const DockKey& k : dockKeys())
                if (k.rule != ReadRule::mode)
                    m += QStringLiteral(".TP 18\n.B ") + roff(QLatin1String(k.tweakKey)) + QLatin1Char('\n') +
                         roff(acceptedValues(k)) + QLatin1Char('\n');
            m += QStringLiteral(".PD\n.RE\n");
        }
    }
    m += QStringLiteral(".SH OPTIONS\n");
    for (const Option& o : globalOptions())
        m += QStringLiteral(".TP\n") + optionLine(o) + QLatin1Char('\n') + roff(QString::fromUtf8(o.summary)) +
             QLatin1Char('\n');
    m += QStringLiteral(
        ".SH EXIT STATUS\n"
        "0 when the command did its work, 1 when it failed, 2 when the command line was wrong (nothing was run).\n"
        ".SH FILES\n"
        ".TP\n"
        ".I /tmp/baylo.log\n"
        "The activity log.\n"
        ".TP\n"
        ".I ~/.baylo_presets/\n"
        "The presets: an index and one property\\-list file each.\n"
        ".TP\n"
        ".I ~/.local/share/Baylo/history/\n"
        "The undo history on Linux (on macOS under ~/Library/Application Support): a journal and one snapshot\n"
        "of the Dock's domain per change.\n"
        ".TP\n"
        ".I ~/dock_settings_backup.plist\n"
        "The Dock as it was before Minimal mode.\n");
    return m;
}

} // namespace baylo::cli
