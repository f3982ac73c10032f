#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace baylo {

// A property list that is not one Baylo can read; what() says where.
class PlistError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of an XML property list, kept so that writing it back changes nothing Baylo did not touch:
// numbers, dates and data keep their text, and a dictionary keeps its keys' order.
struct PlistValue {
    enum class Type { dict, array, string, integer, real, boolean, date, data };

    Type type = Type::string;
    QString text; // a string; the text of an integer, a real, a date or data
    bool flag = false;
    QStringList keys;               // a dictionary's, in order
    std::vector<PlistValue> values; // a dictionary's values beside their keys, or an array's items

    [[nodiscard]] static PlistValue of(Type type, QString text = {})
    {
        PlistValue v;
        v.type = type;
        v.text = std::move(text);
        return v;
    }
    [[nodiscard]] static PlistValue dict() { return of(Type::dict); }
    [[nodiscard]] static PlistValue array() { return of(Type::array); }
    [[nodiscard]] static PlistValue string(QString text) { return of(Type::string, std::move(text)); }
    [[nodiscard]] static PlistValue integer(qint64 value) { return of(Type::integer, QString::number(value)); }

    [[nodiscard]] bool isDict() const { return type == Type::dict; }
    [[nodiscard]] bool isArray() const { return type == Type::array; }
    [[nodiscard]] const PlistValue* find(QStringView key) const;
    [[nodiscard]] PlistValue* find(QStringView key);
    // A string member's text; empty when absent or not a string.
    [[nodiscard]] QString textOf(QStringView key) const;
    // An integer member's value; `otherwise` when absent or not an integer.
    [[nodiscard]] qint64 integerOf(QStringView key, qint64 otherwise) const;
    // Replaces the member `key`, or adds it at the end.
    void set(const QString& key, PlistValue value);
    bool remove(QStringView key);

    bool operator==(const PlistValue&) const = default;
};

// Reads an XML property list (what `defaults export … -` prints). Throws PlistError for anything else: a
// binary one, broken XML, an unknown element, nesting deeper than a Dock domain ever goes.
[[nodiscard]] PlistValue parsePlistXml(const QByteArray& xml);
// The XML property list of `root`, as the system's tools write one.
[[nodiscard]] QByteArray writePlistXml(const PlistValue& root);
// One value as XML on one line, without the document around it: what `defaults write` takes as a value.
[[nodiscard]] QByteArray writePlistXmlValue(const PlistValue& value);

} // namespace baylo
