/*
 * Turns settings into shell lines for gsettings and dconf, and turns their output and exit
 * statuses back into values and messages. A write looks up its table row, lets the row produce key
 * and text pairs, wraps them in checked commands, puts the guard in front and runs the whole as
 * one line; stepOf() then reads the exit status. takeKeys() handles the other direction and
 * replaces m_keys, the set of keys seen, which has() and writesFor() consult. Until it has run,
 * each setting in the table counts as available, and the line's own key check catches what is
 * missing.
 */
#include "app/dock/gsettingsdock.h"

#include "app/storage/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace baylo {

namespace {

// Reads one quoted string at `pos` ('…' or "…", backslash escapes); moves `pos` past it.
std::optional<QString> readQuoted(const QString& text, qsizetype& pos)
{
    // On failure the result is none, but `pos` may already have moved, so callers give up instead
    // of trying again from it.
    if (pos >= text.size() || (text[pos] != u'\'' && text[pos] != u'"'))
        return std::nullopt;
    const QChar quote = text[pos++];
    QString value;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c == quote)
            return value;
        if (c != u'\\') {
            value += c;
            continue;
        }
        if (pos >= text.size())
            return std::nullopt;
        const QChar e = text[pos++];
        switch (e.unicode()) {
        case u'n':
            value += u'\n';
            break;
        case u't':
            value += u'\t';
            break;
        case u'r':
            value += u'\r';
            break;
        case u'u': {
            bool ok = false;
            const uint code = text.mid(pos, 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            value += QChar(char16_t(code));
            pos += 4;
            break;
        }
        // Any other escaped character stands for itself, which covers \\, \' and \".
        default:
            value += e;
        }
    }
    // The text ended before the closing quote.
    return std::nullopt;
}

QString quotedKey(const QString& key) { return shellWord(key); }

} // namespace

// Schema and path are joined before quoting, so the shell passes them on as one argument.
QString GsDock::schemaArg() const { return shellWord(relocatable ? schema + QLatin1Char(':') + dconfPath : schema); }

std::map<QString, QString> parseGsList(const QByteArray& out)
{
    std::map<QString, QString> values;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('@')))
            continue;
        const qsizetype afterSchema = line.indexOf(QLatin1Char(' '));
        if (afterSchema < 0)
            continue;
        const qsizetype afterKey = line.indexOf(QLatin1Char(' '), afterSchema + 1);
        if (afterKey < 0)
            continue;
        // Only the first two spaces split the line, so a value keeps its own: "a.b k ['x', 'y']"
        // gives k → ['x', 'y']. The schema name is dropped, so when two schemas have a key of the
        // same name, the later line wins.
        values[line.mid(afterSchema + 1, afterKey - afterSchema - 1)] = line.mid(afterKey + 1).trimmed();
    }
    return values;
}

QString gvBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString gvInt(qint64 value) { return QString::number(value); }

QString gvDouble(double value)
{
    std::array<char, 64> buffer{};
    // 17 significant digits are enough to restore any double exactly, so 0.1 is written as
    // 0.10000000000000001. to_chars also ignores the locale, which could otherwise put a comma for
    // the point.
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
    QString text = QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    // A whole number such as 2 becomes 2.0, as GVariant text would otherwise read it as an
    // integer. The test for "n" leaves inf and nan alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

QString gvString(const QString& value)
{
    QString escaped = value;
    // Backslashes go first; done second, this would double the ones added for the quotes. it's
    // becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

std::optional<bool> gvToBool(const QString& text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<double> gvToNumber(const QString& text)
{
    static const QRegularExpression annotated(
        QStringLiteral("^(?:(?:u?int(?:16|32|64)|byte|double|handle)\\s+)?([-+0-9.eE]+)$"));
    const QRegularExpressionMatch match = annotated.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> gvToString(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype pos = 0;
    auto value = readQuoted(trimmed, pos);
    // The string must fill the whole text, so 'a' 'b' is refused instead of being read as a.
    if (!value || pos != trimmed.size())
        return std::nullopt;
    return value;
}

std::optional<QStringList> gvToStrings(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("@as ")))
        rest = rest.mid(4).trimmed();
    // Requiring both brackets means at least two characters, with a ] at the end where
    // skipBlanks() has to stop, so rest[pos] below stays in range.
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QStringList items;
    qsizetype pos = 1;
    const auto skipBlanks = [&] {
        while (pos < rest.size() && rest[pos].isSpace())
            ++pos;
    };
    skipBlanks();
    if (rest[pos] == u']')
        return pos == rest.size() - 1 ? std::optional<QStringList>(items) : std::nullopt;
    // Each round takes one string and then needs a comma or the final bracket. After a comma
    // another string must follow, so ['a',] gives none.
    while (true) {
        skipBlanks();
        auto item = readQuoted(rest, pos);
        if (!item)
            return std::nullopt;
        items << *item;
        skipBlanks();
        if (pos >= rest.size())
            return std::nullopt;
        if (rest[pos] == u']')
            return pos == rest.size() - 1 ? std::optional<QStringList>(items) : std::nullopt;
        if (rest[pos] != u',')
            return std::nullopt;
        ++pos;
    }
}

std::optional<double> gsNumber(const std::map<QString, QString>& keys, const char* key)
{
    const auto it = keys.find(QString::fromLatin1(key));
    return it == keys.end() ? std::nullopt : gvToNumber(it->second);
}

std::optional<QString> gsText(const std::map<QString, QString>& keys, const char* key)
{
    const auto it = keys.find(QString::fromLatin1(key));
    return it == keys.end() ? std::nullopt : gvToString(it->second);
}

QVariant gsBool(const std::map<QString, QString>& keys, const char* key)
{
    const auto it = keys.find(QString::fromLatin1(key));
    if (it == keys.end())
        return {};
    const auto value = gvToBool(it->second);
    return value ? QVariant(*value) : QVariant();
}

QString gsGuardLine(const GsDock& dock)
{
    QString line;
    const auto requireSchema = [&](const QString& schema, bool relocatable) {
        // grep compares whole lines (-x) as fixed text (-F), so the dots are literal and org.a is
        // not found in org.a.b. The exit stands outside the pipeline and therefore ends the whole
        // shell, along with any body appended after the guard.
        line += QStringLiteral("gsettings ") +
                (relocatable ? QStringLiteral("list-relocatable-schemas") : QStringLiteral("list-schemas")) +
                QStringLiteral(" | grep -qxF ") + shellWord(schema) + QStringLiteral(" || exit ") +
                QString::number(int(GsExit::noSchema)) + QStringLiteral("; ");
    };
    requireSchema(dock.schema, dock.relocatable);
    for (const QString& extra : dock.extraSchemas)
        requireSchema(extra, false);
    // The bus name replaces the process check instead of adding to it. A failing gdbus call prints
    // no "true" and so also counts as not running.
    if (!dock.busName.isEmpty())
        line += QStringLiteral("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                               "--method org.freedesktop.DBus.NameHasOwner ") +
                shellWord(dock.busName) + QStringLiteral(" 2>/dev/null | grep -q true || exit ") +
                QString::number(int(GsExit::notRunning)) + QStringLiteral("; ");
    else
        line += QStringLiteral("pgrep -u \"$(id -u)\" -x ") + shellWord(dock.process) +
                QStringLiteral(" >/dev/null || exit ") + QString::number(int(GsExit::notRunning)) +
                QStringLiteral("; ");
    return line;
}

namespace {

// Prints the first key the installed schema lacks and exits, before anything is written.
QString requireKeysLine(const GsDock& dock, const QStringList& keys)
{
    QStringList quoted;
    for (const QString& key : keys)
        quoted << quotedKey(key);
    // The loop runs in the line's own shell, so its exit stops the writes that follow. The echoed
    // key is what stepOf() later puts in the message. With no keys the loop body does not run.
    return QStringLiteral("for k in ") + quoted.join(QLatin1Char(' ')) + QStringLiteral("; do gsettings range ") +
           dock.schemaArg() + QStringLiteral(" \"$k\" >/dev/null 2>&1 || { echo \"$k\"; exit ") +
           QString::number(int(GsExit::noKey)) + QStringLiteral("; }; done; ");
}

} // namespace

QString gsWriteLine(const GsDock& dock, const std::vector<GsWrite>& writes)
{
    QStringList keys;
    for (const GsWrite& w : writes)
        keys << w.key;
    QString line = requireKeysLine(dock, keys);
    for (const GsWrite& w : writes) {
        const QString key = quotedKey(w.key);
        const QString value = shellWord(w.text);
        // The read-back compares text, so w.text must be spelled just as gsettings prints it: "2"
        // for a real key would come back as "2.0" and count as refused. Braces keep the exit in
        // the main shell, where parentheses would only leave a subshell. Writes before the refused
        // one stay in place.
        line += QStringLiteral("{ gsettings set ") + dock.schemaArg() + QLatin1Char(' ') + key + QLatin1Char(' ') +
                value + QStringLiteral(" && [ \"$(gsettings get ") + dock.schemaArg() + QLatin1Char(' ') + key +
                QStringLiteral(")\" = ") + value + QStringLiteral(" ]; } || { echo ") + key +
                QStringLiteral("; exit ") + QString::number(int(GsExit::refused)) + QStringLiteral("; }; ");
    }
    return line;
}

QString gsResetLine(const GsDock& dock, const QStringList& keys)
{
    QString line = requireKeysLine(dock, keys);
    for (const QString& k : keys) {
        const QString key = quotedKey(k);
        // dconf read prints nothing for a key without a stored value, so empty output proves the
        // reset. The key is appended straight to dconfPath, which must therefore end in a slash.
        line += QStringLiteral("{ gsettings reset ") + dock.schemaArg() + QLatin1Char(' ') + key +
                QStringLiteral(" && [ -z \"$(dconf read ") + shellWord(dock.dconfPath + k) +
                QStringLiteral(")\" ]; } || { echo ") + key + QStringLiteral("; exit ") +
                QString::number(int(GsExit::refused)) + QStringLiteral("; }; ");
    }
    return line;
}

QString gsNamedExits(QString line)
{
    // Relies on the GsExit values being consecutive from notRunning to busy; a status added after
    // busy needs a new upper bound here.
    for (int code = int(GsExit::notRunning); code <= int(GsExit::busy); ++code)
        line.replace(QStringLiteral("@E") + QString::number(code), QStringLiteral("exit ") + QString::number(code));
    return line;
}

QString gsProblem(const GsDock& dock, const QString& dockName, int exitCode, const QString& key)
{
    const QString named = key.isEmpty() ? QString() : QStringLiteral(" “") + key + QStringLiteral("”");
    // The status can be any number a command returned. One that is no GsExit value matches no case
    // and gets the general message at the end.
    switch (GsExit(exitCode)) {
    case GsExit::notRunning:
        return dockName + QStringLiteral(" is not running — start it, then try again");
    case GsExit::noSchema:
        return dockName + QStringLiteral("'s settings schema is not installed (") + dock.schema + QLatin1Char(')');
    case GsExit::noKey:
        return QStringLiteral("This version of ") + dockName + QStringLiteral(" has no setting") + named;
    case GsExit::refused:
        return QStringLiteral("dconf refused the change") + (key.isEmpty() ? QString() : QStringLiteral(" to") + named);
    case GsExit::fileFailed:
        return dockName + QStringLiteral("'s files could not be written or moved");
    case GsExit::nameClash:
        return QStringLiteral("A launcher of the same name is in the way; both are left where they are");
    case GsExit::badSnapshot:
        return QStringLiteral("The file is not a snapshot of ") + dockName;
    case GsExit::busy:
        return dockName + QStringLiteral(" is still taking in the last change — try again in a moment");
    }
    return dockName + QStringLiteral("'s command failed (exit status ") + QString::number(exitCode) + QLatin1Char(')');
}

DockStep gsStep(const GsDock& dock, const QString& dockName, int exitCode, const QString& key)
{
    if (exitCode == 0)
        return {.ok = true, .dockBack = true, .problem = {}};
    return {.ok = false, .dockBack = true, .problem = gsProblem(dock, dockName, exitCode, key)};
}

namespace {

QStringList keyList(const std::array<const char*, 3>& keys)
{
    QStringList list;
    for (const char* key : keys)
        if (key)
            list << QString::fromLatin1(key);
    return list;
}

} // namespace

// The rows are only viewed, not copied, so the table passed in must outlive the backend.
GsettingsBackend::GsettingsBackend(GsDock dock, std::span<const GsRow> rows)
    : m_dock(std::move(dock))
    , m_rows(rows)
{
}

const GsRow* GsettingsBackend::row(DockSetting setting) const
{
    for (const GsRow& r : m_rows)
        if (r.setting == setting)
            return &r;
    return nullptr;
}

bool GsettingsBackend::has(DockSetting setting) const
{
    const GsRow* r = row(setting);
    if (!r)
        return false;
    // Before the first read nothing is known of the schema, so a setting with a row is offered.
    if (!m_keys)
        return true;
    const QStringList needs = keyList(r->needs);
    // A row without needs passes, since all_of is true for an empty list.
    return std::all_of(needs.begin(), needs.end(), [&](const QString& key) { return m_keys->contains(key); });
}

std::vector<GsWrite> GsettingsBackend::writesFor(const GsRow& r, const QVariant& value,
                                                 const DockSettings& settings) const
{
    std::vector<GsWrite> writes = r.toDock(value, settings);
    if (m_keys) {
        const QStringList needs = keyList(r.needs);
        // A missing key that the row needs is kept on purpose: the line then stops with noKey and
        // names it, where dropping it would report success for a write that was never made.
        std::erase_if(writes, [&](const GsWrite& w) { return !needs.contains(w.key) && !m_keys->contains(w.key); });
    }
    return writes;
}

QCoro::Task<CommandResult> GsettingsBackend::runGuarded(QString tag, QString body) const
{
    const QString line = gsGuardLine(m_dock) + body;
    auto run = runCommand(tag, line);
    co_return co_await run;
}

DockStep GsettingsBackend::stepOf(const CommandResult& result) const
{
    if (result.ok)
        return {.ok = true, .dockBack = true, .problem = {}};
    // A write's line names the key it stopped at on its last output line.
    const QString key = result.out.section(QLatin1Char('\n'), -1).trimmed();
    // Only these two statuses come with an echoed key; after others the last output line could be
    // something else and must not be shown as a key.
    const bool named = result.exitCode == int(GsExit::noKey) || result.exitCode == int(GsExit::refused);
    return gsStep(m_dock, name(), result.exitCode, named ? key : QString());
}

void GsettingsBackend::require(const CommandResult& result) const
{
    const DockStep step = stepOf(result);
    if (!step.ok)
        throw DockProblemError(step.problem.toStdString());
}

QCoro::Task<DockStep> GsettingsBackend::write(const DockKey& k, QVariant value, DockSettings settings)
{
    const GsRow* r = row(k.id);
    if (!r || !has(k.id))
        co_return DockStep{.ok = false, .dockBack = true, .problem = unavailableText()};
    // The tag and body are finished before the co_await because `k` is a reference, and the
    // caller's object may be gone when the coroutine resumes. `value` and `settings` are the
    // coroutine's own copies.
    const std::vector<GsWrite> writes = writesFor(*r, value, settings);
    const QString tag = QStringLiteral("w-") + QString::fromLatin1(k.tweakKey);
    const QString body = gsWriteLine(m_dock, writes);
    const CommandResult result = co_await runGuarded(tag, body);
    co_return stepOf(result);
}

QCoro::Task<DockStep> GsettingsBackend::reset(const DockKey& k)
{
    const GsRow* r = row(k.id);
    if (!r || !has(k.id))
        co_return DockStep{.ok = false, .dockBack = true, .problem = unavailableText()};
    const QString tag = QStringLiteral("rst-") + QString::fromLatin1(k.tweakKey);
    // Goes by the row's `resets`, not its `needs`: the two lists may differ, and the line still
    // checks that each key exists before it resets the first.
    const QString body = gsResetLine(m_dock, keyList(r->resets));
    const CommandResult result = co_await runGuarded(tag, body);
    co_return stepOf(result);
}

QCoro::Task<DockStep> GsettingsBackend::addSpacer()
{
    co_return DockStep{.ok = false, .dockBack = true, .problem = unavailableText()};
}

void GsettingsBackend::takeKeys(const std::map<QString, QString>& keys, DockReading& reading)
{
    std::set<QString> names;
    for (const auto& [key, value] : keys)
        names.insert(key);
    // Must be set before the loop, as has() judges each row by it. The set is replaced, not
    // merged, so a key gone from the schema takes its setting away.
    m_keys = std::move(names);
    for (const GsRow& r : m_rows) {
        if (!has(r.setting))
            continue;
        const QVariant value = r.fromDock(keys);
        // An invalid value leaves the entry in `reading` as it was.
        if (value.isValid())
            reading.values[r.setting] = value;
    }
}

std::vector<GsWrite> GsettingsBackend::loadWrites(const TweakValues& values) const
{
    std::vector<GsWrite> writes;
    for (const GsRow& r : m_rows) {
        const DockKey& k = dockKey(r.setting);
        if (!values.writes(k) || !has(r.setting))
            continue;
        const QVariant value = writtenValue(k, tweakSetting(values, k));
        // `values` also serves as the settings the row sees, so keys kept in step follow the
        // preset and not the current Dock. The writes stay in table order; if two rows set the
        // same key, the later one stands.
        for (GsWrite& w : writesFor(r, value, values))
            writes.push_back(std::move(w));
    }
    return writes;
}

} // namespace baylo
