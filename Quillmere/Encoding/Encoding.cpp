#include "Quillmere/Encoding/Encoding.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/textfile/TextFile.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace QM::Encoding
{

namespace
{

using StringBuffer = IEnc::StringBuffer;

// The list is shared by every service object and every thread; it is written only while the
// first service is built and when the last one goes.
std::mutex g_listMutex;
std::vector<IEnc*> g_aEncodings;
// The same objects as validity-word holders, so that a check never reads a released object.
std::vector<QM::Base::IBase*> g_aBases;

std::string_view Bytes(const StringBuffer& buffer, int nSkip = 0)
{
    if (!buffer.m_pData || buffer.m_nLength <= nSkip)
        return {};
    return std::string_view(buffer.m_pData + nSkip, std::size_t(buffer.m_nLength - nSkip));
}

// Decoded text of the 8-bit and UTF-8 decoders ends before the first NUL character.
std::wstring CutAtNul(std::wstring sText)
{
    const std::size_t nNul = sText.find(L'\0');
    if (nNul != std::wstring::npos)
        sText.resize(nNul);
    return sText;
}

StringBuffer* NewBuffer(const std::string& bytes, const Win::SConversionInfo& info)
{
    auto* pBuffer = new StringBuffer(bytes);
    pBuffer->m_bLossy = !info.Lossless();
    return pBuffer;
}

bool StartsWith(const StringBuffer& buffer, std::string_view mark)
{
    return buffer.m_pData && buffer.m_nLength >= int(mark.size()) &&
           std::memcmp(buffer.m_pData, mark.data(), mark.size()) == 0;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kDetectionSample = 4096;

void BuildList()
{
    std::vector<CEnc*> aList;
    for (const unsigned nCodePage : Win::EnumCodePages())
    {
        // UTF-7 and UTF-8 are offered by the dedicated entries instead.
        if (nCodePage == 65000 || nCodePage == Win::CP_UTF8)
            continue;
        const std::wstring sName = CEncoding::CodePageName(nCodePage);
        if (!sName.empty())
            aList.push_back(new CEncSys(sName, int(nCodePage)));
    }
    aList.push_back(new CEncUtf8NoBOM);
    aList.push_back(new CEncUtf8);
    aList.push_back(new CEncUtf16BE);
    aList.push_back(new CEncUtf16LE);
    g_aEncodings.assign(aList.begin(), aList.end());
    g_aBases.assign(aList.begin(), aList.end());
}

} // namespace

// The encoding objects --------------------------------------------------------------------------

std::wstring CEncSys::Decode(const StringBuffer& buffer)
{
    return CutAtNul(Win::MultiByteToWide(unsigned(m_nCodePage), Bytes(buffer)));
}

StringBuffer* CEncSys::Encode(const std::wstring& sText)
{
    Win::SConversionInfo info;
    const std::string bytes = Win::WideToMultiByte(unsigned(m_nCodePage), sText, &info);
    return NewBuffer(bytes, info);
}

int CEncUtf8::SkipBOM(const StringBuffer& buffer)
{
    return buffer.m_nLength > 2 && StartsWith(buffer, kUtf8Mark) ? 1 : 0;
}

void CEncUtf8::WriteBOM(StringBuffer& buffer)
{
    if (!buffer.m_pData || buffer.m_nLength <= 0)
        return;
    const int nMark = int(kUtf8Mark.size());
    if (buffer.m_nLength > nMark)
        std::memmove(buffer.m_pData + nMark, buffer.m_pData, std::size_t(buffer.m_nLength - nMark));
    std::memcpy(buffer.m_pData, kUtf8Mark.data(), std::size_t(std::min(nMark, buffer.m_nLength)));
}

std::wstring CEncUtf8::Decode(const StringBuffer& buffer)
{
    const int nSkip = SkipBOM(buffer) ? int(kUtf8Mark.size()) : 0;
    return CutAtNul(Win::FromUtf8(Bytes(buffer, nSkip)));
}

StringBuffer* CEncUtf8::Encode(const std::wstring& sText)
{
    Win::SConversionInfo info;
    const std::string bytes = Win::ToUtf8(sText, &info);
    return NewBuffer(std::string(kUtf8Mark) + bytes, info);
}

StringBuffer* CEncUtf8NoBOM::Encode(const std::wstring& sText)
{
    Win::SConversionInfo info;
    const std::string bytes = Win::ToUtf8(sText, &info);
    return NewBuffer(bytes, info);
}

int CEncUtf16::SkipBOM(const StringBuffer& buffer)
{
    return StartsWith(buffer, IsBigEndian() ? "\xFE\xFF" : "\xFF\xFE") ? 1 : 0;
}

void CEncUtf16::WriteBOM(StringBuffer& buffer)
{
    if (!buffer.m_pData || buffer.m_nLength < 2)
        return;
    std::memcpy(buffer.m_pData, IsBigEndian() ? "\xFE\xFF" : "\xFF\xFE", 2);
}

std::wstring CEncUtf16::Decode(const StringBuffer& buffer)
{
    const int nSkip = SkipBOM(buffer) ? 2 : 0;
    // Exactly the block's bytes: an odd last byte becomes an escaped byte that Encode writes back
    // as it was (the NUL after the block is no part of the text).
    return Win::MultiByteToWide(IsBigEndian() ? Win::CP_UTF16BE : Win::CP_UTF16LE, Bytes(buffer, nSkip));
}

StringBuffer* CEncUtf16::Encode(const std::wstring& sText)
{
    Win::SConversionInfo info;
    const std::string bytes =
        Win::WideToMultiByte(IsBigEndian() ? Win::CP_UTF16BE : Win::CP_UTF16LE, sText, &info);
    StringBuffer* pBuffer = NewBuffer("  " + bytes, info);
    WriteBOM(*pBuffer);
    return pBuffer;
}

// The service ---------------------------------------------------------------------------------

CEncoding::CEncoding()
{
    std::lock_guard lock(g_listMutex);
    if (g_aEncodings.empty())
        BuildList();
}

CEncoding::~CEncoding()
{
    std::lock_guard lock(g_listMutex);
    for (std::size_t i = 0; i < g_aEncodings.size(); ++i)
        if (QM::Base::IsAlive(g_aBases[i]))
            g_aEncodings[i]->Release();
    g_aEncodings.clear();
    g_aBases.clear();
}

std::wstring CEncoding::CodePageName(unsigned nCodePage)
{
    Win::SCodePageInfo info;
    if (!Win::GetCodePageInfo(nCodePage, info) || info.sName.empty())
        return {};
    const std::size_t nBracket = info.sName.find(L'(');
    if (nBracket == std::wstring::npos)
        return info.sName;
    return std::to_wstring(nCodePage) + L" " + info.sName.substr(nBracket);
}

int CEncoding::GetAnsiCodePage()
{
    const unsigned nAcp = Win::GetACP();
    return nAcp == Win::CP_UTF8 ? -4 : int(nAcp);
}

int CEncoding::GetOemCodePage()
{
    const unsigned nOem = Win::GetOEMCP();
    return nOem == Win::CP_UTF8 ? -4 : int(nOem);
}

void CEncoding::RegisterPreferences(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    RegisterPreferences(pApp->GetASManager());
}

void CEncoding::RegisterPreferences(QM::SDK::IASManager* pManager)
{
    if (!pManager)
        return;
    QM::SDK::IPreferenceTab* pTab = pManager->AddPreferenceTab(L"IDE/General");
    std::vector<std::wstring> aNames;
    for (IEnc* pEnc : GetEncodings())
        aNames.push_back(pEnc->GetName());
    std::wstring sAnsiName;
    if (IEnc* pAnsi = FindEncoding(GetAnsiCodePage()))
        sAnsiName = pAnsi->GetName();
    m_pDefaultEncoding = pManager->AddComboVariable(L"default_encoding", pTab, aNames, L"Default encoding:",
                                                    {10, 230, 250, 400}, 0);
    if (m_pDefaultEncoding)
        m_pDefaultEncoding->SetString(sAnsiName, true);
    m_pDefaultLineBreak =
        pManager->AddComboVariable(L"default_linebreak", pTab, {L"Windows", L"Unix", L"Mac"},
                                   L"Default linebreak:", {10, 280, 250, 430}, 0);
    if (m_pDefaultLineBreak)
        m_pDefaultLineBreak->SetString(L"Unix", true);
}

const std::vector<IEnc*>& CEncoding::GetEncodings()
{
    return g_aEncodings;
}

IEnc* CEncoding::FindEncoding(int nCodePage)
{
    for (IEnc* pEnc : GetEncodings())
        if (pEnc->GetCodePage() == nCodePage)
            return pEnc;
    return nullptr;
}

IEnc* CEncoding::GetEncoding(int nCodePage)
{
    if (IEnc* pEnc = FindEncoding(nCodePage))
        return pEnc;
    return GetDefaultEncoding();
}

IEnc* CEncoding::GetDefaultEncoding()
{
    if (m_pDefaultEncoding && m_pDefaultEncoding->GetType() == QM::SDK::QM_PV_STRING)
    {
        const std::wstring sName = m_pDefaultEncoding->GetString();
        for (std::size_t i = 0; i < g_aEncodings.size(); ++i)
            if (g_aEncodings[i]->GetName() == sName)
            {
                QM_CHECK_ALIVE(g_aBases[i]);
                return g_aEncodings[i];
            }
    }
    // The ANSI page always has an entry: every page of the layer is listed, and UTF-8 stands
    // for "UTF_8". The last resort only guards a list that lost it.
    if (IEnc* pEnc = FindEncoding(GetAnsiCodePage()))
        return pEnc;
    return FindEncoding(-4);
}

std::wstring CEncoding::GetDefaultLineBreak()
{
    if (m_pDefaultLineBreak && m_pDefaultLineBreak->GetType() == QM::SDK::QM_PV_STRING)
    {
        const std::wstring sValue = m_pDefaultLineBreak->GetString();
        if (sValue == L"Windows")
            return L"\r\n";
        if (sValue == L"Mac")
            return L"\r";
    }
    return L"\n";
}

namespace
{

// What a character counts for in a score: a control (a byte the page cannot decode counts as
// one, as the C1 control that Windows maps an undefined byte to would), a symbol, or nothing at
// all for a line break.
constexpr std::uint8_t kScoreControl = 1;
constexpr std::uint8_t kScoreSymbol = 2;

std::uint8_t ScoreOf(wchar_t c)
{
    if (c == L'\r' || c == L'\n')
        return 0;
    std::uint8_t n = 0;
    if ((Win::GetCharType(Win::CT_CTYPE1, c) & Win::C1_CNTRL) || (c >= 0xDC00 && c <= 0xDCFF))
        n |= kScoreControl;
    if (Win::GetCharType(Win::CT_CTYPE3, c) & Win::C3_SYMBOL)
        n |= kScoreSymbol;
    return n;
}

using TByteScores = std::array<std::uint8_t, 256>;

// A page of one byte per character decodes each byte alike wherever it stands, so a sample's
// score is the sum of its bytes' scores: found once per page (detection tries every page on
// every file that is not UTF-8), null for a page whose bytes do not each give one character.
const TByteScores* ByteScoresOf(int nCodePage)
{
    static std::mutex s_mutex;
    static std::map<int, std::unique_ptr<TByteScores>> s_tables;
    std::lock_guard lock(s_mutex);
    const auto [it, bNew] = s_tables.try_emplace(nCodePage);
    if (bNew)
    {
        Win::SCodePageInfo info;
        if (!Win::GetCodePageInfo(unsigned(nCodePage), info) || info.nMaxCharSize != 1)
            return nullptr;
        auto pTable = std::make_unique<TByteScores>();
        for (int b = 0; b < 256; ++b)
        {
            const std::wstring sChar = Win::MultiByteToWide(unsigned(nCodePage), std::string(1, char(b)));
            if (sChar.size() != 1)
                return nullptr;
            (*pTable)[std::size_t(b)] = ScoreOf(sChar[0]);
        }
        it->second = std::move(pTable);
    }
    return it->second.get();
}

// Every character of the Basic Multilingual Plane scored once: a page of two bytes per
// character is scored on its decoded sample, a character at a time.
std::uint8_t CachedScoreOf(wchar_t c)
{
    static const std::array<std::uint8_t, 0x10000> s_aScores = []
    {
        std::array<std::uint8_t, 0x10000> aScores{};
        for (std::size_t i = 0; i < aScores.size(); ++i)
            aScores[i] = ScoreOf(static_cast<wchar_t>(i));
        return aScores;
    }();
    const auto n = static_cast<std::uint32_t>(c);
    return n < s_aScores.size() ? s_aScores[n] : ScoreOf(c);
}

using TByteCounts = std::array<int, 256>;

TByteCounts CountBytes(const char* pData, int nLength)
{
    TByteCounts aCounts{};
    for (int i = 0; i < nLength; ++i)
        ++aCounts[static_cast<unsigned char>(pData[i])];
    return aCounts;
}

SCodePageScore ScoreOfCounts(int nCodePage, const TByteScores& table, const TByteCounts& aCounts)
{
    SCodePageScore score;
    score.nCodePage = nCodePage;
    for (std::size_t b = 0; b < 256; ++b)
    {
        score.nControls += (table[b] & kScoreControl) ? aCounts[b] : 0;
        score.nSymbols += (table[b] & kScoreSymbol) ? aCounts[b] : 0;
    }
    return score;
}

SCodePageScore ScoreOfDecoded(int nCodePage, const char* pData, int nLength)
{
    SCodePageScore score;
    score.nCodePage = nCodePage;
    const std::wstring sText =
        Win::MultiByteToWide(unsigned(nCodePage), std::string_view(pData, std::size_t(nLength)));
    for (const wchar_t c : sText)
    {
        const std::uint8_t n = CachedScoreOf(c);
        score.nControls += (n & kScoreControl) ? 1 : 0;
        score.nSymbols += (n & kScoreSymbol) ? 1 : 0;
    }
    return score;
}

// The pages detection weighs, parted as the choice weighs them: those of one byte per
// character (with their bytes' scores where each byte gives one character), then the others.
// The list's pages never change, so they are read once.
struct SDetectionPages
{
    std::vector<std::pair<int, const TByteScores*>> aSingle;
    std::vector<int> aMulti;
};

const SDetectionPages& DetectionPages(const std::vector<IEnc*>& aEncodings)
{
    static const SDetectionPages s_pages = [&]
    {
        SDetectionPages pages;
        for (IEnc* pEnc : aEncodings)
        {
            const int nCodePage = pEnc->GetCodePage();
            if (nCodePage < 0 || nCodePage == 21027)
                continue;
            Win::SCodePageInfo info;
            if (!Win::GetCodePageInfo(unsigned(nCodePage), info))
                continue;
            if (info.nMaxCharSize == 1)
                pages.aSingle.emplace_back(nCodePage, ByteScoresOf(nCodePage));
            else
                pages.aMulti.push_back(nCodePage);
        }
        return pages;
    }();
    return s_pages;
}

} // namespace

SCodePageScore CEncoding::Score(int nCodePage, const char* pData, int nLength)
{
    if (const TByteScores* pTable = ByteScoresOf(nCodePage))
        return ScoreOfCounts(nCodePage, *pTable, CountBytes(pData, nLength));
    return ScoreOfDecoded(nCodePage, pData, nLength);
}

int CEncoding::ChooseAmong(const std::vector<SCodePageScore>& aScores)
{
    if (aScores.empty())
        return 0;
    int nC = std::numeric_limits<int>::max();
    int nS = std::numeric_limits<int>::max();
    for (const SCodePageScore& s : aScores)
    {
        nC = std::min(nC, s.nControls);
        nS = std::min(nS, s.nSymbols);
    }
    std::vector<SCodePageScore> aLeft;
    for (const SCodePageScore& s : aScores)
        if (s.nControls <= nC || s.nSymbols <= nS)
            aLeft.push_back(s);
    int nD = std::numeric_limits<int>::max();
    for (const SCodePageScore& s : aLeft)
        nD = std::min(nD, s.nControls + s.nSymbols - nC - nS);
    auto has = [&](int nCodePage)
    {
        return std::any_of(aLeft.begin(), aLeft.end(),
                           [&](const SCodePageScore& s)
                           { return s.nCodePage == nCodePage && s.nControls + s.nSymbols - nC - nS == nD; });
    };
    if (has(GetAnsiCodePage()))
        return GetAnsiCodePage();
    if (has(GetOemCodePage()))
        return GetOemCodePage();
    return 0;
}

IEnc* CEncoding::DetectEncoding(const IEnc::StringBuffer& buffer)
{
    const int n = buffer.m_pData ? buffer.m_nLength : 0;
    if (n < 2)
        return GetDefaultEncoding();
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.m_pData);
    if (p[0] == 0xFE && p[1] == 0xFF)
        return GetEncoding(-1);
    if (p[0] == 0xFF && p[1] == 0xFE)
        return GetEncoding(-2);
    if (n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return GetEncoding(-3);
    if (CTextFileRead::IsUtf8(buffer.m_pData, n))
        return GetEncoding(-4);

    // The choice falls on the ANSI page, the OEM page or none of a group's pages: a group that
    // holds neither gives no answer whatever its scores, and is not scored. The pages of one
    // byte per character are scored from one count of the sample's bytes.
    const int nSample = std::min(n, kDetectionSample);
    const int nAnsi = GetAnsiCodePage();
    const int nOem = GetOemCodePage();
    const auto answers = [&](int nPage) { return nPage == nAnsi || nPage == nOem; };
    const SDetectionPages& pages = DetectionPages(GetEncodings());
    int nAnswer = 0;
    if (std::any_of(pages.aSingle.begin(), pages.aSingle.end(), [&](const auto& page) { return answers(page.first); }))
    {
        const TByteCounts aCounts = CountBytes(buffer.m_pData, nSample);
        std::vector<SCodePageScore> aScores;
        aScores.reserve(pages.aSingle.size());
        for (const auto& [nCodePage, pTable] : pages.aSingle)
            aScores.push_back(pTable ? ScoreOfCounts(nCodePage, *pTable, aCounts)
                                     : ScoreOfDecoded(nCodePage, buffer.m_pData, nSample));
        nAnswer = ChooseAmong(aScores);
    }
    if (nAnswer == 0 && std::any_of(pages.aMulti.begin(), pages.aMulti.end(), answers))
    {
        std::vector<SCodePageScore> aScores;
        aScores.reserve(pages.aMulti.size());
        for (const int nCodePage : pages.aMulti)
            aScores.push_back(Score(nCodePage, buffer.m_pData, nSample));
        nAnswer = ChooseAmong(aScores);
    }
    return nAnswer == 0 ? GetDefaultEncoding() : GetEncoding(nAnswer);
}

} // namespace QM::Encoding
