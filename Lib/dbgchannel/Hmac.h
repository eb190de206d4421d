#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104), with the hex texts the handshake sends.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QM::DbgChannel
{

using Digest = std::array<std::uint8_t, 32>;

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view message);

// Lower-case hex of the bytes.
std::string ToHex(std::string_view bytes);
std::string ToHex(const Digest& digest);
// The bytes of a hex text (either case); nullopt for an odd length or a character that is no
// hex digit.
std::optional<std::string> FromHex(std::string_view hex);

// Whether the two byte strings are equal, in a time that depends only on their lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

} // namespace QM::DbgChannel
