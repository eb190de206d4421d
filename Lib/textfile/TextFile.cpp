#include "Lib/textfile/TextFile.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>
#include <exception>
#include <utility>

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

// Lines grow in chunks, so that a line of any length is read without reallocating per unit.
class CLineCollector
{
public:
    explicit CLineCollector(std::wstring& sOut) : m_sOut(sOut) { m_sOut.clear(); }
    ~CLineCollector() { m_sOut.append(m_aChunk.data(), m_nUsed); }
    void Add(wchar_t c)
    {
        if (m_nUsed == m_aChunk.size())
        {
            m_sOut.append(m_aChunk.data(), m_nUsed);
            m_nUsed = 0;
        }
        m_aChunk[m_nUsed++] = c;
    }

private:
    std::wstring& m_sOut;
    std::array<wchar_t, 1023> m_aChunk;
    std::size_t m_nUsed = 0;
};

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
    ReadBOM();
}

CTextFileRead::~CTextFileRead() = default;

void CTextFileRead::ResetFilePointer()
{
    m_sPushedBytes.clear();
    m_sPending.clear();
    m_nBufferIndex = -1;
    m_nBufferCount = 0;
    if (IsOpen())
        m_pFile->Seek(0, Win::CFile::ESeek::Begin);
}

void CTextFileRead::ReadBOM()
{
    if (!IsOpen())
        return;
    const unsigned char b0 = ReadByte();
    const unsigned char b1 = ReadByte();
    const bool bTwo = !m_bEof;
    auto skip = [this](int nBytes)
    {
        ResetFilePointer();
        for (int i = 0; i < nBytes; ++i)
            ReadByte();
    };
    if (bTwo && b0 == 0xFF && b1 == 0xFE)
    {
        m_nCodePage = kUtf16LE;
        skip(2);
    }
    else if (bTwo && b0 == 0xFE && b1 == 0xFF)
    {
        m_nCodePage = kUtf16BE;
        skip(2);
    }
    else if (bTwo && b0 == 0xEF && b1 == 0xBB)
    {
        const unsigned char b2 = ReadByte();
        const bool bMark = !m_bEof && b2 == 0xBF;
        m_bEof = false;
        ResetFilePointer();
        if (bMark)
        {
            m_nCodePage = kUtf8;
            skip(3);
        }
    }
    else
        ResetFilePointer();
    // An empty or one-byte file reached its end while the mark was looked for; its reading
    // starts afresh.
    m_bEof = false;
}

unsigned char CTextFileRead::ReadByte()
{
    if (!m_sPushedBytes.empty())
    {
        const auto b = static_cast<unsigned char>(m_sPushedBytes.back());
        m_sPushedBytes.pop_back();
        return b;
    }
    if (m_nBufferIndex < 0 || m_nBufferIndex + 1 >= m_nBufferCount)
    {
        m_nBufferIndex = -1;
        m_nBufferCount = 0;
        if (IsOpen())
        {
            try
            {
                m_nBufferCount = int(m_pFile->Read(m_aBuffer.data(), m_aBuffer.size()));
            }
            catch (const Win::CFileError&)
            {
                m_nBufferCount = 0; // a failing read ends the file
            }
        }
        if (m_nBufferCount == 0)
        {
            m_bEof = true;
            return 0;
        }
    }
    return static_cast<unsigned char>(m_aBuffer[std::size_t(++m_nBufferIndex)]);
}

void CTextFileRead::UnreadByte(unsigned char b)
{
    m_sPushedBytes.push_back(char(b));
}

char32_t CTextFileRead::ReadUtf8Char()
{
    const unsigned char b0 = ReadByte();
    if (m_bEof || b0 < 0x80)
        return b0;
    // Collect what the lead byte promises, up to the first byte that cannot continue it; the
    // layer's decoder then judges the sequence, so reader and layer keep every byte alike.
    const int nLen = LeadingOnes(b0);
    std::string sequence(1, char(b0));
    while (nLen >= 2 && nLen <= 4 && int(sequence.size()) < nLen)
    {
        const unsigned char b = ReadByte();
        if (m_bEof)
        {
            // The file ends inside the sequence; the end is seen again by the next read.
            m_bEof = false;
            break;
        }
        if (!IsContinuation(b))
        {
            UnreadByte(b);
            break;
        }
        sequence.push_back(char(b));
    }
    const std::wstring decoded = Win::FromUtf8(sequence);
    for (std::size_t i = 1; i < decoded.size(); ++i)
        m_sPending.push_back(char32_t(decoded[i]));
    return char32_t(decoded[0]);
}

char32_t CTextFileRead::ReadUtf16Char()
{
    // One unit, or two when a high surrogate is followed by a low one. The layer's decoder then
    // judges them, so reader and layer keep every byte alike: a lone unit that would read as an
    // escaped byte and an odd last byte both become escaped bytes, written back as they were.
    std::string units;
    auto readUnit = [this, &units]
    {
        for (int k = 0; k < 2; ++k)
        {
            const unsigned char b = ReadByte();
            if (m_bEof)
                return;
            units.push_back(char(b));
        }
    };
    readUnit();
    if (units.empty())
        return 0; // the end
    auto unitAt = [this, &units](std::size_t n)
    {
        const auto b0 = static_cast<unsigned char>(units[n]);
        const auto b1 = static_cast<unsigned char>(units[n + 1]);
        return m_nCodePage == kUtf16BE ? (char32_t(b0) << 8) | b1 : (char32_t(b1) << 8) | b0;
    };
    if (units.size() == 2 && unitAt(0) >= 0xD800 && unitAt(0) <= 0xDBFF)
    {
        readUnit();
        if (units.size() == 4 && (unitAt(2) < 0xDC00 || unitAt(2) > 0xDFFF))
        {
            // Not its partner: the unit is read afresh next time (it may start a pair itself).
            UnreadByte(static_cast<unsigned char>(units[3]));
            UnreadByte(static_cast<unsigned char>(units[2]));
            units.resize(2);
        }
    }
    // An end met inside is seen again by the next read.
    m_bEof = false;
    const std::wstring decoded =
        Win::MultiByteToWide(m_nCodePage == kUtf16BE ? Win::CP_UTF16BE : Win::CP_UTF16LE, units);
    for (std::size_t i = 1; i < decoded.size(); ++i)
        m_sPending.push_back(char32_t(decoded[i]));
    return char32_t(decoded[0]);
}

char32_t CTextFileRead::ReadWchar()
{
    if (!m_sPending.empty())
    {
        const char32_t c = m_sPending.front();
        m_sPending.erase(0, 1);
        return c;
    }
    return IsUtf16Page(m_nCodePage) ? ReadUtf16Char() : ReadUtf8Char();
}

template <class Unit, class ReadUnit, class PushBack, class Add>
void CTextFileRead::CollectLine(ReadUnit readUnit, PushBack pushBack, Add add)
{
    m_nLastLineBreak = kLineBreakNone;
    Unit u = readUnit();
    while (!m_bEof)
    {
        if (u == Unit(kCR))
        {
            const Unit next = readUnit();
            if (m_bEof)
                m_bEof = false; // the end after a CR is seen by the next line, as after an LF
            else if (next == Unit(kLF))
            {
                NoteLineBreak(kLineBreakCRLF);
                return;
            }
            else
                pushBack(next);
            NoteLineBreak(kLineBreakCR);
            return;
        }
        if (u == Unit(kLF))
        {
            NoteLineBreak(kLineBreakLF);
            return;
        }
        add(u);
        u = readUnit();
    }
}

void CTextFileRead::NoteLineBreak(int nKind)
{
    m_nLastLineBreak = nKind;
    if (m_nLineBreak != kLineBreakCRLF)
        m_nLineBreak = nKind;
}

void CTextFileRead::ReadCharLine(std::wstring& sLine)
{
    std::string bytes;
    CollectLine<unsigned char>([this] { return ReadByte(); }, [this](unsigned char b) { UnreadByte(b); },
                               [&bytes](unsigned char b) { bytes.push_back(char(b)); });
    CharToWstring(std::string_view(bytes), sLine);
}

void CTextFileRead::ReadWcharLine(std::wstring& sLine)
{
    CLineCollector line(sLine);
    CollectLine<char32_t>([this] { return ReadWchar(); },
                          [this](char32_t c) { m_sPending.insert(m_sPending.begin(), c); },
                          [&line](char32_t c) { line.Add(wchar_t(c)); });
}

bool CTextFileRead::ReadLine(std::wstring& sLine)
{
    if (m_bEof)
    {
        sLine.clear();
        return false;
    }
    if (IsUnicodePage(m_nCodePage))
        ReadWcharLine(sLine);
    else
        ReadCharLine(sLine);
    return true;
}

std::uint64_t CTextFileRead::GuessCharacterCount() const
{
    std::uint64_t nLength = 0;
    try
    {
        nLength = IsOpen() ? m_pFile->GetLength() : 0;
    }
    catch (const Win::CFileError&)
    {
    }
    return IsUtf16Page(m_nCodePage) ? nLength / 2 : nLength;
}

bool CTextFileRead::Read(std::wstring& sText, const std::wstring& sSeparator)
{
    sText.clear();
    if (!IsOpen())
        return false;
    sText.reserve(std::size_t(GuessCharacterCount()) + 2);
    std::wstring sLine;
    while (!m_bEof)
    {
        ReadLine(sLine);
        sText += sLine;
        if (!m_bEof)
            sText += sSeparator;
    }
    return true;
}

void CTextFileRead::SetEncoding(int nCodePage)
{
    m_nCodePage = nCodePage;
    if (!IsOpen())
        return;
    const bool bEof = m_bEof;
    ResetFilePointer();
    const int nSkip = nCodePage == kUtf8 ? 3 : IsUtf16Page(nCodePage) ? 2 : 0;
    for (int i = 0; i < nSkip; ++i)
        ReadByte();
    m_bEof = bEof;
}

int CTextFileRead::FindUtfEnc()
{
    if (!IsOpen())
        return kUnknownEncoding;
    int nResult = kUnknownEncoding;
    std::uint64_t nPosition = 0;
    try
    {
        // The buffer, the bytes given back and the characters read ahead all stay as they are,
        // and the file goes back to where it was: reading then goes on exactly where it stood.
        nPosition = m_pFile->GetPosition();
        m_pFile->Seek(0, Win::CFile::ESeek::Begin);
        unsigned char aHead[3] = {};
        const std::size_t nHead = m_pFile->Read(aHead, 3);
        if (nHead >= 2)
        {
            if (aHead[0] == 0xFF && aHead[1] == 0xFE)
                nResult = kUtf16LE;
            else if (aHead[0] == 0xFE && aHead[1] == 0xFF)
                nResult = kUtf16BE;
            else if (nHead == 3 && aHead[0] == 0xEF && aHead[1] == 0xBB && aHead[2] == 0xBF)
                nResult = kUtf8;
            else
            {
                std::string content(std::size_t(m_pFile->GetLength()), '\0');
                m_pFile->Seek(0, Win::CFile::ESeek::Begin);
                content.resize(m_pFile->Read(content.data(), content.size()));
                nResult = IsUtf8(content.data(), int(content.size())) ? kUtf8NoBOM : kUnknownEncoding;
            }
        }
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
