#pragma once

#include <QString>
#include <QStringList>

// Whose Dock a change reaches: Baylo's own user's, or, for an admin, the user of another home or the template
// new accounts start from.

namespace baylo {

// How another home's Dock domain can be reached right now.
enum class DomainReach {
    file,    // nobody is logged in there: the domain is its file, read and replaced in place
    session, // the user's preferences daemon runs, so the domain goes through it; no Dock runs
    dock,    // the same, and the user's Dock runs
};

class DockUser {
public:
    // Baylo's own user.
    DockUser() = default;
    // The user who owns `home` (Baylo's own user for its own home), or the template new accounts start from
    // (never logged in). Throws ItemInputError when `home` is not a folder.
    [[nodiscard]] static DockUser ofHome(const QString& home, bool isTemplate = false);

    [[nodiscard]] bool isSelf() const { return m_home.isEmpty(); }
    [[nodiscard]] bool isTemplate() const { return m_template; }
    [[nodiscard]] const QString& home() const { return m_home; }
    // The domain's file in that home.
    [[nodiscard]] QString domainFile() const;
    // "for /Users/ann", for the log's header; empty for Baylo's own user.
    [[nodiscard]] QString forWhom() const;

    // `line` as that user runs it in their own session: unchanged for Baylo's own user. On a Mac through
    // launchctl asuser and sudo, so that `defaults` reaches that user's preferences daemon and `$(id -u)`
    // names that user; on the stand-in with that HOME, which is how its tools tell users apart.
    [[nodiscard]] QString inSession(const QString& line) const;
    // Prints "dock", "session" or nothing: which of DomainReach this user's domain has.
    [[nodiscard]] QString reachCommand() const;
    // The domain file as XML, read without any preferences daemon.
    [[nodiscard]] QString readFileCommand() const;
    // Puts the property list at `source` in place of the domain file: converted beside it, given the file's
    // owner (when Baylo runs as root) and mode, then renamed over it, so a failure leaves the old file whole.
    [[nodiscard]] QString replaceFileCommand(const QString& source) const;

    // Every home under `homesFolder` with a Library folder, in name order (a user logged in may have Dock
    // settings only in their preferences daemon yet); `templateFolder` last, when it holds a Dock domain file.
    // An unreadable folder gives none.
    [[nodiscard]] static QList<DockUser> allWithPreferences(const QString& homesFolder, const QString& templateFolder);

private:
    QString m_home;
    bool m_template = false;
    uint m_uid = 0;
    uint m_gid = 0;
};

// Where the homes are, and the template's folder, on this system (empty on Linux: the stand-in has none).
[[nodiscard]] QString defaultHomesFolder();
[[nodiscard]] QString defaultTemplateFolder();

} // namespace baylo
