/*
 * Gives QML its access to the shared mode card texts and decisions, and works out key handling and
 * scroll positions. The methods hold no state: each result depends on the arguments alone, and the
 * scroll methods return a position for the caller to apply.
 */
#include "app/screens/models/rules.h"

#include "app/screens/models/screentext.h"

#include <algorithm>

namespace baylo {

QString Rules::modeCardTitle(bool busy, bool minimal) const { return baylo::modeCardTitle(busy, minimal); }

QString Rules::modeCardSubtitle(bool busy, bool heldByAnother, bool stabilizing, bool minimal) const
{
    return baylo::modeCardSubtitle(busy, heldByAnother, stabilizing, minimal);
}

bool Rules::modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing) const
{
    return baylo::modeTabReacts(tabMinimal, minimal, busy, stabilizing);
}

bool Rules::activates(int key, int modifiers, bool autoRepeat) const
{
    // Shift is not in the mask, so Shift with Space still activates.
    if (autoRepeat || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

double Rules::scrollToReveal(double contentY, double viewHeight, double contentHeight, double top, double height,
                             double margin) const
{
    double y = contentY;
    // With a view of 100 at position 0, an item at 150 of height 20 and a margin of 10 ends at
    // 180, so the view moves to 80.
    if (top + height + margin > y + viewHeight)
        y = top + height + margin - viewHeight;
    // The top wins when the item is taller than the view.
    if (top - margin < y)
        y = top - margin;
    // The inner max keeps the upper bound from going below 0 when the content is shorter than the
    // view, as std::clamp needs ordered bounds.
    return std::clamp(y, 0.0, std::max(0.0, contentHeight - viewHeight));
}

int Rules::tabStep(int key, int modifiers) const
{
    if (key == Qt::Key_Backtab)
        return -1;
    if (key != Qt::Key_Tab)
        return 0;
    return (modifiers & Qt::ShiftModifier) != 0 ? -1 : 1;
}

double Rules::scrolledBy(double contentY, double viewHeight, double contentHeight, double step) const
{
    return std::clamp(contentY - step, 0.0, std::max(0.0, contentHeight - viewHeight));
}

} // namespace baylo
