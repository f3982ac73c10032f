/*
 * Checks a name against the one-line rule and answers with a sentence about the first part it
 * breaks, or an empty string; a blank name passes, since trimming leaves nothing to object to.
 */
#include "app/presets/presetname.h"

#include "app/storage/text.h"

#include <algorithm>

namespace baylo {

QString oneLineNameProblem(const QString& name, const QString& subject)
{
    const QString trimmed = name.trimmed();
    if (std::any_of(trimmed.begin(), trimmed.end(), isControlCharacter))
        return QStringLiteral("%1 must be one line without tabs or other control characters").arg(subject);
    if (trimmed.size() > kMaxPresetNameLength)
        return QStringLiteral("%1 can have at most %2 characters").arg(subject).arg(kMaxPresetNameLength);
    return {};
}

QString presetNameProblem(const QString& name) { return oneLineNameProblem(name, QStringLiteral("A preset name")); }

} // namespace baylo
