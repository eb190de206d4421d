#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104), with the hex texts the handshake sends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QM::DbgChannel
{

using Digest = std::array<std::uint8_t, 32>;

Digest Sha256(std::string_view data);

// The same over bytes given in pieces, so that a large file is hashed a block at a time.
class CSha256
{
public:
    void Add(std::string_view data);
    // The digest; the object is spent after it.
    Digest Finish();

private:
    void Compress();

    std::uint32_t m_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t m_block[64] = {};
    std::size_t m_nFill = 0;
    std::uint64_t m_nBits = 0;
};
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
