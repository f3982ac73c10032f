/*
 * Gives QML the preset screens' looks and texts. Apart from listHeight(), the methods compute
 * nothing themselves: they pass their arguments to a free function, and the look methods wrap its
 * result in a value type for QML. Where a look needs the accent, accent(minimal) supplies it.
 */
#include "app/screens/presets/presetview.h"

#include "app/presets/presetlisttext.h"

namespace baylo {

double PresetView::listHeight(double contentHeight, int count) const
{
    // An empty list returns here too, so the division below never sees a count of zero.
    if (count <= kRowsShown)
        return contentHeight;
    // Ten rows of 50 give a content height of 500, and so a list height of 350.
    return contentHeight / count * kRowsShown;
}

QString PresetView::subtitle(int appCount, const QString& date) const { return presetSubtitle(appCount, date); }

LookValue PresetView::presetCard(bool dark) const { return LookValue(presetCardLook(dark)); }

LookValue PresetView::loadPill(bool dark, bool minimal) const { return LookValue(loadPillLook(dark, accent(minimal))); }

GlowLookValue PresetView::glowSave(double pulse, bool dark, bool minimal) const
{
    return GlowLookValue(glowSaveLook(pulse, dark, accent(minimal)));
}

LookValue PresetView::textField(bool focused, bool dark, bool minimal) const
{
    return LookValue(textFieldLook(focused, dark, accent(minimal)));
}

LookValue PresetView::editFrame(bool dark) const { return LookValue(editFrameLook(dark)); }
LookValue PresetView::editCard(bool dark) const { return LookValue(editCardLook(dark)); }

LookValue PresetView::editSegment(bool selected, bool dark, bool minimal) const
{
    return LookValue(editSegmentLook(selected, dark, accent(minimal)));
}

// This look is the same in both schemes, hence no `dark` argument.
LookValue PresetView::editFill(bool minimal) const { return LookValue(editFillLook(accent(minimal))); }
LookValue PresetView::editCancel(bool dark) const { return LookValue(editCancelLook(dark)); }
LookValue PresetView::editSave(bool dark, bool minimal) const { return LookValue(editSaveLook(dark, accent(minimal))); }

} // namespace baylo
