#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/KestrelMib.h"
#include "device/ValueToText.h"

namespace quorvant {

// One row of the client's object table: what the object is, and its last stored value in the
// form ValueToText gives (text or bytes, followed by a zero).
struct MibObject {
    const MibObjectSpec* definition = nullptr;
    std::array<std::uint8_t, kMaxStoredValueBytes> value{};
    std::size_t length = 0;

    // The value up to its first zero byte.
    std::string_view Text() const
    {
        const auto* chars = reinterpret_cast<const char*>(value.data());
        std::size_t end = 0;
        while (end < length && value[end] != 0) {
            ++end;
        }
        return {chars, end};
    }
    // An octet string's bytes, without the stored terminating zero.
    std::span<const std::uint8_t> Octets() const
    {
        return {value.data(), length > 0 ? length - 1 : 0};
    }
    void Clear()
    {
        value.fill(0);
        length = 0;
    }
};

}  // namespace quorvant
