#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace baylo {

// The screens' texts and decisions that are not colours (see screentext.h), for QML.
class Rules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString modeCardTitle(bool busy, bool minimal) const;
    Q_INVOKABLE QString modeCardSubtitle(bool busy, bool heldByAnother, bool stabilizing, bool minimal) const;
    Q_INVOKABLE bool modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing) const;
    // Whether a key press acts on a focused button: Space, Return or Enter without Ctrl, Alt or Meta,
    // and not a repeat of a held key (one press, one action).
    Q_INVOKABLE bool activates(int key, int modifiers, bool autoRepeat) const;
    // Where a key moves the focus: 1 for Tab, -1 for Shift+Tab (Backtab, or Tab with Shift as some
    // platforms and test tools send it), 0 for any other key.
    Q_INVOKABLE int tabStep(int key, int modifiers) const;
    // The scroll position that brings [top, top + height] of the content into a view of
    // `viewHeight` with `margin` to spare, moving as little as it can; `contentY` when it is in view.
    Q_INVOKABLE double scrollToReveal(double contentY, double viewHeight, double contentHeight, double top,
                                      double height, double margin) const;
    // The scroll position after a wheel step of `step` pixels (positive scrolls towards the top), kept
    // within the content.
    Q_INVOKABLE double scrolledBy(double contentY, double viewHeight, double contentHeight, double step) const;
};

} // namespace baylo
