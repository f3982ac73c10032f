/*
 * Turns an XML property list into a tree of PlistValue and back into XML. Reading is a recursive
 * descent over one forward-only QXmlStreamReader: nextElement steps between elements, elementText
 * takes a leaf's content, and readValue builds a value, calling itself for members and items. They
 * share the reader's position, so what one leaves behind is where the next starts. Input outside
 * the expected form ends in refuse, which throws. Writing walks the same tree, with the depth
 * choosing between indented and single-line output.
 */
#include "app/storage/plist.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace baylo {

namespace {

// A Dock domain nests five deep at most (domain, section, tile, tile-data, file-data); this leaves room
// for anything a future Dock adds while keeping a hostile file from exhausting the stack.
constexpr int kMaxDepth = 32;

[[noreturn]] void refuse(const QXmlStreamReader& xml, const QString& why)
{
    // The line number is filled in before the reason, so a "%1" inside a key quoted in the reason
    // stays as it is.
    throw PlistError(QStringLiteral("not a property list Baylo can read (line %1): %2")
                         .arg(xml.lineNumber())
                         .arg(why)
                         .toStdString());
}

// Moves to the next element start or the end of the enclosing element, passing over white space and
// comments; anything else between elements is refused.
bool nextElement(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                refuse(xml, QStringLiteral("text outside an element"));
            break;
        case QXmlStreamReader::Invalid:
            refuse(xml, xml.errorString());
        default:
            break;
        }
    }
    refuse(xml, QStringLiteral("it ends early"));
}

QString elementText(QXmlStreamReader& xml)
{
    // A child element sets the reader's error rather than throwing, so the text counts only after
    // the check below. On success the reader stands on the end tag.
    const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError())
        refuse(xml, xml.errorString());
    return text;
}

// Expects the reader on the value's start tag and leaves it on the matching end tag, so that the
// caller's nextElement finds a sibling or the end of the parent. The root has depth 0; a value at
// depth 33 is refused before its content is read.
PlistValue readValue(QXmlStreamReader& xml, int depth)
{
    if (depth > kMaxDepth)
        refuse(xml, QStringLiteral("nested too deep"));
    const QStringView name = xml.name();
    using Type = PlistValue::Type;
    if (name == u"dict") {
        PlistValue dict = PlistValue::dict();
        while (nextElement(xml)) {
            if (xml.name() != u"key")
                refuse(xml, QStringLiteral("a dictionary entry without its key"));
            QString key = elementText(xml);
            if (!nextElement(xml))
                refuse(xml, QStringLiteral("the key \"%1\" has no value").arg(key));
            // find stops at the first match, so a second entry under the same key could never be
            // looked up.
            if (dict.find(key))
                refuse(xml, QStringLiteral("the key \"%1\" is there twice").arg(key));
            PlistValue value = readValue(xml, depth + 1);
            // Key and value go in together: keys[i] belongs to values[i], and lookups rely on both
            // lists having equal length.
            dict.keys.append(std::move(key));
            dict.values.push_back(std::move(value));
        }
        return dict;
    }
    if (name == u"array") {
        PlistValue array = PlistValue::array();
        while (nextElement(xml))
            array.values.push_back(readValue(xml, depth + 1));
        return array;
    }
    if (name == u"true" || name == u"false") {
        PlistValue b = PlistValue::of(Type::boolean);
        b.flag = name == u"true";
        // Even an empty boolean has an end tag, which this call consumes; a true result would mean
        // a child element.
        if (nextElement(xml))
            refuse(xml, QStringLiteral("a boolean with content"));
        return b;
    }
    static const std::pair<const char16_t*, Type> scalars[] = {
        {u"string", Type::string}, {u"integer", Type::integer}, {u"real", Type::real},
        {u"date", Type::date},     {u"data", Type::data},
    };
    for (const auto& [element, type] : scalars) {
        if (name == element) {
            PlistValue v = PlistValue::of(type, elementText(xml));
            // White space counts in a string but is only layout around the other scalars: an
            // integer written as " 48 " is kept as "48".
            if (type != Type::string)
                v.text = v.text.trimmed();
            // Base64 may be wrapped over indented lines; without the breaks, the same data
            // compares equal however it was laid out.
            if (type == Type::data)
                v.text.remove(QRegularExpression(QStringLiteral("\\s")));
            return v;
        }
    }
    refuse(xml, QStringLiteral("unknown element <%1>").arg(name));
}

// depth < 0: all on one line.
void writeValue(QByteArray& out, const PlistValue& v, int depth)
{
    const bool oneLine = depth < 0;
    const QByteArray indent = oneLine ? QByteArray() : QByteArray(depth, '\t');
    const char* nl = oneLine ? "" : "\n";
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped().toUtf8(); };
    const auto scalar = [&](const char* element, const QString& text) {
        if (text.isEmpty()) {
            out += indent + '<' + element + "/>" + QByteArray(nl);
            return;
        }
        out += indent + '<' + element + '>' + escaped(text) + "</" + element + ">" + QByteArray(nl);
    };
    using Type = PlistValue::Type;
    switch (v.type) {
    case Type::dict:
        if (v.keys.isEmpty()) {
            out += indent + "<dict/>" + nl;
            return;
        }
        out += indent + "<dict>" + nl;
        for (qsizetype i = 0; i < v.keys.size(); ++i) {
            out += (oneLine ? QByteArray() : indent + '\t') + "<key>" + escaped(v.keys[i]) + "</key>" + nl;
            // Single-line mode must pass -1 down unchanged; adding 1 would give 0 and switch the
            // nested value to indented output.
            writeValue(out, v.values[std::size_t(i)], oneLine ? depth : depth + 1);
        }
        out += indent + "</dict>" + nl;
        return;
    case Type::array:
        if (v.values.empty()) {
            out += indent + "<array/>" + nl;
            return;
        }
        out += indent + "<array>" + nl;
        for (const PlistValue& item : v.values)
            writeValue(out, item, oneLine ? depth : depth + 1);
        out += indent + "</array>" + nl;
        return;
    case Type::boolean:
        out += indent + (v.flag ? "<true/>" : "<false/>") + nl;
        return;
    case Type::string:
        scalar("string", v.text);
        return;
    case Type::integer:
        scalar("integer", v.text);
        return;
    case Type::real:
        scalar("real", v.text);
        return;
    case Type::date:
        scalar("date", v.text);
        return;
    case Type::data:
        scalar("data", v.text);
        return;
    }
}

} // namespace

const PlistValue* PlistValue::find(QStringView key) const
{
    const qsizetype i = keys.indexOf(key);
    return i < 0 ? nullptr : &values[std::size_t(i)];
}

// The pointer goes into the values vector, so a later set that adds a member, or a remove, may
// leave it dangling.
PlistValue* PlistValue::find(QStringView key)
{
    const qsizetype i = keys.indexOf(key);
    return i < 0 ? nullptr : &values[std::size_t(i)];
}

QString PlistValue::textOf(QStringView key) const
{
    const PlistValue* v = find(key);
    return v && v->type == Type::string ? v->text : QString();
}

qint64 PlistValue::integerOf(QStringView key, qint64 otherwise) const
{
    const PlistValue* v = find(key);
    if (!v || v->type != Type::integer)
        return otherwise;
    bool ok = false;
    // The whole text has to be a decimal number that fits 64 bits: "12abc" and
    // "9223372036854775808" both give `otherwise`.
    const qint64 n = v->text.toLongLong(&ok);
    return ok ? n : otherwise;
}

void PlistValue::set(const QString& key, PlistValue value)
{
    if (PlistValue* v = find(key)) {
        *v = std::move(value);
        return;
    }
    keys.append(key);
    values.push_back(std::move(value));
}

bool PlistValue::remove(QStringView key)
{
    const qsizetype i = keys.indexOf(key);
    if (i < 0)
        return false;
    // Both lists drop the same index; removing from one alone would pair later keys with the wrong
    // values.
    keys.removeAt(i);
    values.erase(values.begin() + i);
    return true;
}

PlistValue parsePlistXml(const QByteArray& bytes)
{
    if (bytes.startsWith("bplist"))
        throw PlistError("a binary property list; Baylo reads the XML that `defaults export` prints");
    QXmlStreamReader xml(bytes);
    if (!nextElement(xml) || xml.name() != u"plist")
        refuse(xml, QStringLiteral("no <plist> element"));
    if (!nextElement(xml))
        refuse(xml, QStringLiteral("an empty <plist>"));
    PlistValue root = readValue(xml, 0);
    // readValue stopped at the value's end tag, so the next step has to be the end of the plist
    // element.
    if (nextElement(xml))
        refuse(xml, QStringLiteral("more than one value in <plist>"));
    // Reads on to the end so that broken XML after the root is noticed too. The error is checked
    // inside the loop because atEnd is also true after an error.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement || xml.hasError())
            refuse(xml, xml.hasError() ? xml.errorString() : QStringLiteral("content after </plist>"));
    return root;
}

QByteArray writePlistXmlValue(const PlistValue& value)
{
    QByteArray out;
    writeValue(out, value, -1);
    return out;
}

QByteArray writePlistXml(const PlistValue& root)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

} // namespace baylo
