#include "Lib/dbgchannel/Hmac.h"

#include <algorithm>
#include <cstring>

namespace QM::DbgChannel
{

namespace
{

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t Rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void CSha256::Add(std::string_view data)
{
    m_nBits += std::uint64_t(data.size()) * 8;
    std::size_t n = 0;
    while (n < data.size())
    {
        const std::size_t nTake = std::min<std::size_t>(64 - m_nFill, data.size() - n);
        std::memcpy(m_block + m_nFill, data.data() + n, nTake);
        m_nFill += nTake;
        n += nTake;
        if (m_nFill == 64)
        {
            Compress();
            m_nFill = 0;
        }
    }
}

Digest CSha256::Finish()
{
    const std::uint64_t nBits = m_nBits;
    Add(std::string_view("\x80", 1));
    while (m_nFill != 56)
        Add(std::string_view("\0", 1));
    for (int i = 7; i >= 0; --i)
    {
        const char c = char((nBits >> (8 * i)) & 0xFF);
        Add(std::string_view(&c, 1));
    }
    Digest digest{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[std::size_t(4 * i + j)] = std::uint8_t(m_state[i] >> (24 - 8 * j));
    return digest;
}

void CSha256::Compress()
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(m_block[4 * i]) << 24) | (std::uint32_t(m_block[4 * i + 1]) << 16) |
               (std::uint32_t(m_block[4 * i + 2]) << 8) | std::uint32_t(m_block[4 * i + 3]);
    for (int i = 16; i < 64; ++i)
    {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i)
    {
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}


Digest Sha256(std::string_view data)
{
    CSha256 sha;
    sha.Add(data);
    return sha.Finish();
}

Digest HmacSha256(std::string_view key, std::string_view message)
{
    constexpr std::size_t kBlock = 64;
    std::string sKey(key);
    if (sKey.size() > kBlock)
    {
        const Digest hashed = Sha256(sKey);
        sKey.assign(reinterpret_cast<const char*>(hashed.data()), hashed.size());
    }
    sKey.resize(kBlock, '\0');
    std::string sInner(kBlock, '\0');
    std::string sOuter(kBlock, '\0');
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        sInner[i] = char(std::uint8_t(sKey[i]) ^ 0x36);
        sOuter[i] = char(std::uint8_t(sKey[i]) ^ 0x5c);
    }
    CSha256 inner;
    inner.Add(sInner);
    inner.Add(message);
    const Digest innerDigest = inner.Finish();
    CSha256 outer;
    outer.Add(sOuter);
    outer.Add(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
    return outer.Finish();
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string sHex;
    sHex.reserve(bytes.size() * 2);
    for (const char c : bytes)
    {
        sHex += kDigits[std::uint8_t(c) >> 4];
        sHex += kDigits[std::uint8_t(c) & 0xF];
    }
    return sHex;
}

std::string ToHex(const Digest& digest)
{
    return ToHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::optional<std::string> FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string sBytes;
    sBytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        const int nHigh = HexValue(hex[i]);
        const int nLow = HexValue(hex[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return std::nullopt;
        sBytes += char(nHigh * 16 + nLow);
    }
    return sBytes;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned nDiff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        nDiff |= unsigned(std::uint8_t(a[i]) ^ std::uint8_t(b[i]));
    // Read through a volatile so the loop is not cut short at the first difference.
    volatile unsigned nResult = nDiff;
    return nResult == 0;
}

} // namespace QM::DbgChannel
