#include "app/presets/presetname.h"

#include "app/storage/text.h"

#include <algorithm>

namespace baylo {

QString presetNameProblem(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (std::any_of(trimmed.begin(), trimmed.end(), isControlCharacter))
        return QStringLiteral("A preset name must be one line without tabs or other control characters");
    if (trimmed.size() > kMaxPresetNameLength)
        return QStringLiteral("A preset name can have at most %1 characters").arg(kMaxPresetNameLength);
    return {};
}

} // namespace baylo
