#include "Lib/helpers/Checksum.h"

#include "Win/File.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>

namespace QM::Base
{

namespace
{
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

#if defined(__x86_64__)
#define QM_FOLD_TARGET gnu::target("pclmul,sse4.1")

[[QM_FOLD_TARGET]] inline __m128i Load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The block folded onto the next one: its low half times the low key, its high half times the
// high key.
[[QM_FOLD_TARGET]] inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// CRC-32 folded with carry-less multiplication, 64 bytes a step (Gopal et al., "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ Instruction", Intel 2009, with the
// constants of the reflected polynomial 0xEDB88320): many times zlib's tables. A library's run
// reads and checksums every file of the library, tens of megabytes. Takes and gives the register
// as zlib keeps it inside (complemented); nLength is a multiple of 16, at least 64.
[[QM_FOLD_TARGET]] std::uint32_t FoldCrc32(const unsigned char* p, std::size_t nLength, std::uint32_t nCrc)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(nCrc)));
    __m128i x2 = Load(p + 16);
    __m128i x3 = Load(p + 32);
    __m128i x4 = Load(p + 48);
    p += 64;
    nLength -= 64;
    for (; nLength >= 64; p += 64, nLength -= 64)
    {
        x1 = Fold(x1, k1k2, Load(p));
        x2 = Fold(x2, k1k2, Load(p + 16));
        x3 = Fold(x3, k1k2, Load(p + 32));
        x4 = Fold(x4, k1k2, Load(p + 48));
    }
    // The four lanes into one, then the rest 16 bytes at a time.
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; nLength >= 16; p += 16, nLength -= 16)
        x1 = Fold(x1, k3k4, Load(p));

    // 128 bits to 64, then Barrett's reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5k0, 0x00), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool CanFold()
{
    // The processor is asked with CPUID itself when a checksum is first taken. GCC's
    // __builtin_cpu_supports would link libgcc's processor probe into every library that holds
    // this file, and its constructor runs at each library's load, touching pages of each one's
    // read-only data that the start would otherwise leave on disk.
    static const bool bCan = []
    {
        unsigned int nA = 0, nB = 0, nC = 0, nD = 0;
        if (!__get_cpuid(1, &nA, &nB, &nC, &nD))
            return false;
        return (nC & bit_PCLMUL) != 0 && (nC & bit_SSE4_1) != 0;
    }();
    return bCan;
}
#undef QM_FOLD_TARGET
#endif

// zlib's CRC-32 of the bytes after nCrc, folded where the processor can.
std::uint32_t Update(std::uint32_t nCrc, const unsigned char* p, std::size_t nLength)
{
#if defined(__x86_64__)
    if (nLength >= 64 && CanFold())
    {
        const std::size_t nFolded = nLength & ~std::size_t(15);
        nCrc = ~FoldCrc32(p, nFolded, ~nCrc);
        p += nFolded;
        nLength -= nFolded;
    }
#endif
    // zlib takes lengths as uInt: large inputs go in pieces.
    while (nLength > 0)
    {
        const std::size_t nPart = std::min<std::size_t>(nLength, 1u << 30);
        nCrc = static_cast<std::uint32_t>(crc32(nCrc, p, static_cast<uInt>(nPart)));
        p += nPart;
        nLength -= nPart;
    }
    return nCrc;
}

} // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t nStart)
{
    return Update(nStart, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool FileCrc32(std::wstring_view path, std::uint32_t& nCrc)
{
    nCrc = 0;
    struct SCloser
    {
        void operator()(std::FILE* p) const { std::fclose(p); }
    };
    std::unique_ptr<std::FILE, SCloser> pFile(std::fopen(Win::ToOsPath(path).c_str(), "rb"));
    if (!pFile)
        return false;
    // Read straight into the block, a system call per block: the stream's own buffer would
    // read in pieces of 4 KiB, a dozen calls for a file of a common size.
    std::setvbuf(pFile.get(), nullptr, _IONBF, 0);
    std::uint32_t nValue = 0;
    std::unique_ptr<unsigned char[]> pBlock(new unsigned char[kBlockBytes]);
    unsigned char* aBlock = pBlock.get();
    std::size_t nRead = 0;
    while ((nRead = std::fread(aBlock, 1, kBlockBytes, pFile.get())) > 0)
        nValue = Update(nValue, aBlock, nRead);
    if (std::ferror(pFile.get()))
        return false;
    nCrc = nValue;
    return true;
}

std::int32_t FileChecksum(std::wstring_view path)
{
    std::uint32_t nCrc = 0;
    FileCrc32(path, nCrc);
    return static_cast<std::int32_t>(nCrc);
}

} // namespace QM::Base
