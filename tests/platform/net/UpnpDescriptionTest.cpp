/*
 * Feeds device descriptions, whole, cut, malformed or hostile, to the two parsers and compares
 * what they take from the root device. The helpers build the XML around a given name and place an
 * embedded device with a name of its own behind it, so that a parser picking the wrong device is
 * noticed. The table covers the friendly name alone; the last test covers the other fields and
 * shows that they are judged one by one, while a document type declaration voids the description.
 */
#include "platform/net/UpnpDescription.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A root device's description with NAME as its friendlyName, as minidlna writes it.
std::string Description(const std::string& name, const std::string& before = "") {
    // The name goes in unescaped, so a row can pass references or markup through it. The text in
    // before lands between the XML declaration and the root element, the place where a DOCTYPE may
    // stand.
    return "<?xml version=\"1.0\"?>\r\n" + before +
           "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion>"
           "<device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>"
           "<friendlyName>" +
           name +
           "</friendlyName><manufacturer>Justin Maggard</manufacturer>"
           "<deviceList><device><friendlyName>inner</friendlyName></device></deviceList>"
           "</device></root>";
}

// A reply cut at its bound just after the name's end tag.
std::string CutAfterName(const std::string& name) {
    const std::string whole = Description(name);
    const std::string end = "</friendlyName>";
    // The first end tag found is the root device's own, so the embedded device and the closing
    // tags are lost and the text is no longer well-formed.
    return whole.substr(0, whole.find(end) + end.size());
}

// Entities each ten times the one before: a few hundred bytes that would expand to gigabytes.
std::string Laughs() {
    // Ten entities, l0 to l9. l1 is ten times l0, and so on, so one &l9; stands for 10^9 copies of
    // three bytes, about 3 GB.
    std::string dtd = "<!DOCTYPE root [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    // Closes both the list of entities and the DOCTYPE itself, so the result can stand directly
    // before the root element.
    return dtd + "]>";
}

struct TDescriptionCase {
    const char* Name;
    std::string Xml;
    // No value means that the parser must report no name at all, which is not the same as an empty
    // one.
    std::optional<std::string> Expected;
};

class FriendlyName : public testing::TestWithParam<TDescriptionCase> {};

TEST_P(FriendlyName, IsTheRootDevicesOwn) {
    EXPECT_EQ(ParseFriendlyName(GetParam().Xml), GetParam().Expected);
}

// Opens the path to the name without a namespace, which the parser accepts as well as the UPnP
// one.
const std::string Prefix = "<root><device><friendlyName>";

// What matters is where the fault lies. Broken markup before the name's end tag refuses it, while
// garbage or a cut after it does no harm. The name comes out as UTF-8 without outer blanks: the
// Latin-1 byte E9 becomes C3 A9. A name of 253 letters is taken and one of 254 is refused, not
// shortened. A DOCTYPE refuses the description even when it declares no entity.
INSTANTIATE_TEST_SUITE_P(
    Cases, FriendlyName,
    testing::Values(
        TDescriptionCase{"MiniDlna", Description("Living Room Media"), "Living Room Media"},
        TDescriptionCase{"Trimmed", Description("\n\t  Den TV \r\n"), "Den TV"},
        TDescriptionCase{"PredefinedAndCharacterReferences",
                         Description("Tom &amp; Jerry&#x2019;s &#xAC70;&#xC2E4;"),
                         "Tom & Jerry\xE2\x80\x99s \xEA\xB1\xB0\xEC\x8B\xA4"},
        TDescriptionCase{"Latin1Declared",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root><device>"
                         "<friendlyName>Caf\xE9</friendlyName></device></root>",
                         "Caf\xC3\xA9"},
        TDescriptionCase{"PrefixedNamespace",
                         "<u:root xmlns:u=\"urn:schemas-upnp-org:device-1-0\"><u:device>"
                         "<u:friendlyName>NAS</u:friendlyName></u:device></u:root>",
                         "NAS"},
        TDescriptionCase{"CutAfterTheName", CutAfterName("Cut TV"), "Cut TV"},
        TDescriptionCase{"GarbageAfterTheName", Prefix + "Kept</friendlyName><<<&&&", "Kept"},
        TDescriptionCase{"OnlyAnEmbeddedDevice",
                         "<root><device><deviceList><device><friendlyName>inner</friendlyName>"
                         "</device></deviceList></device></root>",
                         std::nullopt},
        TDescriptionCase{"NotUnderRoot",
                         "<scpd><device><friendlyName>x</friendlyName></device></scpd>",
                         std::nullopt},
        TDescriptionCase{"Empty", Description("   "), std::nullopt},
        TDescriptionCase{"ControlCharacter", Description("bad&#x7F;name"), std::nullopt},
        TDescriptionCase{"TooLong", Description(std::string(254, 'a')), std::nullopt},
        TDescriptionCase{"LongestTaken", Description(std::string(253, 'a')), std::string(253, 'a')},
        TDescriptionCase{"MarkupInTheName", Description("a<b>c</b>d"), std::nullopt},
        TDescriptionCase{"Doctype", Description("Plain", "<!DOCTYPE root>"), std::nullopt},
        TDescriptionCase{"EntityBomb", Description("&l9;", Laughs()), std::nullopt},
        TDescriptionCase{"ExternalEntity",
                         Description("&x;", "<!DOCTYPE root [<!ENTITY x SYSTEM "
                                            "\"file:///etc/hostname\">]>"),
                         std::nullopt},
        TDescriptionCase{"UndefinedEntity", Description("&x;"), std::nullopt},
        TDescriptionCase{"MalformedBefore", "<root><device><x></y><friendlyName>a</friendlyName>",
                         std::nullopt},
        TDescriptionCase{"InvalidUtf8", Description("bad\xFF\xFE"), std::nullopt},
        TDescriptionCase{"NotXml", "HTTP/1.1 200 OK", std::nullopt},
        TDescriptionCase{"Nothing", "", std::nullopt}),
    RowName);

} // namespace

namespace {

TEST(DeviceDescription, TypeManufacturerAndModelOfTheRootDevice) {
    const TUpnpDevice device = ParseDeviceDescription(
        Description("Den", "") + "<!-- the inner device's fields are not the root's -->");
    EXPECT_EQ(device.FriendlyName, "Den");
    EXPECT_EQ(device.DeviceType, "urn:schemas-upnp-org:device:MediaServer:1");
    EXPECT_EQ(device.Manufacturer, "Justin Maggard");
    // The sample has no modelName element; a missing field reads as empty.
    EXPECT_EQ(device.ModelName, "");

    // The element inside the manufacturer empties that field alone; the name and the model are
    // still read. The embedded device's modelName comes later and must not replace the root's.
    const TUpnpDevice model = ParseDeviceDescription(
        "<root><device><friendlyName>P</friendlyName><manufacturer>A<b/>B</manufacturer>"
        "<modelName> LaserJet 400 </modelName><deviceList><device><modelName>inner</modelName>"
        "</device></deviceList></device></root>");
    EXPECT_EQ(model.FriendlyName, "P");
    EXPECT_EQ(model.Manufacturer, "") << "markup drops the field";
    EXPECT_EQ(model.ModelName, "LaserJet 400");

    const TUpnpDevice refused = ParseDeviceDescription(Description("Plain", "<!DOCTYPE root>"));
    // The sample does contain a device type, so an empty one shows that the DOCTYPE stopped the
    // reading.
    EXPECT_EQ(refused.DeviceType, "");
}

} // namespace
