/*
 * Turns presets into JSON objects and back, and derives the folder, file paths and date text they
 * use. Reading is strict: fromJson checks that each member is present and of the right kind, and
 * throws PresetFormatError at the first one that is not, so no half-filled preset comes out of it.
 * A preset's path is built from its id, and is empty when the id cannot name a file.
 */
#include "app/presets/preset.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <limits>

namespace baylo {

namespace {

// Returns a reference into the object, which must outlive its use. A missing member throws instead
// of giving a null value.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw PresetFormatError(std::string("preset member \"") + key + "\" is missing");
    return *it;
}

QString textMember(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = member(object, key);
    if (!value.is_string())
        throw PresetFormatError(std::string("preset member \"") + key + "\" must be a string, not " +
                                value.type_name());
    return QString::fromStdString(value.get_ref<const std::string&>());
}

int intMember(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = member(object, key);
    if (!value.is_number_integer())
        throw PresetFormatError(std::string("preset member \"") + key + "\" must be an integer, not " +
                                (value.is_number() ? "a real number" : value.type_name()));
    // The library stores unsigned and signed numbers apart, so each is compared in its own type. A
    // huge unsigned value read as signed could turn negative and pass. 2147483647 is accepted,
    // 2147483648 is out of range.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                          : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits)
        throw PresetFormatError(std::string("preset member \"") + key + "\" is out of range");
    return int(value.get<std::int64_t>());
}

} // namespace

Preset::Preset(QString id, QString name, QString date, int appCount, Tweaks tweaks)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_date(std::move(date))
    , m_appCount(appCount)
    , m_tweaks(std::move(tweaks))
{
}

QString Preset::plist() const
{
    if (!namesFile())
        return {};
    return presetFolder() + QLatin1Char('/') + m_id + QStringLiteral(".plist");
}

bool Preset::isPresetFileId(const QString& id)
{
    // Nineteen digits are as many as the largest 64-bit signed number has.
    if (id.isEmpty() || id.size() > 19)
        return false;
    // Compares with the ASCII digits, where QChar::isDigit would also accept those of other
    // scripts. Slashes and dots are refused too, so the id cannot lead out of the preset folder.
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

nlohmann::ordered_json Preset::toJson() const
{
    // An ordered object keeps the order of insertion, so the members are written in the order
    // below.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = m_id.toStdString();
    object["name"] = m_name.toStdString();
    object["date"] = m_date.toStdString();
    object["appCount"] = m_appCount;
    object["tweaks"] = m_tweaks;
    return object;
}

Preset Preset::fromJson(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        throw PresetFormatError(std::string("a preset must be an object, not ") + object.type_name());
    QString id = textMember(object, "id");
    QString name = textMember(object, "name");
    QString date = textMember(object, "date");
    const int appCount = intMember(object, "appCount");
    const auto& tweaks = member(object, "tweaks");
    if (!tweaks.is_object())
        throw PresetFormatError(std::string("preset member \"tweaks\" must be an object, not ") + tweaks.type_name());
    return Preset(std::move(id), std::move(name), std::move(date), appCount, tweaks);
}

QString presetFolder()
{
    const QByteArray home = qgetenv("HOME");
    // The temporary folder is used when HOME is not set at all; a variable that is set but empty
    // does not lead there.
    const QString base = qEnvironmentVariableIsSet("HOME") ? QFile::decodeName(home) : QStringLiteral("/tmp");
    return base + QStringLiteral("/.baylo_presets");
}

QString presetIndexFile() { return presetFolder() + QStringLiteral("/index.json"); }

// Local time without a zone, with three decimals, or six when there are microseconds left: a
// fraction of 250000 ends in .250, and 250017 in .250017.
QString presetDate(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    // Floor division keeps the sub-second part positive for times before 1970.
    std::int64_t seconds = micros / 1'000'000;
    std::int64_t fraction = micros % 1'000'000;
    // C++ division rounds towards zero. One microsecond before 1970 gives 0 seconds and a fraction
    // of -1, corrected here to -1 seconds and 999999.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(fraction / 1000));
    if (fraction % 1000 != 0)
        text += QString::asprintf("%03d", int(fraction % 1000));
    return text;
}

} // namespace baylo
