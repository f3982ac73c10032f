/*
 * Builds the completion scripts for bash, zsh and fish as plain strings. The helpers at the top
 * turn the commands, dock settings and shortcut actions into word lists and pattern-and-kind
 * pairs; each public function then pours them into its own script, piece by piece in the order the
 * shell will run them. The kind names link the two halves: argumentCases() writes them into the
 * script's patterns, and the script's later branches test for them. Preset names are the
 * exception, as the finished script asks `baylo preset list` for them at completion time.
 */
#include "app/cli/commanddocs.h"
#include "app/cli/commandtable.h"
#include "app/cli/settingtext.h"
#include "app/core/shortcuts.h"
#include "app/dock/dockkeys.h"

#include <algorithm>

// The three completions share one plan: the words typed so far, options aside (and "--" ends options), name a
// command by its one or two words; the word being typed is then that command's argument number N, and the
// table says what kind of word goes there. Only the spelling differs from shell to shell.

namespace baylo::cli {

namespace {

// These words become the value of `kind` in the generated scripts, where they are matched
// literally: settingValue is spelled "value", modeWord "mode" and shortcutAction "shortcut".
// Renaming one, or adding a kind, means changing the matching branch in all three scripts.
QString kindName(Completion kind)
{
    switch (kind) {
    case Completion::none:
        return {};
    case Completion::command:
        return QStringLiteral("command");
    case Completion::setting:
        return QStringLiteral("setting");
    case Completion::anySetting:
        return QStringLiteral("anySetting");
    case Completion::settingValue:
        return QStringLiteral("value");
    case Completion::preset:
        return QStringLiteral("preset");
    case Completion::file:
        return QStringLiteral("file");
    case Completion::modeWord:
        return QStringLiteral("mode");
    case Completion::shortcutAction:
        return QStringLiteral("shortcut");
    }
    return {};
}

// Commands that share a first word add it once, at the place of the first of them, so a group such
// as "preset" is a single candidate.
QStringList firstWords()
{
    QStringList words;
    for (const Command& c : commands())
        if (!words.contains(c.words().first()))
            words.append(c.words().first());
    return words;
}

QStringList groupWords(const QString& group)
{
    QStringList words;
    for (const Command& c : commands())
        if (c.words().size() > 1 && c.words().first() == group)
            words.append(c.words().last());
    return words;
}

// What a first word or a group's word means, for the shells that show it beside the word.
QString summaryOf(const QString& word, const QString& group = {})
{
    // Groups are checked first because a group's word alone need not be a command: "preset" gives
    // "preset commands", while "list" with the group "preset" is looked up as "preset list". A
    // name without an entry gives an empty summary.
    if (group.isEmpty() && commandGroups().contains(word))
        return QStringLiteral("%1 commands").arg(word);
    const Command* c = findCommand(group.isEmpty() ? word : group + QLatin1Char(' ') + word);
    return c ? QString::fromUtf8(c->summary) : QString();
}

QStringList optionWords(std::span<const Option> options)
{
    QStringList words;
    for (const Option& o : options)
        words += o.allSpellings();
    return words;
}

QStringList globalWords()
{
    QStringList words;
    // --version belongs to `baylo` alone, so it is left out here and each script adds it in its
    // branch for an empty command.
    for (const Option& o : globalOptions())
        if (o.name() != QLatin1String("--version"))
            words += o.allSpellings();
    return words;
}

QString shortcutActionIds()
{
    QStringList ids;
    for (const ShortcutAction& a : shortcutActions())
        ids.append(QLatin1String(a.id));
    return ids.join(QLatin1Char(' '));
}

QString settingNames()
{
    QStringList names;
    // `mode` is left out because this list serves the kind `setting`; the scripts append the word
    // themselves for `anySetting`.
    for (const DockKey& k : dockKeys())
        if (k.rule != ReadRule::mode)
            names.append(QLatin1String(k.tweakKey));
    return names.join(QLatin1Char(' '));
}

// "size|tilesize" → "true false": the value words of each setting by both its names.
std::vector<std::pair<QString, QString>> valueCases()
{
    std::vector<std::pair<QString, QString>> cases;
    // A setting without value words gets no entry, so the script offers nothing after it. The "|"
    // separates alternatives in bash and zsh patterns; fishCompletion() swaps it for a space.
    for (const DockKey& k : dockKeys())
        if (k.rule != ReadRule::mode && !valueWords(k).isEmpty())
            cases.emplace_back(QLatin1String(k.tweakKey) + QLatin1Char('|') + QLatin1String(k.key),
                               valueWords(k).join(QLatin1Char(' ')));
    return cases;
}

// "set:1" → "value": the kind of each argument of each command ("help:*" for one that repeats).
std::vector<std::pair<QString, QString>> argumentCases()
{
    std::vector<std::pair<QString, QString>> cases;
    for (const Command& c : commands())
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            const Argument& a = c.arguments[i];
            if (a.completion == Completion::none)
                continue;
            // i counts from zero after the command's words, which is how the scripts compute their
            // index. The first matching pattern wins, so numbered patterns written before a "*"
            // keep their own kind.
            cases.emplace_back(c.fullName() + QLatin1Char(':') + (a.repeats ? QStringLiteral("*") : QString::number(i)),
                               kindName(a.completion));
        }
    return cases;
}

// Every spelling of the options that take a value (the word after one is that value, never an argument); with
// `files`, only those whose value is a file.
QStringList valueOptionWords(bool files = false)
{
    // The scripts test these words without looking at the command, so a spelling has to take a
    // value in every command that uses it or in none. Either list needs at least one word, as bash
    // rejects an empty pattern.
    QStringList words;
    for (const Command& c : commands())
        for (const Option& o : c.options)
            if (o.takesValue && (!files || o.value == Completion::file))
                for (const QString& w : o.allSpellings())
                    if (!words.contains(w))
                        words.append(w);
    return words;
}

// Escapes nothing, so it fits only text free of double quotes, dollar signs, backquotes and
// backslashes, such as command names and the patterns made from them.
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString singleQuoted(QString s)
{
    // Each single quote closes the string, adds an escaped quote and opens it again, a form that
    // bash, zsh and fish all read: don't becomes 'don'\''t'.
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace

QString bashCompletion()
{
    // The fallback after _init_completion fills the same four variables by hand where that helper
    // is not loaded. The loop then collects the operands: a word after a value option is skipped,
    // and a word such as -5 counts as an argument, since a dash followed by a digit is not taken
    // for an option. If skip is still 1 after the loop, the word being typed is itself an option's
    // value, and only file options have something to offer.
    QString s = QStringLiteral("# bash completion for baylo's command line, made from its command table.\n"
                               "\n"
                               "_baylo_presets()\n"
                               "{\n"
                               "    baylo preset list 2>/dev/null | cut -f4\n"
                               "}\n"
                               "\n"
                               "_baylo()\n"
                               "{\n"
                               "    local cur prev words cword\n"
                               "    _init_completion 2>/dev/null || {\n"
                               "        cur=${COMP_WORDS[COMP_CWORD]}\n"
                               "        prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                               "        words=(\"${COMP_WORDS[@]}\")\n"
                               "        cword=$COMP_CWORD\n"
                               "    }\n"
                               "    local i w dd=0 skip=0 ops=()\n"
                               "    for ((i = 1; i < cword; i++)); do\n"
                               "        w=${words[i]}\n"
                               "        if ((skip)); then skip=0; continue; fi\n"
                               "        if ((dd == 0)) && [[ $w == -- ]]; then dd=1; continue; fi\n"
                               "        if ((dd == 0)) && [[ $w == -?* && $w != -[0-9]* ]]; then\n"
                               "            case $w in %1) skip=1 ;; esac\n"
                               "            continue\n"
                               "        fi\n"
                               "        ops+=(\"$w\")\n"
                               "    done\n"
                               "    if ((skip)); then\n"
                               "        case ${words[cword-1]} in %2) COMPREPLY=($(compgen -f -- \"$cur\")) ;; esac\n"
                               "        return\n"
                               "    fi\n"
                               "    local command=\"\" n=0\n"
                               "    case ${ops[0]} in\n")
                    .arg(valueOptionWords().join(QLatin1Char('|')), valueOptionWords(true).join(QLatin1Char('|')));
    // A group's arm has to stand before the catch-all, as the first match wins. With only the
    // group typed, `command` stays empty and n stays 0, which later leads to the group's words
    // being offered instead of an argument.
    for (const QString& group : commandGroups())
        s += QStringLiteral("        %1) if ((${#ops[@]} >= 2)); then command=\"%1 ${ops[1]}\"; n=2; fi ;;\n")
                 .arg(group);
    // Once a "--" was seen, dd is 1 and a word that starts with a dash goes on to be completed as
    // an argument.
    s += QStringLiteral("        \"\") ;;\n"
                        "        *) command=${ops[0]}; n=1 ;;\n"
                        "    esac\n"
                        "    if ((dd == 0)) && [[ $cur == -* ]]; then\n"
                        "        local options=\"%1\"\n"
                        "        case $command in\n")
             .arg(globalWords().join(QLatin1Char(' ')));
    s += QStringLiteral("            \"\") options+=\" --version\" ;;\n");
    // The name is quoted because the space in a two-word name would break the pattern. Commands
    // without options of their own need no arm and keep the global ones.
    for (const Command& c : commands())
        if (!c.options.empty())
            s += QStringLiteral("            %1) options+=\" %2\" ;;\n")
                     .arg(quoted(c.fullName()), optionWords(c.options).join(QLatin1Char(' ')));
    // The operand count less the n command words is the zero-based position of the word being
    // typed. For `baylo set size ` the operands are set and size and n is 1, so index is 1 and
    // before is size; the pattern "set:1" gives the kind value, and before picks the setting whose
    // values are offered.
    s += QStringLiteral("        esac\n"
                        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                        "        return\n"
                        "    fi\n"
                        "    local kind=\"\" before=\"\"\n"
                        "    if [ -z \"$command\" ]; then\n"
                        "        kind=command\n"
                        "        before=${ops[0]}\n"
                        "    else\n"
                        "        local index=$((${#ops[@]} - n))\n"
                        "        before=${ops[${#ops[@]}-1]}\n"
                        "        case \"$command:$index\" in\n");
    // Inside the quotes the star would be a plain character, so it is moved behind them: "help:*"
    // becomes "help:"* and matches whatever the index is.
    for (const auto& [pattern, kind] : argumentCases())
        s += QStringLiteral("            %1) kind=%2 ;;\n")
                 .arg(quoted(pattern).replace(QStringLiteral("*\""), QStringLiteral("\"*")), kind);
    // For the first argument of help, before holds "help" itself, which is not a group; emptying
    // it brings up the first words. One position later before is what followed help, so `baylo
    // help preset ` offers the words of preset.
    s += QStringLiteral("        esac\n"
                        "        [ \"$kind\" = command ] && [ \"$index\" = 0 ] && before=\"\"\n"
                        "    fi\n"
                        "    local candidates=\"\"\n"
                        "    case $kind in\n"
                        "        command)\n"
                        "            case $before in\n"
                        "                \"\") candidates=\"%1\" ;;\n")
             .arg(firstWords().join(QLatin1Char(' ')));
    for (const QString& group : commandGroups())
        s += QStringLiteral("                %1) candidates=\"%2\" ;;\n")
                 .arg(group, groupWords(group).join(QLatin1Char(' ')));
    s += QStringLiteral("            esac ;;\n"
                        "        mode) candidates=\"normal minimal\" ;;\n"
                        "        shortcut) candidates=\"%2\" ;;\n"
                        "        setting) candidates=\"%1\" ;;\n"
                        "        anySetting) candidates=\"%1 mode\" ;;\n"
                        "        value)\n"
                        "            case $before in\n")
             .arg(settingNames(), shortcutActionIds());
    for (const auto& [keys, words] : valueCases())
        s += QStringLiteral("                %1) candidates=\"%2\" ;;\n").arg(keys, words);
    // IFS is narrowed to the newline so that a preset name with spaces stays one candidate. The
    // preset and file branches return early because the last assignment would replace COMPREPLY
    // with matches from the empty candidates.
    s += QStringLiteral("            esac ;;\n"
                        "        preset)\n"
                        "            local IFS=$'\\n'\n"
                        "            COMPREPLY=($(compgen -W \"$(_baylo_presets)\" -- \"$cur\"))\n"
                        "            return ;;\n"
                        "        file) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
                        "    esac\n"
                        "    COMPREPLY=($(compgen -W \"$candidates\" -- \"$cur\"))\n"
                        "}\n"
                        "complete -F _baylo baylo\n");
    return s;
}

QString zshCompletion()
{
    // compinit reads the #compdef tag from the first line, so nothing may be put before it. zsh
    // arrays start at 1 and words[1] is the program, hence the loop from 2 up to the word before
    // CURRENT. The words are sorted out by the same rules as in bash.
    QString s = QStringLiteral("#compdef baylo\n"
                               "# zsh completion for baylo's command line, made from its command table.\n"
                               "\n"
                               "_baylo() {\n"
                               "  local cur=${words[CURRENT]} w\n"
                               "  local -i i dd=0 n=0 index=0\n"
                               "  local -a ops candidates descriptions\n"
                               "  local -i skip=0\n"
                               "  for ((i = 2; i < CURRENT; i++)); do\n"
                               "    w=${words[i]}\n"
                               "    if ((skip)); then skip=0; continue; fi\n"
                               "    if ((dd == 0)) && [[ $w == -- ]]; then dd=1; continue; fi\n"
                               "    if ((dd == 0)) && [[ $w == -?* && $w != -[0-9]* ]]; then\n"
                               "      case $w in (%1) skip=1 ;; esac\n"
                               "      continue\n"
                               "    fi\n"
                               "    ops+=(\"$w\")\n"
                               "  done\n"
                               "  if ((skip)); then\n"
                               "    case ${words[CURRENT-1]} in (%2) _files ;; esac\n"
                               "    return\n"
                               "  fi\n"
                               "  local command=\"\"\n"
                               "  case ${ops[1]} in\n")
                    .arg(valueOptionWords().join(QLatin1Char('|')), valueOptionWords(true).join(QLatin1Char('|')));
    for (const QString& group : commandGroups())
        s += QStringLiteral("    %1) if ((${#ops} >= 2)); then command=\"%1 ${ops[2]}\"; n=2; fi ;;\n").arg(group);
    // The empty arm has to come before the star, which would match an empty word too and set n to
    // 1 with no command typed.
    s += QStringLiteral("    \"\") ;;\n"
                        "    *) command=${ops[1]}; n=1 ;;\n"
                        "  esac\n"
                        "  if ((dd == 0)) && [[ $cur == -* ]]; then\n"
                        "    candidates=(%1)\n"
                        "    case $command in\n")
             .arg(globalWords().join(QLatin1Char(' ')));
    s += QStringLiteral("      \"\") candidates+=(--version) ;;\n");
    for (const Command& c : commands())
        if (!c.options.empty())
            s += QStringLiteral("      %1) candidates+=(%2) ;;\n")
                     .arg(quoted(c.fullName()), optionWords(c.options).join(QLatin1Char(' ')));
    // compadd itself drops the candidates that do not match the word being typed, so no filter
    // such as compgen's is written here.
    s += QStringLiteral("    esac\n"
                        "    compadd -- \"${candidates[@]}\"\n"
                        "    return\n"
                        "  fi\n"
                        "  local kind=\"\" before=\"\"\n"
                        "  if [[ -z $command ]]; then\n"
                        "    kind=command\n"
                        "    before=${ops[1]}\n"
                        "  else\n"
                        "    index=$((${#ops} - n))\n"
                        "    before=${ops[-1]}\n"
                        "    case \"$command:$index\" in\n");
    for (const auto& [pattern, kind] : argumentCases())
        s += QStringLiteral("      %1) kind=%2 ;;\n")
                 .arg(quoted(pattern).replace(QStringLiteral("*\""), QStringLiteral("\"*")), kind);
    s += QStringLiteral("    esac\n"
                        "    [[ $kind == command && $index == 0 ]] && before=\"\"\n"
                        "  fi\n"
                        "  case $kind in\n"
                        "    command)\n"
                        "      case $before in\n");
    // Builds two parallel arrays: compadd inserts the candidate and shows the description at the
    // same position, so both need the same length and order. Words are padded to the longest; with
    // set and preset the width is 6 and set gets three extra spaces. The result of max_element is
    // dereferenced, so words must not be empty; a group from commandGroups() has at least one
    // word.
    const auto described = [](const QStringList& words, const QString& group) {
        QStringList candidates;
        QStringList descriptions;
        const int width = int(std::max_element(words.begin(), words.end(), [](const QString& a, const QString& b) {
                                  return a.size() < b.size();
                              })->size());
        for (const QString& w : words) {
            candidates.append(w);
            descriptions.append(singleQuoted(w.leftJustified(width) + QStringLiteral("  -- ") + summaryOf(w, group)));
        }
        return QStringLiteral("candidates=(%1); descriptions=(%2)")
            .arg(candidates.join(QLatin1Char(' ')), descriptions.join(QLatin1Char(' ')));
    };
    s += QStringLiteral("        \"\") %1 ;;\n").arg(described(firstWords(), {}));
    // arg() with two values fills both markers in one pass, so a percent sign in a summary is not
    // taken for a marker.
    for (const QString& group : commandGroups())
        s += QStringLiteral("        %1) %2 ;;\n").arg(group, described(groupWords(group), group));
    // This branch returns after showing the descriptions, so the plain compadd at the end does not
    // add the same words again.
    s += QStringLiteral("      esac\n"
                        "      compadd -l -d descriptions -- \"${candidates[@]}\"\n"
                        "      return ;;\n"
                        "    mode) candidates=(normal minimal) ;;\n"
                        "    shortcut) candidates=(%2) ;;\n"
                        "    setting) candidates=(%1) ;;\n"
                        "    anySetting) candidates=(%1 mode) ;;\n"
                        "    value)\n"
                        "      case $before in\n")
             .arg(settingNames(), shortcutActionIds());
    for (const auto& [keys, words] : valueCases())
        s += QStringLiteral("        %1) candidates=(%2) ;;\n").arg(keys, words);
    // The (f) flag splits the output at newlines, so a preset name with spaces stays whole. The
    // last line is needed because zsh autoloads the file as the function's body: the first
    // completion runs the file, which defines _baylo and then has to call it.
    s += QStringLiteral("      esac ;;\n"
                        "    preset) candidates=(${(f)\"$(baylo preset list 2>/dev/null | cut -f4)\"}) ;;\n"
                        "    file) _files; return ;;\n"
                        "  esac\n"
                        "  compadd -- \"${candidates[@]}\"\n"
                        "}\n"
                        "\n"
                        "_baylo \"$@\"\n");
    return s;
}

QString fishCompletion()
{
    // printf repeats its format for each argument, which prints one candidate per line, the form
    // fish reads.
    const auto lines = [](const QStringList& words) {
        QStringList quotedWords;
        for (const QString& w : words)
            quotedWords.append(singleQuoted(w));
        return QStringLiteral("printf '%s\\n' ") + quotedWords.join(QLatin1Char(' '));
    };
    const auto described = [](const QStringList& words, const QString& group) {
        QStringList quotedWords;
        // fish takes the text after a tab as the description and lines up the columns itself, so
        // no padding is needed.
        for (const QString& w : words)
            quotedWords.append(singleQuoted(w + QLatin1Char('\t') + summaryOf(w, group)));
        return QStringLiteral("printf '%s\\n' ") + quotedWords.join(QLatin1Char(' '));
    };
    // commandline -opc gives the words before the one being typed and -ct that word, so tokens[1]
    // is the program and the loop starts at 2. `contains` wants its words as separate arguments,
    // hence the lists joined with spaces. "$ops[1]" is quoted so that switch still gets one empty
    // word when no operand was typed; bare, it would expand to nothing.
    QString s = QStringLiteral("# fish completion for baylo's command line, made from its command table.\n"
                               "\n"
                               "function __baylo_complete\n"
                               "    set -l tokens (commandline -opc)\n"
                               "    set -l cur (commandline -ct)\n"
                               "    set -l ops\n"
                               "    set -l dd 0\n"
                               "    set -l skip 0\n"
                               "    for w in $tokens[2..-1]\n"
                               "        if test $skip = 1\n"
                               "            set skip 0\n"
                               "            continue\n"
                               "        end\n"
                               "        if test $dd = 0; and test \"$w\" = --\n"
                               "            set dd 1\n"
                               "            continue\n"
                               "        end\n"
                               "        if test $dd = 0; and string match -qr -- '^-[^0-9]' $w\n"
                               "            contains -- $w %1; and set skip 1\n"
                               "            continue\n"
                               "        end\n"
                               "        set -a ops $w\n"
                               "    end\n"
                               "    if test $skip = 1\n"
                               "        contains -- $tokens[-1] %2; and __fish_complete_path $cur\n"
                               "        return\n"
                               "    end\n"
                               "    set -l command ''\n"
                               "    set -l n 0\n"
                               "    switch \"$ops[1]\"\n")
                    .arg(valueOptionWords().join(QLatin1Char(' ')), valueOptionWords(true).join(QLatin1Char(' ')));
    // `command` and n are declared before the switch because a variable made with set -l inside a
    // block ends with that block; here they are only assigned.
    for (const QString& group : commandGroups())
        s += QStringLiteral("        case %1\n"
                            "            if test (count $ops) -ge 2\n"
                            "                set command \"%1 $ops[2]\"\n"
                            "                set n 2\n"
                            "            end\n")
                 .arg(group);
    // The empty case comes first because '*' would match an empty word as well. The options are
    // printed unfiltered, as fish itself keeps what fits the word being typed.
    s += QStringLiteral("        case ''\n"
                        "        case '*'\n"
                        "            set command $ops[1]\n"
                        "            set n 1\n"
                        "    end\n"
                        "    if test $dd = 0; and string match -q -- '-*' $cur\n"
                        "        %1\n"
                        "        switch $command\n"
                        "            case ''\n"
                        "                printf '%s\\n' --version\n")
             .arg(lines(globalWords()));
    for (const Command& c : commands())
        if (!c.options.empty())
            s += QStringLiteral("            case %1\n                %2\n")
                     .arg(singleQuoted(c.fullName()), lines(optionWords(c.options)));
    s += QStringLiteral("        end\n"
                        "        return\n"
                        "    end\n"
                        "    set -l kind ''\n"
                        "    set -l before ''\n"
                        "    set -l index 0\n"
                        "    if test -z \"$command\"\n"
                        "        set kind command\n"
                        "        set before \"$ops[1]\"\n"
                        "    else\n"
                        "        set index (math (count $ops) - $n)\n"
                        "        set before \"$ops[-1]\"\n"
                        "        switch \"$command:$index\"\n");
    for (const auto& [pattern, kind] : argumentCases())
        s += QStringLiteral("            case %1\n                set kind %2\n")
                 .arg(singleQuoted(pattern), kind); // a quoted case still matches as a wildcard
    // Without this, the first argument of help would look up "help" as a group and find nothing.
    s += QStringLiteral("        end\n"
                        "        if test \"$kind\" = command; and test $index = 0\n"
                        "            set before ''\n"
                        "        end\n"
                        "    end\n"
                        "    switch $kind\n"
                        "        case command\n"
                        "            switch \"$before\"\n"
                        "                case ''\n"
                        "                    %1\n")
             .arg(described(firstWords(), {}));
    for (const QString& group : commandGroups())
        s += QStringLiteral("                case %1\n                    %2\n")
                 .arg(group, described(groupWords(group), group));
    // arg() looks for a percent sign followed by a number, so printf's %s passes through untouched
    // while %1 and %2 are filled.
    s += QStringLiteral("            end\n"
                        "        case mode\n"
                        "            printf '%s\\n' normal minimal\n"
                        "        case shortcut\n"
                        "            printf '%s\\n' %2\n"
                        "        case setting\n"
                        "            printf '%s\\n' %1\n"
                        "        case anySetting\n"
                        "            printf '%s\\n' %1 mode\n"
                        "        case value\n"
                        "            switch \"$before\"\n")
             .arg(settingNames(), shortcutActionIds());
    // A fish case lists its alternatives as separate words, so "size|tilesize" has to become "size
    // tilesize"; the copy is needed because keys is const.
    for (const auto& [keys, words] : valueCases())
        s += QStringLiteral("                case %1\n                    printf '%s\\n' %2\n")
                 .arg(QString(keys).replace(QLatin1Char('|'), QLatin1Char(' ')), words);
    // -f turns off fish's own file names, so paths appear only where a branch calls
    // __fish_complete_path. The command after -a is in single quotes so that it runs at each
    // completion and not once when the script is loaded.
    s += QStringLiteral("            end\n"
                        "        case preset\n"
                        "            baylo preset list 2>/dev/null | cut -f4\n"
                        "        case file\n"
                        "            __fish_complete_path $cur\n"
                        "    end\n"
                        "end\n"
                        "\n"
                        "complete -c baylo -f -a '(__baylo_complete)'\n");
    return s;
}

} // namespace baylo::cli
