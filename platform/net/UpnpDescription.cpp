/*
 * Pulls the friendly name of the root device out of a UPnP description with a streaming expat
 * parse. The handlers share one TReader, which follows the open elements along root, device,
 * friendlyName and collects text only inside the last. The parse ends early, either with the name
 * in hand or with the document refused.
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
constexpr std::array<std::string_view, 3> NamePath = {"root", "device", "friendlyName"};

std::string_view LocalName(const XML_Char* name) {
    const std::string_view full(name);
    const std::size_t mark = full.rfind(NamespaceSeparator);
    return mark == std::string_view::npos ? full : full.substr(mark + 1);
}

// Matched never exceeds Depth; the two are equal just when the innermost open element lies on
// NamePath.
struct TReader {
    XML_Parser Parser = nullptr;
    std::size_t Depth = 0;
    // How many elements of NamePath the open elements match, from the root on.
    std::size_t Matched = 0;
    bool Refused = false;
    std::string Text;
    std::optional<std::string> Name;

    // XML_FALSE makes the stop final. Expat may still call a handler after it, so a refusal, once
    // set, is kept.
    void Stop(bool refused) {
        Refused = Refused || refused;
        XML_StopParser(Parser, XML_FALSE);
    }
};

bool ValidName(std::string_view name) {
    // The size counts bytes of the UTF-8 that expat delivers; bytes from 0x80 up pass, so names
    // beyond ASCII are kept.
    return !name.empty() && name.size() <= UpnpLimits::MaxFriendlyName &&
           std::none_of(name.begin(), name.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

std::string TrimmedBlanks(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    // For text of blanks alone, first is the end and last the beginning, hence the comparison
    // below.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char**) {
    auto& reader = *static_cast<TReader*>(data);
    ++reader.Depth;
    // An element counts only directly under the matched ones. A device inside deviceList opens at
    // depth 4 with Matched at 2, so its friendlyName is not taken for the root device's.
    if (reader.Matched + 1 == reader.Depth && reader.Matched < NamePath.size() &&
        LocalName(name) == NamePath[reader.Matched])
        ++reader.Matched;
    // Markup inside the name (which UPnP does not allow) would be dropped silently.
    else if (reader.Matched == NamePath.size())
        reader.Stop(true);
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    auto& reader = *static_cast<TReader*>(data);
    if (reader.Matched == reader.Depth) {
        if (reader.Matched == NamePath.size()) {
            std::string name = TrimmedBlanks(reader.Text);
            if (ValidName(name))
                reader.Name = std::move(name);
            // The first friendlyName decides: an empty or invalid one refuses the document instead
            // of leaving the search to a later one.
            return reader.Stop(!reader.Name);
        }
        --reader.Matched;
    }
    --reader.Depth;
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<TReader*>(data);
    if (reader.Matched != NamePath.size() || reader.Matched != reader.Depth)
        return;
    // Expat may hand over one text in several pieces, so they are joined here and judged when the
    // element ends.
    reader.Text.append(text, static_cast<std::size_t>(length));
    if (reader.Text.size() > 4 * UpnpLimits::MaxFriendlyName) // blanks around it included
        reader.Stop(true);
}

void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // Stopping here comes before the entity declarations of the doctype are read, so none of them
    // can expand into the name.
    static_cast<TReader*>(data)->Stop(true);
}

} // namespace

std::optional<std::string> ParseFriendlyName(std::string_view description) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, NamespaceSeparator), &XML_ParserFree);
    if (!parser || description.size() > static_cast<std::size_t>(INT32_MAX))
        return std::nullopt;
    TReader reader;
    reader.Parser = parser.get();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), Characters);
    XML_SetStartDoctypeDeclHandler(parser.get(), Doctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // The status is not needed: a stop after finding the name also reports an error, and XML that
    // breaks before the name is complete leaves Name empty.
    XML_Parse(parser.get(), description.data(), static_cast<int>(description.size()), XML_TRUE);
    if (reader.Refused)
        return std::nullopt;
    return reader.Name;
}
