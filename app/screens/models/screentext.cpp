#include "app/screens/models/screentext.h"

#include "app/presets/editpresetmodel.h"

namespace baylo {

QString modeCardTitle(bool busy, bool minimal)
{
    if (busy)
        return QStringLiteral("Switching…");
    return minimal ? QStringLiteral("Minimal Mode") : QStringLiteral("Normal Mode");
}

QString modeCardSubtitle(bool busy, bool heldByAnother, bool stabilizing, bool minimal)
{
    // A command in a terminal holds the Dock: the user learns why nothing here reacts.
    if (busy && heldByAnother)
        return QStringLiteral("Another Baylo is changing the Dock…");
    if (busy)
        return QStringLiteral("Please wait…");
    if (stabilizing)
        return QStringLiteral("Dock is settling — please wait…");
    return minimal ? QStringLiteral("Only running apps are visible") : QStringLiteral("All pinned apps are visible");
}

bool modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing)
{
    return tabMinimal != minimal && !busy && !stabilizing;
}

QString sizeValueText(double px) { return pxCaption(px); }

// Same rounding as the edit dialog's caption; only the word for "off" differs on the home screen.
QString speedValueText(double ahSpeed)
{
    return ahSpeed > 0.05 ? speedCaption(ahSpeed) : QStringLiteral("No animation");
}

QString delayValueText(double ahDelay) { return delayCaption(ahDelay); }

} // namespace baylo
