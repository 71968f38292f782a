/*
 * Runs ParseMdnsFacts and BuildMdnsFactsQueries against DNS messages built field by field. The
 * helpers make single answer records, and Response puts a header with their count in front of
 * them. The parser tests then look at the service types and the model that come out, while the
 * query test compares whole messages, so one differing byte fails it.
 */
#include "DnsTestBytes.h"

#include "platform/net/MdnsFacts.h"

#include <gtest/gtest.h>

namespace {

// A PTR record from the type enumeration to "_TYPE._tcp.local".
TWireBytes TypeRecord(const std::string& type, std::uint32_t ttl = 4500) {
    // The target name is built apart, because its size has to be written before it as the length
    // of the record's data.
    TWireBytes target;
    target.Name({type, "_tcp", "local"});
    TWireBytes r;
    r.Name({"_services", "_dns-sd", "_udp", "local"}).U16(12).U16(1).U32(ttl);
    return r.U16(int(target.Size())).Append(target);
}

// The TXT record of the _device-info instance NAME, holding the strings given.
TWireBytes DeviceInfoTxt(const std::string& name, std::vector<std::string> strings) {
    TWireBytes data;
    // Each string follows a length byte, so it must stay within 255 bytes, "model=" included.
    for (const auto& s : strings)
        data.U8(int(s.size())).Text(s);
    TWireBytes r;
    // The class has its top bit set here but not in TypeRecord, so the parser must accept both
    // forms.
    r.Name({name, "_device-info", "_tcp", "local"}).U16(16).U16(0x8001).U32(4500);
    return r.U16(int(data.Size())).Append(data);
}

TWireBytes Response(std::vector<TWireBytes> records) {
    TWireBytes m;
    m.Header(0, 0x8400, 0, int(records.size()));
    for (const auto& r : records)
        m.Append(r);
    return m;
}

TEST(MdnsFacts, ServiceTypesAndModel) {
    const auto facts = ParseMdnsFacts(
        Response({TypeRecord("_ipp"), TypeRecord("_IPP"), TypeRecord("_http"),
                  TypeRecord("_gone", 0), DeviceInfoTxt("printer", {"x=1", "model=LaserJet 400"})})
            .Bytes());
    // "_IPP" counts as a repeat of "_ipp", the first spelling stays, and the record with a TTL of
    // 0 is left out.
    EXPECT_EQ(facts.MdnsServices, (std::vector<std::string>{"_ipp._tcp", "_http._tcp"}));
    EXPECT_EQ(facts.MdnsModel, "LaserJet 400");
}

TEST(MdnsFacts, RefusesWhatIsNoFact) {
    const std::string tooLong(MdnsFactsLimits::MaxModel + 1, 'm');
    const auto facts = ParseMdnsFacts(
        Response({TypeRecord("nounderscore"), DeviceInfoTxt("a", {"model=\x1b[2J"}),
                  DeviceInfoTxt("b", {"model=" + tooLong}), DeviceInfoTxt("c", {"model="})})
            .Bytes());
    EXPECT_TRUE(facts.Empty());
    TWireBytes query;
    query.Header(0, 0x0000, 0, 1).Append(TypeRecord("_ipp"));
    EXPECT_TRUE(ParseMdnsFacts(query.Bytes()).Empty()) << "a query is no answer";
    // A record cut short ends the reading; what came before counts.
    auto cut = Response({TypeRecord("_ssh"), TypeRecord("_smb")}).Bytes();
    // The last record now declares three bytes more than are left, while the header still counts
    // two records.
    cut.resize(cut.size() - 3);
    EXPECT_EQ(ParseMdnsFacts(cut).MdnsServices, (std::vector<std::string>{"_ssh._tcp"}));
}

TEST(MdnsFacts, BoundedServiceList) {
    std::vector<TWireBytes> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(TypeRecord("_t" + std::to_string(i)));
    // The 40 names all differ, so only the limit can shorten the list.
    EXPECT_EQ(ParseMdnsFacts(Response(records).Bytes()).MdnsServices.size(),
              MdnsFactsLimits::MaxServices);
}

TEST(MdnsFacts, QueriesAskTheTypesAndTheDeviceInfo) {
    const auto queries = BuildMdnsFactsQueries();
    ASSERT_EQ(queries.size(), 2u);
    TWireBytes types;
    types.Header(0, 0, 1, 0).Name({"_services", "_dns-sd", "_udp", "local"}).U16(12).U16(1);
    EXPECT_EQ(queries[0], types.Bytes());
    TWireBytes info;
    info.Header(0, 0, 1, 0).Name({"_device-info", "_tcp", "local"}).U16(12).U16(1);
    EXPECT_EQ(queries[1], info.Bytes());
}

} // namespace
