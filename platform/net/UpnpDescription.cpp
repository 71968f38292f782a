/*
 * Reads a few text fields of a UPnP description's root device with expat's streaming handlers. The
 * handlers share one TReader, passed as user data, which tracks the depth, how much of the path to
 * the device is matched and which field is open. Text gathers while a field is open and is trimmed
 * and checked when it closes. Parsing stops at the end of the root device or at a refusal, and a
 * refusal discards the values already found.
 */
#include "platform/net/UpnpDescription.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Element names reach the handlers as "namespace|local" (or the local name alone); only the
// local name is compared, since devices differ in how they write the namespace.
constexpr char NamespaceSeparator = '|';
constexpr std::array<std::string_view, 2> DevicePath = {"root", "device"};
// The order fixes the indexes into Values, which FriendlyName and ParseDeviceDescription rely on.
constexpr std::array<std::string_view, 4> Fields = {"friendlyName", "deviceType", "manufacturer",
                                                    "modelName"};
constexpr std::size_t FriendlyName = 0;
constexpr std::size_t NoField = Fields.size();

// "urn:x|device" gives "device"; a name without the separator is returned whole.
std::string_view LocalName(const XML_Char* name) {
    const std::string_view full(name);
    const std::size_t mark = full.rfind(NamespaceSeparator);
    return mark == std::string_view::npos ? full : full.substr(mark + 1);
}

struct TReader {
    XML_Parser Parser = nullptr;
    std::size_t Depth = 0;
    // How many elements of DevicePath the open elements match, from the root on.
    std::size_t Matched = 0;
    std::size_t Field = NoField; // the field element open right under the device
    bool FieldBroken = false;    // it holds markup or too much text
    // Tells a stop that voids the result from the ordinary stop at the end of the device, since
    // expat reports both as an aborted parse.
    bool Refused = false;
    std::string Text;
    std::array<std::optional<std::string>, Fields.size()> Values;

    void Stop(bool refused) {
        Refused = Refused || refused;
        XML_StopParser(Parser, XML_FALSE);
    }
    // Markup inside the name (which UPnP does not allow) would be dropped silently.
    void Break() {
        // A broken friendly name refuses the document; another broken field only loses its own
        // value.
        if (Field == FriendlyName)
            return Stop(true);
        FieldBroken = true;
    }
};

bool ValidText(std::string_view text) {
    return !text.empty() && text.size() <= UpnpLimits::MaxFriendlyName &&
           std::none_of(text.begin(), text.end(), [](char c) {
               // Without the cast, bytes of UTF-8 from 0x80 up would be negative where char is
               // signed, and would be taken for control characters.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

std::string TrimmedBlanks(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In a text of blanks alone first is the end and last the beginning, so the comparison yields
    // an empty string.
    return first < last ? std::string(first, last) : std::string();
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char**) {
    auto& reader = *static_cast<TReader*>(data);
    ++reader.Depth;
    // An element opened while a field is open is markup inside that field.
    if (reader.Field != NoField)
        return reader.Break();
    // Goes on only when the parent is the last matched element. In
    // root/device/deviceList/device/friendlyName the inner device has depth 4 with 2 matched, so
    // neither it nor its name is considered.
    if (reader.Matched + 1 != reader.Depth)
        return;
    const std::string_view local = LocalName(name);
    if (reader.Matched < DevicePath.size()) {
        if (local == DevicePath[reader.Matched])
            ++reader.Matched;
        return;
    }
    const auto field = std::find(Fields.begin(), Fields.end(), local);
    // The first occurrence of a field wins, even one that was stored as empty for being invalid.
    if (field != Fields.end() && !reader.Values[field - Fields.begin()]) {
        reader.Field = static_cast<std::size_t>(field - Fields.begin());
        reader.FieldBroken = false;
        reader.Text.clear();
    }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    auto& reader = *static_cast<TReader*>(data);
    // The depth of the element now closing, before it is left.
    const std::size_t depth = reader.Depth--;
    // Fields sit at depth 3; markup closing inside one is deeper and leaves the field open.
    if (reader.Field != NoField && depth == DevicePath.size() + 1) {
        std::string text = TrimmedBlanks(reader.Text);
        const bool valid = !reader.FieldBroken && ValidText(text);
        if (reader.Field == FriendlyName && !valid)
            return reader.Stop(true);
        reader.Values[reader.Field] = valid ? std::move(text) : std::string();
        reader.Field = NoField;
    } else if (reader.Matched == depth) {
        // The root device ends: nothing after it describes it.
        if (depth == DevicePath.size())
            return reader.Stop(false);
        --reader.Matched;
    }
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<TReader*>(data);
    if (reader.Field == NoField || reader.Depth != DevicePath.size() + 1 || reader.FieldBroken)
        return;
    // Expat may deliver one text in several pieces, so they are joined here and judged only in
    // EndElement.
    reader.Text.append(text, static_cast<std::size_t>(length));
    // With a limit of 253 this is 1012 bytes, which bounds the memory one field can take.
    if (reader.Text.size() > 4 * UpnpLimits::MaxFriendlyName) // blanks around it included
        reader.Break();
}

void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<TReader*>(data)->Stop(true);
}

} // namespace

TUpnpDevice ParseDeviceDescription(std::string_view description) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, NamespaceSeparator), &XML_ParserFree);
    // XML_Parse takes the length as an int, so a larger description is turned away before the cast
    // below.
    if (!parser || description.size() > static_cast<std::size_t>(INT32_MAX))
        return {};
    TReader reader;
    reader.Parser = parser.get();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), Characters);
    XML_SetStartDoctypeDeclHandler(parser.get(), Doctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // The status is not looked at: a stop by a handler and malformed XML both end in an error, and
    // values completed before it still count.
    XML_Parse(parser.get(), description.data(), static_cast<int>(description.size()), XML_TRUE);
    if (reader.Refused)
        return {};
    return {reader.Values[FriendlyName], reader.Values[1].value_or(""),
            reader.Values[2].value_or(""), reader.Values[3].value_or("")};
}
