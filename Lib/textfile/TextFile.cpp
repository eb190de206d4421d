#include "Lib/textfile/TextFile.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Utf8.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace QM::TextFile;

namespace
{

constexpr char32_t kCR = 0x0D;
constexpr char32_t kLF = 0x0A;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

int LeadingOnes(unsigned char b)
{
    int n = 0;
    while (n < 8 && (b & (0x80 >> n)))
        ++n;
    return n;
}

bool IsUnicodePage(int nCodePage)
{
    return nCodePage < 0;
}

bool IsUtf16Page(int nCodePage)
{
    return nCodePage == kUtf16BE || nCodePage == kUtf16LE;
}

} // namespace

// CTextFileBase --------------------------------------------------------------------------------

CTextFileBase::CTextFileBase() = default;

CTextFileBase::~CTextFileBase()
{
    ReleaseFile();
}

CTextFileBase::CTextFileBase(CTextFileBase&& other) noexcept
    : m_nLineBreak(other.m_nLineBreak), m_nCodePage(other.m_nCodePage),
      m_pFile(std::exchange(other.m_pFile, nullptr)), m_pOwnedFile(std::move(other.m_pOwnedFile)),
      m_bEof(other.m_bEof), m_aBuffer(other.m_aBuffer), m_nBufferIndex(other.m_nBufferIndex),
      m_nBufferCount(other.m_nBufferCount)
{
}

CTextFileBase& CTextFileBase::operator=(CTextFileBase&& other) noexcept
{
    if (this != &other)
    {
        ReleaseFile();
        m_nLineBreak = other.m_nLineBreak;
        m_nCodePage = other.m_nCodePage;
        m_pFile = std::exchange(other.m_pFile, nullptr);
        m_pOwnedFile = std::move(other.m_pOwnedFile);
        m_bEof = other.m_bEof;
        m_aBuffer = other.m_aBuffer;
        m_nBufferIndex = other.m_nBufferIndex;
        m_nBufferCount = other.m_nBufferCount;
    }
    return *this;
}

void CTextFileBase::AttachFile(std::unique_ptr<Win::CFile> pOwned)
{
    m_pOwnedFile = std::move(pOwned);
    m_pFile = m_pOwnedFile.get();
}

void CTextFileBase::AttachFile(Win::CFile* pFile)
{
    m_pOwnedFile.reset();
    m_pFile = pFile;
}

void CTextFileBase::ReleaseFile()
{
    if (m_pOwnedFile)
    {
        try
        {
            if (m_pOwnedFile->IsOpen())
                m_pOwnedFile->Close();
        }
        catch (const std::exception&)
        {
            // A read-only file has nothing to lose at close.
        }
        m_pOwnedFile.reset();
        m_pFile = nullptr;
    }
}

int CTextFileBase::Close()
{
    ReleaseFile();
    return 1;
}

int CTextFileBase::IsOpen() const
{
    return m_pFile && m_pFile->IsOpen() ? 1 : 0;
}

void CTextFileBase::CharToWstring(const char* pszText, std::wstring& out) const
{
    CharToWstring(std::string_view(pszText ? pszText : ""), out);
}

void CTextFileBase::CharToWstring(std::string_view bytes, std::wstring& out) const
{
    out.clear();
    if (m_nCodePage < 0 || !Win::IsCodePageSupported(unsigned(m_nCodePage)))
        return;
    out = Win::MultiByteToWide(unsigned(m_nCodePage), bytes);
}

void CTextFileBase::WcharToString(const wchar_t* pszText, std::string& out) const
{
    WcharToString(std::wstring_view(pszText ? pszText : L""), out);
}

void CTextFileBase::WcharToString(std::wstring_view text, std::string& out, bool* pbLossy) const
{
    out.clear();
    if (m_nCodePage < 0 || !Win::IsCodePageSupported(unsigned(m_nCodePage)))
        return;
    Win::SConversionInfo info;
    out = Win::WideToMultiByte(unsigned(m_nCodePage), text, &info);
    if (pbLossy && !info.Lossless())
        *pbLossy = true;
}

// CTextFileRead --------------------------------------------------------------------------------

namespace
{

// The reader's block: large enough that a file costs few reads and conversions, small enough
// that a block's characters stay in the processor's caches while their lines are cut out.
constexpr std::size_t kReadBlock = 64 * 1024;

// The first CR or LF in [p, e), else e.
const wchar_t* FindBreak(const wchar_t* p, const wchar_t* e)
{
#ifdef __SSE2__
    static_assert(sizeof(wchar_t) == 4);
    const __m128i lf = _mm_set1_epi32(0x0A);
    const __m128i cr = _mm_set1_epi32(0x0D);
    for (; e - p >= 4; p += 4)
    {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int nMask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(chars, lf), _mm_cmpeq_epi32(chars, cr)));
        if (nMask != 0)
            return p + (__builtin_ctz(unsigned(nMask)) >> 2);
    }
#endif
    for (; p < e; ++p)
        if (*p == wchar_t(kLF) || *p == wchar_t(kCR))
            return p;
    return e;
}

// The same over bytes.
const char* FindBreak(const char* p, const char* e)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8(0x0A);
    const __m128i cr = _mm_set1_epi8(0x0D);
    for (; e - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int nMask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (nMask != 0)
            return p + __builtin_ctz(unsigned(nMask));
    }
#endif
    for (; p < e; ++p)
        if (*p == '\n' || *p == '\r')
            return p;
    return e;
}

// The page a byte-order mark at the start names (UTF-16 either way round, UTF-8), else -1000.
int EncodingOfMark(std::string_view head)
{
    const auto byteAt = [&head](std::size_t n) { return static_cast<unsigned char>(head[n]); };
    if (head.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE)
        return kUtf16LE;
    if (head.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF)
        return kUtf16BE;
    if (head.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        return kUtf8;
    return kUnknownEncoding;
}

std::size_t MarkLength(int nCodePage)
{
    return nCodePage == kUtf8 ? 3 : IsUtf16Page(nCodePage) ? 2 : 0;
}

} // namespace

CTextFileRead::CTextFileRead(const wchar_t* pszPath, int& nCodePage)
{
    auto pFile = std::make_unique<Win::CFile>();
    try
    {
        pFile->Open(pszPath ? pszPath : L"", Win::CFile::EMode::Read);
    }
    catch (const Win::CFileError&)
    {
        // Not open: every read answers "no more".
    }
    AttachFile(std::move(pFile));
    m_nCodePage = nCodePage;
    if (!IsOpen())
    {
        m_bEof = true;
        return;
    }
    // A mark decides the page, whatever the caller asked for: read in another page, its bytes
    // would be dropped or turned around by the next write.
    ReadBOM();
    nCodePage = m_nCodePage;
}

CTextFileRead::CTextFileRead(Win::CFile* pFile, int nCodePage)
{
    AttachFile(pFile);
    m_nCodePage = nCodePage;
    if (!IsOpen())
    {
        m_bEof = true;
        return;
    }
    Rewind();
    ReadBOM();
}

CTextFileRead::CTextFileRead(std::string_view bytes, int& nCodePage)
    : m_memory(bytes), m_bMemoryOpen(true)
{
    m_nCodePage = nCodePage;
    ReadBOM();
    nCodePage = m_nCodePage;
}

CTextFileRead::~CTextFileRead() = default;

CTextFileRead::CTextFileRead(CTextFileRead&& other) noexcept
    : CTextFileBase(std::move(other)), m_sBytes(std::move(other.m_sBytes)), m_nTail(other.m_nTail),
      m_sChars(std::move(other.m_sChars)), m_nChar(other.m_nChar), m_bSourceEnd(other.m_bSourceEnd),
      m_memory(other.m_memory), m_nMemoryRead(other.m_nMemoryRead),
      m_bMemoryOpen(std::exchange(other.m_bMemoryOpen, false)), m_nLastLineBreak(other.m_nLastLineBreak)
{
}

CTextFileRead& CTextFileRead::operator=(CTextFileRead&& other) noexcept
{
    if (this != &other)
    {
        CTextFileBase::operator=(std::move(other));
        m_sBytes = std::move(other.m_sBytes);
        m_nTail = other.m_nTail;
        m_sChars = std::move(other.m_sChars);
        m_nChar = other.m_nChar;
        m_bSourceEnd = other.m_bSourceEnd;
        m_memory = other.m_memory;
        m_nMemoryRead = other.m_nMemoryRead;
        m_bMemoryOpen = std::exchange(other.m_bMemoryOpen, false);
        m_nLastLineBreak = other.m_nLastLineBreak;
    }
    return *this;
}

int CTextFileRead::Close()
{
    m_bMemoryOpen = false;
    m_memory = {};
    return CTextFileBase::Close();
}

int CTextFileRead::IsOpen() const
{
    return m_bMemoryOpen || CTextFileBase::IsOpen() ? 1 : 0;
}

CTextFileRead::EDecoding CTextFileRead::Decoding() const
{
    if (m_nCodePage == m_nDecodingPage)
        return m_eDecoding;
    m_nDecodingPage = m_nCodePage;
    Win::SCodePageInfo info;
    if (IsUtf16Page(m_nCodePage))
        m_eDecoding = EDecoding::Utf16;
    else if (IsUnicodePage(m_nCodePage))
        m_eDecoding = EDecoding::Utf8;
    else if (!Win::IsCodePageSupported(unsigned(m_nCodePage)) || !Win::GetCodePageInfo(unsigned(m_nCodePage), info))
        m_eDecoding = EDecoding::Lines; // every line empty, as its conversion gives nothing
    else if (info.nCodePage == Win::CP_UTF8)
        m_eDecoding = EDecoding::Utf8; // the ANSI page may be UTF-8: the same bytes, the same text
    else
        m_eDecoding = info.nMaxCharSize == 1 ? EDecoding::SingleByte : EDecoding::Lines;
    return m_eDecoding;
}

void CTextFileRead::Rewind()
{
    m_sBytes.clear();
    m_nTail = 0;
    m_sChars.clear();
    m_nChar = 0;
    m_bSourceEnd = false;
    m_nMemoryRead = 0;
    if (CTextFileBase::IsOpen())
        m_pFile->Seek(0, Win::CFile::ESeek::Begin);
}

void CTextFileRead::ReadBOM()
{
    if (!IsOpen())
        return;
    Fetch(3);
    const int nMark = EncodingOfMark(m_sBytes);
    if (nMark != kUnknownEncoding)
    {
        m_nCodePage = nMark;
        m_sBytes.erase(0, MarkLength(nMark));
    }
    // An empty or one-byte file starts its reading afresh.
    m_bEof = false;
}

std::size_t CTextFileRead::ReadSource(char* pDest, std::size_t nBytes)
{
    if (m_bMemoryOpen)
    {
        const std::size_t n = std::min(nBytes, m_memory.size() - m_nMemoryRead);
        std::copy_n(m_memory.data() + m_nMemoryRead, n, pDest);
        m_nMemoryRead += n;
        return n;
    }
    if (!CTextFileBase::IsOpen())
        return 0;
    try
    {
        return m_pFile->Read(pDest, nBytes);
    }
    catch (const Win::CFileError&)
    {
        return 0; // a failing read ends the file
    }
}

bool CTextFileRead::Fetch(std::size_t nBytes)
{
    while (m_sBytes.size() < nBytes && !m_bSourceEnd)
    {
        const std::size_t nOld = m_sBytes.size();
        m_sBytes.resize(nOld + kReadBlock);
        const std::size_t nRead = ReadSource(m_sBytes.data() + nOld, kReadBlock);
        m_sBytes.resize(nOld + nRead);
        // Only an empty read ends the file: a short one may be followed by more.
        if (nRead == 0)
            m_bSourceEnd = true;
    }
    return m_sBytes.size() >= nBytes;
}

std::size_t CTextFileRead::DecodableLength(bool bEnd) const
{
    const std::size_t n = m_sBytes.size();
    if (bEnd)
        return n;
    const auto byteAt = [this](std::size_t i) { return static_cast<unsigned char>(m_sBytes[i]); };
    switch (Decoding())
    {
    case EDecoding::Utf8:
        // A lead byte among the last three whose sequence would go on past the end waits for
        // the next block. The cut falls before a byte that continues nothing, so the decoder
        // makes the same characters of the bytes on either side as of them all together.
        for (std::size_t k = 1; k <= std::min<std::size_t>(3, n); ++k)
        {
            const unsigned char b = byteAt(n - k);
            if (IsContinuation(b))
                continue;
            if (b >= 0xC0 && std::size_t(b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2) > k)
                return n - k;
            break;
        }
        return n;
    case EDecoding::Utf16:
    {
        // Whole units only, and a high surrogate waits for the unit that may pair with it.
        const std::size_t nUnits = n & ~std::size_t(1);
        if (nUnits >= 2)
        {
            const unsigned nUnit = m_nCodePage == kUtf16BE ? (byteAt(nUnits - 2) << 8) | byteAt(nUnits - 1)
                                                           : (byteAt(nUnits - 1) << 8) | byteAt(nUnits - 2);
            if (nUnit >= 0xD800 && nUnit <= 0xDBFF)
                return nUnits - 2;
        }
        return nUnits;
    }
    case EDecoding::SingleByte:
        return n;
    case EDecoding::Lines:
        break;
    }
    // Up to the last line break; the bytes after it were searched already when they were a tail.
    for (std::size_t i = n; i > m_nTail; --i)
        if (m_sBytes[i - 1] == '\n' || m_sBytes[i - 1] == '\r')
            return i;
    return 0;
}

void CTextFileRead::Decode(std::string_view bytes)
{
    switch (Decoding())
    {
    case EDecoding::Utf8:
        Win::AppendFromUtf8(bytes, m_sChars);
        return;
    case EDecoding::Utf16:
        m_sChars += Win::MultiByteToWide(m_nCodePage == kUtf16BE ? Win::CP_UTF16BE : Win::CP_UTF16LE, bytes);
        return;
    case EDecoding::SingleByte:
        m_sChars += Win::MultiByteToWide(unsigned(m_nCodePage), bytes);
        return;
    case EDecoding::Lines:
        break;
    }
    // A line at a time, its break kept as the character it is.
    std::wstring sLine;
    const char* p = bytes.data();
    const char* const e = p + bytes.size();
    for (;;)
    {
        const char* const pBreak = FindBreak(p, e);
        CharToWstring(std::string_view(p, std::size_t(pBreak - p)), sLine);
        m_sChars += sLine;
        if (pBreak == e)
            return;
        m_sChars += wchar_t(static_cast<unsigned char>(*pBreak));
        p = pBreak + 1;
        if (p == e)
            return;
    }
}

bool CTextFileRead::Refill()
{
    m_sChars.clear();
    m_nChar = 0;
    while (m_sChars.empty())
    {
        // Bytes not yet searched are decoded first; a tail alone needs the bytes after it.
        if (m_nTail == m_sBytes.size())
            Fetch(m_sBytes.size() + 1);
        if (m_sBytes.empty())
            return false;
        const std::size_t n = DecodableLength(m_bSourceEnd);
        Decode(std::string_view(m_sBytes).substr(0, n));
        m_sBytes.erase(0, n);
        m_nTail = m_sBytes.size();
    }
    return true;
}

void CTextFileRead::CollectLine(std::wstring& sOut)
{
    m_nLastLineBreak = kLineBreakNone;
    for (;;)
    {
        if (m_nChar == m_sChars.size() && !Refill())
        {
            m_bEof = true;
            return;
        }
        const wchar_t* const pChars = m_sChars.data();
        const wchar_t* const pEnd = pChars + m_sChars.size();
        const wchar_t* const pBreak = FindBreak(pChars + m_nChar, pEnd);
        sOut.append(pChars + m_nChar, pBreak);
        m_nChar = std::size_t(pBreak - pChars);
        if (pBreak == pEnd)
            continue;
        ++m_nChar;
        if (*pBreak == wchar_t(kLF))
        {
            NoteLineBreak(kLineBreakLF);
            return;
        }
        // A CR: the end after it is seen by the next line, as after an LF.
        if ((m_nChar < m_sChars.size() || Refill()) && m_sChars[m_nChar] == wchar_t(kLF))
        {
            ++m_nChar;
            NoteLineBreak(kLineBreakCRLF);
            return;
        }
        NoteLineBreak(kLineBreakCR);
        return;
    }
}

void CTextFileRead::NoteLineBreak(int nKind)
{
    m_nLastLineBreak = nKind;
    if (m_nLineBreak != kLineBreakCRLF)
        m_nLineBreak = nKind;
}

bool CTextFileRead::ReadLine(std::wstring& sLine)
{
    sLine.clear();
    if (m_bEof)
        return false;
    CollectLine(sLine);
    return true;
}

std::uint64_t CTextFileRead::GuessCharacterCount() const
{
    std::uint64_t nLength = 0;
    try
    {
        nLength = m_bMemoryOpen ? m_memory.size() : CTextFileBase::IsOpen() ? m_pFile->GetLength() : 0;
    }
    catch (const Win::CFileError&)
    {
    }
    return IsUtf16Page(m_nCodePage) ? nLength / 2 : nLength;
}

bool CTextFileRead::Read(std::wstring& sText, const std::wstring& sSeparator, std::vector<std::uint8_t>* pBreaks)
{
    sText.clear();
    if (!IsOpen())
        return false;
    sText.reserve(std::size_t(GuessCharacterCount()) + 2);
    while (!m_bEof)
    {
        CollectLine(sText);
        if (!m_bEof)
        {
            sText += sSeparator;
            if (pBreaks)
                pBreaks->push_back(static_cast<std::uint8_t>(m_nLastLineBreak));
        }
    }
    return true;
}

void CTextFileRead::SetEncoding(int nCodePage)
{
    m_nCodePage = nCodePage;
    if (!IsOpen())
        return;
    const bool bEof = m_bEof;
    Rewind();
    const std::size_t nSkip = MarkLength(nCodePage);
    Fetch(nSkip);
    m_sBytes.erase(0, std::min(nSkip, m_sBytes.size()));
    m_bEof = bEof;
}

int CTextFileRead::FindUtfEnc()
{
    if (!IsOpen())
        return kUnknownEncoding;
    // The content's own verdict; bytes in memory are there to look at.
    const auto verdict = [](std::string_view content)
    {
        if (content.size() < 2)
            return kUnknownEncoding;
        const int nMark = EncodingOfMark(content.substr(0, 3));
        if (nMark != kUnknownEncoding)
            return nMark;
        return IsUtf8(content.data(), int(content.size())) ? kUtf8NoBOM : kUnknownEncoding;
    };
    if (m_bMemoryOpen)
        return verdict(m_memory);
    int nResult = kUnknownEncoding;
    std::uint64_t nPosition = 0;
    try
    {
        // What was read ahead stays as it is, and the file goes back to where it was: reading
        // then goes on exactly where it stood.
        nPosition = m_pFile->GetPosition();
        std::string content(std::size_t(m_pFile->GetLength()), '\0');
        m_pFile->Seek(0, Win::CFile::ESeek::Begin);
        content.resize(m_pFile->Read(content.data(), content.size()));
        nResult = verdict(content);
    }
    catch (const Win::CFileError&)
    {
        nResult = kUnknownEncoding;
    }
    try
    {
        m_pFile->Seek(std::int64_t(nPosition), Win::CFile::ESeek::Begin);
    }
    catch (const Win::CFileError&)
    {
        // Reading goes on from wherever the file now stands; its end is reported as usual.
    }
    return nResult;
}

int CTextFileRead::IsUtf8(const char* pData, int nLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pData);
    int i = 0;
    while (i < nLength)
    {
        // Mostly ASCII: eight bytes at a time while none has its high bit set.
        while (i + 8 <= nLength)
        {
            std::uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            if (w & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= nLength)
            break;
        const unsigned char b = p[i++];
        if (b < 0x80)
            continue;
        const int n = LeadingOnes(b);
        if (n == 1 || n > 4)
            return 0;
        for (int k = 1; k < n; ++k)
        {
            if (i >= nLength)
                return 1; // cut off by the end
            if (!IsContinuation(p[i++]))
                return 0;
        }
    }
    return 1;
}

// CTextFileWrite -------------------------------------------------------------------------------

CTextFileWrite::CTextFileWrite(const wchar_t* pszPath, int nCodePage)
    : m_sPath(pszPath ? pszPath : L""), m_nUncaught(std::uncaught_exceptions())
{
    m_nCodePage = nCodePage;
    // A folder that takes no new files still lets the user save a file there that they may write.
    const Win::EFileWriteKind eKind =
        m_sPath.empty() ? Win::EFileWriteKind::None : Win::GetFileWriteKind(m_sPath);
    m_bPathOpen = eKind != Win::EFileWriteKind::None;
    m_bInPlace = eKind == Win::EFileWriteKind::InPlace;
    m_bFailed = !m_bPathOpen;
    WriteBOM();
}

CTextFileWrite::CTextFileWrite(Win::CFile* pFile, int nCodePage) : m_nUncaught(std::uncaught_exceptions())
{
    AttachFile(pFile);
    m_nCodePage = nCodePage;
    m_bFailed = !CTextFileBase::IsOpen();
    WriteBOM();
}

CTextFileWrite::~CTextFileWrite()
{
    if (std::uncaught_exceptions() > m_nUncaught)
    {
        // Leaving by an exception: the text is incomplete, and the old file is worth more.
        m_bPathOpen = false;
        m_sContent.clear();
        m_nBufferIndex = -1;
        return;
    }
    Close();
}

CTextFileWrite::CTextFileWrite(CTextFileWrite&& other) noexcept
    : CTextFileBase(std::move(other)), m_sPath(std::move(other.m_sPath)),
      m_bPathOpen(std::exchange(other.m_bPathOpen, false)), m_bInPlace(other.m_bInPlace),
      m_bFailed(std::exchange(other.m_bFailed, false)), m_sContent(std::move(other.m_sContent)),
      m_bLossy(other.m_bLossy), m_nUncaught(other.m_nUncaught)
{
    other.m_nBufferIndex = -1;
}

CTextFileWrite& CTextFileWrite::operator=(CTextFileWrite&& other) noexcept
{
    if (this != &other)
    {
        Close();
        CTextFileBase::operator=(std::move(other));
        m_sPath = std::move(other.m_sPath);
        m_bPathOpen = std::exchange(other.m_bPathOpen, false);
        m_bInPlace = other.m_bInPlace;
        m_bFailed = std::exchange(other.m_bFailed, false);
        m_sContent = std::move(other.m_sContent);
        m_bLossy = other.m_bLossy;
        m_nUncaught = other.m_nUncaught;
        other.m_nBufferIndex = -1;
    }
    return *this;
}

int CTextFileWrite::IsOpen() const
{
    return m_bPathOpen || CTextFileBase::IsOpen() ? 1 : 0;
}

void CTextFileWrite::WriteBOM()
{
    if (!IsOpen())
        return;
    switch (m_nCodePage)
    {
    case kUtf8:
        WriteBytes("\xEF\xBB\xBF");
        break;
    case kUtf16LE:
        WriteBytes("\xFF\xFE");
        break;
    case kUtf16BE:
        WriteBytes("\xFE\xFF");
        break;
    default:
        break;
    }
}

void CTextFileWrite::Fail(const std::string& sReason)
{
    std::wstring sText = Win::FromUtf8(sReason);
    if (sText.size() > 255)
        sText.resize(255);
    Win::MessageBox(nullptr, sText, {}, Win::MB_OK | Win::MB_ICONERROR);
    m_bFailed = true;
    m_bPathOpen = false;
    m_sContent.clear();
    m_nBufferIndex = -1;
    if (m_pFile)
    {
        try
        {
            m_pFile->Close();
        }
        catch (const std::exception&)
        {
        }
    }
}

int CTextFileWrite::Flush()
{
    const std::size_t nBytes = std::size_t(m_nBufferIndex + 1);
    m_nBufferIndex = -1;
    if (nBytes == 0)
        return 1;
    if (m_bPathOpen)
    {
        m_sContent.append(m_aBuffer.data(), nBytes);
        return 1;
    }
    if (!CTextFileBase::IsOpen())
        return 0;
    try
    {
        m_pFile->Write(m_aBuffer.data(), nBytes);
        return 1;
    }
    catch (const Win::CFileError& e)
    {
        Fail(e.what());
        return 0;
    }
}

int CTextFileWrite::WriteByte(char b)
{
    if (!IsOpen())
        return 0;
    if (m_nBufferIndex + 1 >= kBufferSize && !Flush())
        return 0;
    m_aBuffer[std::size_t(++m_nBufferIndex)] = b;
    return 1;
}

int CTextFileWrite::WriteBytes(std::string_view bytes)
{
    for (const char b : bytes)
        if (!WriteByte(b))
            return 0;
    return 1;
}

int CTextFileWrite::Write(const wchar_t* pszText)
{
    return Write(std::wstring_view(pszText ? pszText : L""));
}

int CTextFileWrite::Write(std::wstring_view text)
{
    if (!IsOpen())
        return 0;
    std::string bytes;
    if (IsUnicodePage(m_nCodePage))
    {
        // The layer writes characters beyond U+FFFF as one sequence (a surrogate pair in
        // UTF-16, four bytes in UTF-8) and escaped bytes as the bytes they stand for.
        const unsigned nPage = m_nCodePage == kUtf16BE   ? Win::CP_UTF16BE
                               : m_nCodePage == kUtf16LE ? Win::CP_UTF16LE
                                                         : Win::CP_UTF8;
        Win::SConversionInfo info;
        bytes = Win::WideToMultiByte(nPage, text, &info);
        if (!info.Lossless())
            m_bLossy = true;
    }
    else
        WcharToString(text, bytes, &m_bLossy);
    return WriteBytes(bytes);
}

int CTextFileWrite::WriteEndl()
{
    if (!IsUnicodePage(m_nCodePage))
    {
        switch (m_nLineBreak)
        {
        case kLineBreakLF:
            return WriteBytes("\n");
        case kLineBreakCR:
            return WriteBytes("\r");
        default:
            return WriteBytes("\r\n");
        }
    }
    return Write(std::wstring_view(L"\r\n"));
}

CTextFileWrite& CTextFileWrite::operator<<(const wchar_t* pszText)
{
    Write(pszText);
    return *this;
}

CTextFileWrite& CTextFileWrite::operator<<(wchar_t ch)
{
    Write(std::wstring_view(&ch, 1));
    return *this;
}

int CTextFileWrite::Close()
{
    if (m_bPathOpen)
    {
        if (!Flush())
            return 0;
        try
        {
            if (m_bInPlace)
                Win::WriteFileInPlace(m_sPath, m_sContent);
            else
                Win::WriteFileAtomic(m_sPath, m_sContent);
        }
        catch (const Win::CFileError& e)
        {
            Fail(e.what());
            return 0;
        }
        m_bPathOpen = false;
        m_sContent.clear();
        return 1;
    }
    // A writer that never had its file, or lost it to a failed write, wrote nothing.
    if (m_bFailed)
        return 0;
    if (CTextFileBase::IsOpen() && !Flush())
        return 0;
    return CTextFileBase::Close();
}
