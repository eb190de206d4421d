#include "Win/CodePage.h"

#include "Win/Error.h"
#include "Win/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Win
{

namespace
{

constexpr char32_t kEscapeBase = 0xDC00; // escaped byte b (>= 0x80) is kEscapeBase + b

bool IsEscapedByte(char32_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Also true for U+DC00..U+DC7F, which a table page uses for an ASCII byte it cannot decode.
bool IsEscapeOfAnyByte(char32_t c)
{
    return c >= kEscapeBase && c <= kEscapeBase + 0xFF;
}

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

std::string CodePageText(unsigned nCodePage)
{
    return "code page " + std::to_string(nCodePage);
}

// ---------------------------------------------------------------------------
// UTF-16, by hand: the conversion is trivial and files of megabytes pass through it.

char32_t ReadUnit(const unsigned char* p, bool bBigEndian)
{
    return bBigEndian ? (char32_t(p[0]) << 8) | p[1] : (char32_t(p[1]) << 8) | p[0];
}

void WriteUnit(std::string& out, char32_t u, bool bBigEndian)
{
    const char hi = char((u >> 8) & 0xFF);
    const char lo = char(u & 0xFF);
    out.push_back(bBigEndian ? hi : lo);
    out.push_back(bBigEndian ? lo : hi);
}

// Escaped bytes (U+DC00..U+DCFF) stand for raw bytes here as in every page, so a lone unit that
// would read as one of them, and an odd last byte, decode to the escapes of their bytes; every
// other lone surrogate stays as it stands. Encoding writes escapes back as their bytes, so any
// byte string decodes and encodes back to itself.
std::wstring DecodeUtf16(std::string_view bytes, bool bBigEndian, SConversionInfo* pInfo)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t nUnits = bytes.size() / 2;
    std::wstring out;
    out.reserve(nUnits + 1);
    std::size_t nEscaped = 0;
    std::size_t i = 0;
    while (i < nUnits)
    {
        const char32_t u = ReadUnit(p + 2 * i, bBigEndian);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < nUnits)
        {
            const char32_t u2 = ReadUnit(p + 2 * i + 2, bBigEndian);
            if (u2 >= 0xDC00 && u2 <= 0xDFFF)
            {
                out.push_back(wchar_t(0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00)));
                i += 2;
                continue;
            }
        }
        if (IsEscapeOfAnyByte(u))
        {
            out.push_back(wchar_t(kEscapeBase + p[2 * i]));
            out.push_back(wchar_t(kEscapeBase + p[2 * i + 1]));
        }
        else
            out.push_back(wchar_t(u)); // a lone surrogate is kept as it stands
        // The two bytes of a lone surrogate count as escaped: the text holds a stand-in, not a
        // character.
        if (IsSurrogate(u))
            nEscaped += 2;
        ++i;
    }
    if (bytes.size() % 2 != 0)
    {
        out.push_back(wchar_t(kEscapeBase + p[bytes.size() - 1]));
        ++nEscaped;
    }
    if (pInfo)
        pInfo->nEscapedBytes += nEscaped;
    return out;
}

std::string EncodeUtf16(std::wstring_view text, bool bBigEndian, SConversionInfo* pInfo, char cDefault)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const wchar_t wc : text)
    {
        const auto c = char32_t(wc);
        if (IsEscapeOfAnyByte(c))
            out.push_back(char(c - kEscapeBase));
        else if (c < 0x10000)
            WriteUnit(out, c, bBigEndian); // other lone surrogates included: they came from lone units
        else if (c <= 0x10FFFF)
        {
            WriteUnit(out, 0xD800 + ((c - 0x10000) >> 10), bBigEndian);
            WriteUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bBigEndian);
        }
        else
        {
            WriteUnit(out, char32_t(static_cast<unsigned char>(cDefault)), bBigEndian);
            if (pInfo)
                ++pInfo->nUnrepresentable;
        }
    }
    return out;
}

// UTF-8 carries every character except lone surrogates and values past U+10FFFF; ToUtf8 writes '?'
// for those, so the runs between them go through ToUtf8 and the caller's default fills the gaps.
std::string EncodeUtf8(std::wstring_view text, SConversionInfo* pInfo, char cDefault)
{
    auto unrepresentable = [](wchar_t wc)
    {
        const auto c = char32_t(wc);
        return c > 0x10FFFF || (IsSurrogate(c) && !IsEscapedByte(c));
    };
    auto it = std::find_if(text.begin(), text.end(), unrepresentable);
    if (it == text.end() || cDefault == '?')
        return ToUtf8(text, pInfo);
    std::string out;
    out.reserve(text.size());
    auto runStart = text.begin();
    while (true)
    {
        out += ToUtf8(std::wstring_view(runStart, it), pInfo);
        if (it == text.end())
            break;
        out.push_back(cDefault);
        if (pInfo)
            ++pInfo->nUnrepresentable;
        runStart = ++it;
        it = std::find_if(it, text.end(), unrepresentable);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Every other page is converted through tables built once from glibc's iconv.
//
// iconv alone cannot keep every byte: it stops at invalid input, and some pages (CP932, CP950) decode
// several byte sequences to one character, which then encodes back to only one of them. The tables
// make the conversion a bijection: each byte sequence that decodes to a character is the one
// sequence that character encodes to; every other byte becomes an escape. They also keep iconv, whose
// descriptors are not thread-safe, out of the conversions themselves.

struct SIconvPage
{
    unsigned nCodePage;
    const char* pszName;           // as `iconv -l` lists it
    const wchar_t* pszDescription; // shown in code-page lists
    unsigned nMaxCharSize = 1;     // bytes of the longest character
};

constexpr SIconvPage kIconvPages[] = {
    {437, "CP437", L"OEM - United States"},
    {737, "CP737", L"OEM - Greek 437G"},
    {775, "CP775", L"OEM - Baltic"},
    {850, "CP850", L"OEM - Multilingual Latin I"},
    {852, "CP852", L"OEM - Latin II"},
    {855, "CP855", L"OEM - Cyrillic"},
    {857, "CP857", L"OEM - Turkish"},
    {862, "CP862", L"OEM - Hebrew"},
    {866, "CP866", L"OEM - Russian"},
    {869, "CP869", L"OEM - Modern Greek"},
    {874, "CP874", L"ANSI/OEM - Thai"},
    {932, "CP932", L"ANSI/OEM - Japanese Shift-JIS", 2},
    {936, "CP936", L"ANSI/OEM - Simplified Chinese GBK", 2},
    {949, "CP949", L"ANSI/OEM - Korean", 2},
    {950, "CP950", L"ANSI/OEM - Traditional Chinese Big5", 2},
    {1250, "CP1250", L"ANSI - Central Europe"},
    {1251, "CP1251", L"ANSI - Cyrillic"},
    {1252, "CP1252", L"ANSI - Latin I"},
    {1253, "CP1253", L"ANSI - Greek"},
    {1254, "CP1254", L"ANSI - Turkish"},
    {1255, "CP1255", L"ANSI - Hebrew"},
    {1256, "CP1256", L"ANSI - Arabic"},
    {1257, "CP1257", L"ANSI - Baltic"},
    {1258, "CP1258", L"ANSI/OEM - Viet Nam"},
    {10000, "MACINTOSH", L"MAC - Roman"},
    {20127, "ASCII", L"US-ASCII"},
    {20866, "KOI8-R", L"Russian - KOI8"},
    {21866, "KOI8-U", L"Ukrainian - KOI8-U"},
    {28591, "ISO-8859-1", L"ISO 8859-1 Latin I"},
    {28592, "ISO-8859-2", L"ISO 8859-2 Central Europe"},
    {28593, "ISO-8859-3", L"ISO 8859-3 Latin 3"},
    {28594, "ISO-8859-4", L"ISO 8859-4 Baltic"},
    {28595, "ISO-8859-5", L"ISO 8859-5 Cyrillic"},
    {28596, "ISO-8859-6", L"ISO 8859-6 Arabic"},
    {28597, "ISO-8859-7", L"ISO 8859-7 Greek"},
    {28598, "ISO-8859-8", L"ISO 8859-8 Hebrew: Visual Ordering"},
    {28599, "ISO-8859-9", L"ISO 8859-9 Latin 5"},
    {28603, "ISO-8859-13", L"ISO 8859-13 Latin 7"},
    {28605, "ISO-8859-15", L"ISO 8859-15 Latin 9"},
};

const SIconvPage* FindIconvPage(unsigned nCodePage)
{
    for (const SIconvPage& page : kIconvPages)
        if (page.nCodePage == nCodePage)
            return &page;
    return nullptr;
}

const char* IconvName(unsigned nCodePage)
{
    const SIconvPage* pPage = FindIconvPage(nCodePage);
    return pPage ? pPage->pszName : nullptr;
}

// One iconv descriptor, closed whatever happens.
class CIconv
{
public:
    CIconv(const char* pszTo, const char* pszFrom, unsigned nCodePage) : m_cd(iconv_open(pszTo, pszFrom))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
        {
            const int nErr = errno;
            throw CSystemError("Cannot open the iconv conversion for " + CodePageText(nCodePage) + " (" +
                                   std::string(pszFrom) + " to " + pszTo + ")",
                               nErr);
        }
    }
    ~CIconv() { iconv_close(m_cd); }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts a short input as a whole, from the initial state, into `out`. False unless all of it
    // converted; *pbIncomplete then tells whether the input merely stopped short (EINVAL), as a lone
    // lead byte of a double-byte page does, rather than being invalid.
    bool Convert(const char* pIn, std::size_t nIn, std::string& out, bool* pbIncomplete = nullptr)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char* pSrc = const_cast<char*>(pIn);
        std::size_t nSrcLeft = nIn;
        char* pDst = buf;
        std::size_t nDstLeft = sizeof buf;
        if (pbIncomplete)
            *pbIncomplete = false;
        if (iconv(m_cd, &pSrc, &nSrcLeft, &pDst, &nDstLeft) == std::size_t(-1))
        {
            if (pbIncomplete)
                *pbIncomplete = errno == EINVAL;
            return false;
        }
        // Pages with combining marks (CP1255, CP1258) hold the last character back until the end.
        if (iconv(m_cd, nullptr, nullptr, &pDst, &nDstLeft) == std::size_t(-1))
            return false;
        out.assign(buf, pDst);
        return nSrcLeft == 0;
    }

private:
    iconv_t m_cd;
};

constexpr char32_t kLead = 0xFFFFFFFF;    // decode table: the byte starts a two-byte sequence
constexpr char32_t kInvalid = 0xFFFFFFFE; // pair table: the two bytes are no character
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A byte sequence of one or two bytes, packed: a single byte b is b, a pair is 0x10000 | lead << 8 | trail.
constexpr std::uint32_t PackPair(unsigned lead, unsigned trail)
{
    return 0x10000u | (lead << 8) | trail;
}

class CTableCodec
{
public:
    CTableCodec(unsigned nCodePage, const char* pszName);

    std::wstring Decode(std::string_view bytes, SConversionInfo* pInfo) const;
    std::string Encode(std::wstring_view text, SConversionInfo* pInfo, char cDefault) const;

private:
    void AddEncoding(char32_t c, std::uint32_t seq);
    std::uint32_t Lookup(char32_t c) const;

    std::array<char32_t, 256> m_aDecode{};        // code point, or kLead
    std::array<std::int16_t, 256> m_aLeadIndex{}; // row in m_aPairs for a lead byte, else -1
    std::vector<std::array<char32_t, 256>> m_aPairs;
    // Encoding: packed bytes (or kNone) for each code point of the BMP, in blocks of 256 that exist only
    // where the page has characters; the few beyond the BMP in a sorted list.
    std::array<std::uint16_t, 256> m_aBlockOf{}; // high byte of a BMP code point -> 1 + index in m_aBlocks
    std::vector<std::array<std::uint32_t, 256>> m_aBlocks;
    std::vector<std::pair<char32_t, std::uint32_t>> m_aAstral;
};

CTableCodec::CTableCodec(unsigned nCodePage, const char* pszName)
{
    CIconv decoder("WCHAR_T", pszName, nCodePage);

    // What iconv makes of a byte sequence standing alone: one character, or nothing usable.
    auto decodeAlone = [&decoder](const char* p, std::size_t n, bool* pbIncomplete) -> char32_t
    {
        std::string out;
        if (!decoder.Convert(p, n, out, pbIncomplete) || out.size() != sizeof(wchar_t))
            return kInvalid;
        wchar_t wc;
        std::copy(out.begin(), out.end(), reinterpret_cast<char*>(&wc));
        const auto c = char32_t(wc);
        // A surrogate would collide with the escapes; nothing real decodes to one.
        return c > 0x10FFFF || IsSurrogate(c) ? kInvalid : c;
    };

    // Every sequence that decodes, as (code point, packed bytes).
    std::vector<std::pair<char32_t, std::uint32_t>> aDecoded;
    m_aLeadIndex.fill(-1);
    // Escapes of bytes >= 0x80 encode back to their byte in every page.
    for (unsigned b = 0x80; b < 0x100; ++b)
        AddEncoding(kEscapeBase + b, b);
    for (unsigned b = 0; b < 256; ++b)
    {
        const char byte = char(b);
        bool bIncomplete = false;
        const char32_t c = decodeAlone(&byte, 1, &bIncomplete);
        m_aDecode[b] = kInvalid;
        if (c != kInvalid)
            aDecoded.emplace_back(c, b);
        else if (bIncomplete)
        {
            m_aDecode[b] = kLead;
            m_aLeadIndex[b] = std::int16_t(m_aPairs.size());
            m_aPairs.emplace_back();
            m_aPairs.back().fill(kInvalid);
            for (unsigned t = 0; t < 256; ++t)
            {
                const char pair[2] = {char(b), char(t)};
                const char32_t c2 = decodeAlone(pair, 2, nullptr);
                if (c2 != kInvalid)
                    aDecoded.emplace_back(c2, PackPair(b, t));
            }
        }
    }

    // Where several sequences decode to one character, only the one it encodes to keeps it.
    std::sort(aDecoded.begin(), aDecoded.end());
    std::unique_ptr<CIconv> pEncoder;
    for (std::size_t i = 0; i < aDecoded.size();)
    {
        std::size_t j = i + 1;
        while (j < aDecoded.size() && aDecoded[j].first == aDecoded[i].first)
            ++j;
        std::size_t nKeep = i;
        if (j - i > 1)
        {
            if (!pEncoder)
                pEncoder = std::make_unique<CIconv>(pszName, "WCHAR_T", nCodePage);
            const auto wc = wchar_t(aDecoded[i].first);
            std::string enc;
            if (pEncoder->Convert(reinterpret_cast<const char*>(&wc), sizeof wc, enc) && !enc.empty() &&
                enc.size() <= 2)
            {
                const auto* e = reinterpret_cast<const unsigned char*>(enc.data());
                const std::uint32_t seq = enc.size() == 1 ? e[0] : PackPair(e[0], e[1]);
                for (std::size_t k = i; k < j; ++k)
                    if (aDecoded[k].second == seq)
                        nKeep = k;
            }
        }
        const auto [c, seq] = aDecoded[nKeep];
        if (seq < 0x100)
            m_aDecode[seq] = c;
        else
            m_aPairs[m_aLeadIndex[(seq >> 8) & 0xFF]][seq & 0xFF] = c;
        AddEncoding(c, seq);
        i = j;
    }

    // Bytes iconv cannot decode. Windows maps the undefined bytes 0x80..0x9F of its 8-bit pages to the
    // C1 control characters; we do the same where that character is still free, and escape the rest.
    const bool bSingleByte = m_aPairs.empty();
    for (unsigned b = 0; b < 256; ++b)
    {
        if (m_aDecode[b] != kInvalid)
            continue;
        char32_t c = kEscapeBase + b;
        if (bSingleByte && b >= 0x80 && b <= 0x9F && Lookup(b) == kNone)
            c = b;
        m_aDecode[b] = c;
        if (!IsEscapedByte(c))
            AddEncoding(c, b);
    }
    // A lead byte that is not followed by a valid trail byte is escaped too.
    for (unsigned b = 0; b < 0x80; ++b)
        if (m_aDecode[b] == kLead)
            AddEncoding(kEscapeBase + b, b);

    std::sort(m_aAstral.begin(), m_aAstral.end());
}

void CTableCodec::AddEncoding(char32_t c, std::uint32_t seq)
{
    if (c >= 0x10000)
    {
        m_aAstral.emplace_back(c, seq);
        return;
    }
    std::uint16_t& nBlock = m_aBlockOf[c >> 8];
    if (nBlock == 0)
    {
        m_aBlocks.emplace_back();
        m_aBlocks.back().fill(kNone);
        nBlock = std::uint16_t(m_aBlocks.size());
    }
    m_aBlocks[nBlock - 1][c & 0xFF] = seq;
}

std::uint32_t CTableCodec::Lookup(char32_t c) const
{
    if (c < 0x10000)
    {
        const std::uint16_t nBlock = m_aBlockOf[c >> 8];
        return nBlock ? m_aBlocks[nBlock - 1][c & 0xFF] : kNone;
    }
    const auto it = std::lower_bound(m_aAstral.begin(), m_aAstral.end(), std::make_pair(c, std::uint32_t(0)));
    return it != m_aAstral.end() && it->first == c ? it->second : kNone;
}

std::wstring CTableCodec::Decode(std::string_view bytes, SConversionInfo* pInfo) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t nEscaped = 0;
    std::wstring out;
    if (m_aPairs.empty())
    {
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const char32_t c = m_aDecode[p[i]];
            nEscaped += IsEscapeOfAnyByte(c);
            out[i] = wchar_t(c);
        }
    }
    else
    {
        out.reserve(n);
        std::size_t i = 0;
        while (i < n)
        {
            const unsigned char b = p[i];
            char32_t c = m_aDecode[b];
            std::size_t nLen = 1;
            if (c == kLead)
            {
                c = i + 1 < n ? m_aPairs[m_aLeadIndex[b]][p[i + 1]] : kInvalid;
                if (c == kInvalid)
                    c = kEscapeBase + b; // keep the lead byte; the next byte starts afresh
                else
                    nLen = 2;
            }
            nEscaped += IsEscapeOfAnyByte(c);
            out.push_back(wchar_t(c));
            i += nLen;
        }
    }
    if (pInfo)
        pInfo->nEscapedBytes += nEscaped;
    return out;
}

std::string CTableCodec::Encode(std::wstring_view text, SConversionInfo* pInfo, char cDefault) const
{
    std::string out;
    out.reserve(text.size());
    std::size_t nUnrepresentable = 0;
    for (const wchar_t wc : text)
    {
        const std::uint32_t seq = Lookup(char32_t(wc));
        if (seq == kNone)
        {
            out.push_back(cDefault);
            ++nUnrepresentable;
        }
        else if (seq < 0x100)
            out.push_back(char(seq));
        else
        {
            out.push_back(char((seq >> 8) & 0xFF));
            out.push_back(char(seq & 0xFF));
        }
    }
    if (pInfo)
        pInfo->nUnrepresentable += nUnrepresentable;
    return out;
}

// The tables of a page, built on first use and kept for the life of the process (never destroyed, so
// conversions stay usable from other static destructors).
const CTableCodec& GetTableCodec(unsigned nCodePage)
{
    const char* pszName = IconvName(nCodePage);
    if (!pszName)
        throw CSystemError("Unsupported " + CodePageText(nCodePage) + ": no conversion is known for it");
    static std::mutex& s_mutex = *new std::mutex;
    static auto& s_codecs = *new std::map<unsigned, std::unique_ptr<const CTableCodec>>;
    std::lock_guard lock(s_mutex);
    auto& pCodec = s_codecs[nCodePage];
    if (!pCodec)
        pCodec = std::make_unique<const CTableCodec>(nCodePage, pszName);
    return *pCodec;
}

// Code page 0 resolved; never 0 itself.
unsigned Resolve(unsigned nCodePage)
{
    return nCodePage == CP_ACP ? GetACP() : nCodePage;
}

// Whether iconv has the page, asked once per page. Opening a conversion loads the page's module,
// and building its tables takes longer still, so neither happens for pages that are only listed.
bool IsResolvedPageSupported(unsigned nCodePage)
{
    if (nCodePage == CP_UTF8 || nCodePage == CP_UTF16LE || nCodePage == CP_UTF16BE)
        return true;
    const char* pszName = IconvName(nCodePage);
    if (!pszName)
        return false;
    static std::mutex& s_mutex = *new std::mutex;
    static auto& s_known = *new std::map<unsigned, bool>;
    std::lock_guard lock(s_mutex);
    const auto [it, bNew] = s_known.try_emplace(nCodePage, false);
    if (bNew)
    {
        const iconv_t cd = iconv_open("WCHAR_T", pszName);
        it->second = cd != reinterpret_cast<iconv_t>(-1);
        if (it->second)
            iconv_close(cd);
    }
    return it->second;
}

unsigned AcpFromEnvironment()
{
    const char* psz = std::getenv("QM_ANSI_CODEPAGE");
    if (!psz)
        return CP_UTF8;
    std::string_view value(psz);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    unsigned nCodePage = 0;
    const auto [pEnd, ec] = std::from_chars(value.data(), value.data() + value.size(), nCodePage);
    if (ec != std::errc() || pEnd != value.data() + value.size() || value.empty())
        return CP_UTF8;
    // Strings of the ANSI page are byte strings, which UTF-16 is not; 0 would name the ANSI page itself.
    if (nCodePage == CP_ACP || nCodePage == CP_UTF16LE || nCodePage == CP_UTF16BE)
        return CP_UTF8;
    return IsResolvedPageSupported(nCodePage) ? nCodePage : CP_UTF8;
}

} // namespace

unsigned GetACP()
{
    static const unsigned s_nAcp = AcpFromEnvironment();
    return s_nAcp;
}

unsigned GetOEMCP()
{
    static const unsigned s_nOem = []
    {
        const unsigned nAcp = GetACP();
        if (nAcp == CP_UTF8)
            return 1252u;
        static const std::pair<unsigned, unsigned> kPairs[] = {
            {1250, 852}, {1251, 866}, {1252, 850}, {1253, 737}, {1254, 857}, {1255, 862}, {1257, 775},
        };
        for (const auto& [nAnsi, nOem] : kPairs)
            if (nAnsi == nAcp && IsResolvedPageSupported(nOem))
                return nOem;
        return nAcp;
    }();
    return s_nOem;
}

// The pages the system's iconv provides (every glibc has them); a page's tables are built when it
// is first used, so listing them costs nothing.
std::vector<unsigned> EnumCodePages()
{
    std::vector<unsigned> aPages;
    for (const SIconvPage& page : kIconvPages)
        aPages.push_back(page.nCodePage);
    aPages.push_back(CP_UTF8);
    std::sort(aPages.begin(), aPages.end());
    return aPages;
}

bool GetCodePageInfo(unsigned nCodePage, SCodePageInfo& info)
{
    const unsigned nResolved = Resolve(nCodePage);
    const SIconvPage* pPage = FindIconvPage(nResolved);
    if (!pPage && nResolved != CP_UTF8 && nResolved != CP_UTF16LE && nResolved != CP_UTF16BE)
        return false;
    info.nCodePage = nResolved;
    std::wstring sDescription;
    switch (nResolved)
    {
    case CP_UTF8:
        info.nMaxCharSize = 4;
        sDescription = L"UTF-8";
        break;
    case CP_UTF16LE:
    case CP_UTF16BE:
        info.nMaxCharSize = 4;
        sDescription = nResolved == CP_UTF16LE ? L"Unicode" : L"Unicode (Big-Endian)";
        break;
    default:
        info.nMaxCharSize = pPage->nMaxCharSize;
        sDescription = pPage->pszDescription;
        break;
    }
    info.sName = std::to_wstring(nResolved) + L"  (" + sDescription + L")";
    return true;
}

bool IsCodePageSupported(unsigned nCodePage)
{
    return IsResolvedPageSupported(Resolve(nCodePage));
}

std::wstring MultiByteToWide(unsigned nCodePage, std::string_view bytes, SConversionInfo* pInfo)
{
    switch (const unsigned nResolved = Resolve(nCodePage))
    {
    case CP_UTF8:
        return FromUtf8(bytes, pInfo);
    case CP_UTF16LE:
        return DecodeUtf16(bytes, false, pInfo);
    case CP_UTF16BE:
        return DecodeUtf16(bytes, true, pInfo);
    default:
        return GetTableCodec(nResolved).Decode(bytes, pInfo);
    }
}

std::string WideToMultiByte(unsigned nCodePage, std::wstring_view text, SConversionInfo* pInfo, char cDefault)
{
    switch (const unsigned nResolved = Resolve(nCodePage))
    {
    case CP_UTF8:
        return EncodeUtf8(text, pInfo, cDefault);
    case CP_UTF16LE:
        return EncodeUtf16(text, false, pInfo, cDefault);
    case CP_UTF16BE:
        return EncodeUtf16(text, true, pInfo, cDefault);
    default:
        return GetTableCodec(nResolved).Encode(text, pInfo, cDefault);
    }
}

std::wstring FromUtf8(std::string_view bytes, SConversionInfo* pInfo)
{
    std::wstring out;
    AppendFromUtf8(bytes, out, pInfo);
    return out;
}

void AppendFromUtf8(std::string_view bytes, std::wstring& out, SConversionInfo* pInfo)
{
    // Decoded a block at a time into a small buffer on the stack and appended:
    // the text is written once, not zero-filled at its whole size first.
    const std::size_t n = bytes.size();
    out.reserve(out.size() + n); // every byte gives at most one character
    constexpr std::size_t kBlock = 2048;
    wchar_t dst[kBlock];
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < n)
    {
        std::size_t o = 0;
        while (i < n && o < kBlock)
        {
            // Source text is mostly ASCII: widen sixteen bytes at once, then
            // eight, while none has its high bit set.
#if defined(__SSE2__)
            while (o + 16 <= kBlock && i + 16 <= n)
            {
                const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                if (_mm_movemask_epi8(bytes16) != 0)
                    break;
                static_assert(sizeof(wchar_t) == 4);
                const __m128i zero = _mm_setzero_si128();
                const __m128i lo = _mm_unpacklo_epi8(bytes16, zero);
                const __m128i hi = _mm_unpackhi_epi8(bytes16, zero);
                auto* q = reinterpret_cast<__m128i*>(dst + o);
                _mm_storeu_si128(q, _mm_unpacklo_epi16(lo, zero));
                _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(lo, zero));
                _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(hi, zero));
                _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(hi, zero));
                i += 16;
                o += 16;
            }
#endif
            while (o + 8 <= kBlock && i + 8 <= n)
            {
                std::uint64_t w;
                std::memcpy(&w, p + i, sizeof w);
                if (w & 0x8080808080808080ull)
                    break;
                for (std::size_t k = 0; k < 8; ++k)
                    dst[o + k] = wchar_t(p[i + k]);
                i += 8;
                o += 8;
            }
            if (i == n || o == kBlock)
                break;
            char32_t cp = 0;
            if (const std::size_t len = DecodeUtf8Sequence(p + i, n - i, cp))
            {
                dst[o++] = wchar_t(cp);
                i += len;
            }
            else
            {
                // Keep the offending byte and resynchronise on the next one.
                dst[o++] = wchar_t(kEscapeBase + p[i]);
                if (pInfo)
                    ++pInfo->nEscapedBytes;
                ++i;
            }
        }
        out.append(dst, o);
    }
}

namespace
{

// The characters of [p, p + n) before the first that is not ASCII.
std::size_t AsciiRunLength(const wchar_t* p, std::size_t n)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i notAscii = _mm_set1_epi32(~0x7F);
    for (; k + 16 <= n; k += 16)
    {
        const auto* q = reinterpret_cast<const __m128i*>(p + k);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                         _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, notAscii), _mm_setzero_si128())) != 0xFFFF)
            break;
    }
#endif
    while (k < n && char32_t(p[k]) < 0x80)
        ++k;
    return k;
}

// Narrows n ASCII characters.
void NarrowAscii(const wchar_t* p, std::size_t n, char* pOut)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= n; k += 16)
    {
        const auto* q = reinterpret_cast<const __m128i*>(p + k);
        const __m128i low = _mm_packs_epi32(_mm_loadu_si128(q), _mm_loadu_si128(q + 1));
        const __m128i high = _mm_packs_epi32(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + k), _mm_packus_epi16(low, high));
    }
#endif
    for (; k < n; ++k)
        pOut[k] = char(p[k]);
}

} // namespace

std::string ToUtf8(std::wstring_view text, SConversionInfo* pInfo)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    // Text is mostly ASCII: a run of it is narrowed at once, sixteen characters at a time, a
    // block at a time so that what is read to find the run is still at hand to narrow.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t i = 0; i < n;)
    {
        if (const std::size_t nRun = AsciiRunLength(text.data() + i, std::min(n - i, kBlock)))
        {
            const std::size_t nAt = out.size();
            out.resize(nAt + nRun);
            NarrowAscii(text.data() + i, nRun, out.data() + nAt);
            i += nRun;
            continue;
        }
        const auto c = char32_t(text[i++]);
        if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (IsEscapedByte(c))
            out.push_back(char(c - kEscapeBase));
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            out.push_back('?');
            if (pInfo)
                ++pInfo->nUnrepresentable;
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c <= 0x10FFFF)
        {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back('?');
            if (pInfo)
                ++pInfo->nUnrepresentable;
        }
    }
    return out;
}

} // namespace Win
