#pragma once

#include <QCborMap>
#include <QCborValue>

namespace baylo::test {

// The host's answer to "ensureVisible" when the status item is up: visible, square, with its icon.
inline QCborMap statusItemReply(bool visible = true, double length = -2.0, bool hasImage = true)
{
    QCborMap map;
    map.insert(QStringLiteral("visible"), visible);
    map.insert(QStringLiteral("length"), length);
    map.insert(QStringLiteral("hasImage"), hasImage);
    return map;
}

} // namespace baylo::test
