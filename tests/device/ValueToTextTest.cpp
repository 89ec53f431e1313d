// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>

#include "device/ValueToText.h"

namespace quorvant {
namespace {

// One binding of a given type and raw value, freed with the test.
class Binding {
public:
    // The varbind keeps its own copy of the data, so a test may pass a local array or a temporary.
    // The length counts bytes for each type, also for an object id, where sizeof covers the array
    // of oid parts.
    Binding(u_char type, const void* data, std::size_t length)
    {
        const oid name[] = {1, 3, 6, 1};
        snmp_varlist_add_variable(&list_, name, 4, type, data, length);
    }
    ~Binding() { snmp_free_varbind(list_); }
    const variable_list& Value() const { return *list_; }

private:
    netsnmp_variable_list* list_ = nullptr;
};

// Builds the string from iterators, so zero bytes inside the value and the closing one take part
// in the comparison.
std::string Stored(const Binding& binding)
{
    const std::vector<std::uint8_t> stored = ValueToText(binding.Value());
    return {stored.begin(), stored.end()};
}

TEST(ValueToText, EachTypeInItsStoredForm)
{
    const long integer = -3;
    const u_long counter = 4000000000UL;
    const u_char octets[] = {0x00, 0x01, 0xFF};
    const oid objectId[] = {1, 3, 6, 1, 4, 1, 41873, 1};
    const u_char ip[] = {192, 168, 0, 7};
    const u_char opaque[] = {'a', 'b', 'c'};
    using namespace std::string_literals;
    // The s suffix keeps the explicit \0 in the expected text; a plain literal would end before
    // it.
    EXPECT_EQ(Stored(Binding(ASN_INTEGER, &integer, sizeof integer)), "-3\0"s);
    EXPECT_EQ(Stored(Binding(ASN_COUNTER, &counter, sizeof counter)), "4000000000\0"s);
    EXPECT_EQ(Stored(Binding(ASN_TIMETICKS, &counter, sizeof counter)), "4000000000\0"s);
    EXPECT_EQ(Stored(Binding(ASN_OCTET_STR, octets, sizeof octets)), "\x00\x01\xFF\x00"s);
    EXPECT_EQ(Stored(Binding(ASN_OBJECT_ID, objectId, sizeof objectId)), "1.3.6.1.4.1.41873.1\0"s);
    EXPECT_EQ(Stored(Binding(ASN_IPADDRESS, ip, sizeof ip)), "192.168.0.7\0"s);
    // An opaque value keeps its length of three: the terminator replaces the last byte, where the
    // octet string above grows from three bytes to four.
    EXPECT_EQ(Stored(Binding(ASN_OPAQUE, opaque, sizeof opaque)), "ab\0"s);
    // A null value gives no bytes at all, not even a terminator.
    EXPECT_EQ(Stored(Binding(ASN_NULL, nullptr, 0)), "");
}

TEST(ValueToText, OverLongValueIsCutToTheStoredSizeAndStaysTerminated)
{
    using namespace std::string_literals;
    const std::string fits(kMaxStoredValueBytes - 1, 'x');
    EXPECT_EQ(Stored(Binding(ASN_OCTET_STR, fits.data(), fits.size())), fits + "\0"s);
    // The first length is one too long only because of the terminator.
    for (const std::size_t length : {kMaxStoredValueBytes, kMaxStoredValueBytes + 1, 1400UL}) {
        std::string tooLong(length, 'y');
        tooLong[0] = 'N';
        const std::string stored = Stored(Binding(ASN_OCTET_STR, tooLong.data(), tooLong.size()));
        ASSERT_EQ(stored.size(), kMaxStoredValueBytes) << length;
        EXPECT_EQ(stored, tooLong.substr(0, kMaxStoredValueBytes - 1) + "\0"s) << length;
    }
}

}  // namespace
}  // namespace quorvant
