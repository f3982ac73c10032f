/*
 * Checks the property list reader and writer against each other and against fixed inputs. The
 * first test reads a mixed document and two fixtures, writes each back and compares values and
 * bytes, then looks at single entries of the mixed one. The second feeds the reader inputs it must
 * refuse with PlistError. The fixtures come from a folder fixed at compile time by BAYLO_FIXTURES.
 */
#include "app/storage/plist.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace baylo;

namespace {

QByteArray fixture(const char* name)
{
    // A failed open is reported by name but does not stop the test. That matters for the binary
    // case below: empty bytes are refused as well, so only this check would show that the fixture
    // was not read.
    QFile file(QStringLiteral(BAYLO_FIXTURES "/dock/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// Writing back what was read changes nothing a reader sees: every type, the keys' order, texts that need
// escaping, the numbers' own spelling, empty containers; and a second round gives the same bytes.
TEST(Plist, WhatIsReadIsWrittenBackAsItWas)
{
    const QByteArray mixed = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>zeta</key><string>a &amp; b &lt;c&gt; "d" Ω</string>
	<key>alpha</key><integer>-0042</integer>
	<key>size</key><real>80.50</real>
	<key>when</key><date>2024-01-02T03:04:05Z</date>
	<key>book</key><data>
	Ym9v
	aw==
	</data>
	<key>on</key><true/>
	<key>off</key><false/>
	<key>none</key><dict/>
	<key>list</key><array><array/><string></string><dict><key>k</key><string>  spaced  </string></dict></array>
</dict>
</plist>
)";
    for (const QByteArray& xml : {mixed, fixture("ventura-xml.plist"), fixture("old-macos.plist")}) {
        const PlistValue read = parsePlistXml(xml);
        const QByteArray written = writePlistXml(read);
        // Compares values, not the bytes of the source, since the writer may lay the text out
        // differently. From the first written form on, the bytes must stay the same.
        EXPECT_EQ(parsePlistXml(written), read);
        EXPECT_EQ(writePlistXml(parsePlistXml(written)), written);
    }
    const PlistValue m = parsePlistXml(mixed);
    EXPECT_EQ(m.keys, (QStringList{"zeta", "alpha", "size", "when", "book", "on", "off", "none", "list"}));
    EXPECT_EQ(m.textOf(u"zeta"), QString::fromUtf8("a & b <c> \"d\" Ω"));
    // The number keeps its spelling as text, -0042, and becomes -42 only when asked for as an
    // integer.
    EXPECT_EQ(m.find(u"alpha")->text, "-0042");
    EXPECT_EQ(m.integerOf(u"alpha", 0), -42);
    EXPECT_EQ(m.find(u"size")->text, "80.50");
    // The line breaks and tabs inside the data element are dropped, which joins its two lines.
    EXPECT_EQ(m.find(u"book")->text, "Ym9vaw==");
    EXPECT_TRUE(m.find(u"on")->flag);
    EXPECT_EQ(m.find(u"list")->values[2].textOf(u"k"), "  spaced  ");
}

TEST(Plist, WhatIsNotAnXmlPropertyListIsRefused)
{
    // Forty arrays, all properly closed, so nothing but the depth can be the reason for refusing
    // it.
    const QByteArray deep =
        QByteArray("<plist>") + QByteArray("<array>").repeated(40) + QByteArray("</array>").repeated(40) + "</plist>";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"binary", fixture("sonoma-binary.plist")},
        {"empty", ""},
        {"not XML", "defaults: no such domain"},
        {"no plist element", "<dict/>"},
        {"empty plist", "<plist></plist>"},
        {"two values", "<plist><dict/><dict/></plist>"},
        {"cut short", "<plist><dict><key>a</key><string>b</string>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"key twice", "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>"},
        {"text between elements", "<plist><array>stray<true/></array></plist>"},
        {"element inside a string", "<plist><string>a<b/></string></plist>"},
        {"nested too deep", deep},
    };
    for (const auto& c : cases)
        EXPECT_THROW((void)parsePlistXml(c.bytes), PlistError) << c.what;
}
