#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest prints a failed QString comparison as readable text rather than as 2-byte objects.
// Found by argument-dependent lookup, so it lives beside QString.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << ']';
}
