#include "app/screens/models/rules.h"

#include "app/screens/models/screentext.h"

namespace baylo {

QString Rules::modeCardTitle(bool busy, bool minimal) const { return baylo::modeCardTitle(busy, minimal); }

QString Rules::modeCardSubtitle(bool busy, bool stabilizing, bool minimal) const
{
    return baylo::modeCardSubtitle(busy, stabilizing, minimal);
}

bool Rules::modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing) const
{
    return baylo::modeTabReacts(tabMinimal, minimal, busy, stabilizing);
}

} // namespace baylo
