#include "Lib/SynxBase/Tokens.h"

#include "Lib/SynxBase/CharClass.h"

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CToken::CToken(int nKind) : m_nKind(nKind) {}

CToken::CToken(const CToken& other)
    : m_nValid(other.m_nValid), m_nKind(other.m_nKind), m_sOwn(other.m_sOwn), m_text(other.m_text),
      m_bLineBreak(other.m_bLineBreak), m_bWatchedType(other.m_bWatchedType),
      m_bOneCharacter(other.m_bOneCharacter), m_ptStart(other.m_ptStart), m_ptLead(other.m_ptLead)
{
    if (other.m_text.data() == other.m_sOwn.data())
        m_text = m_sOwn;
}

CToken& CToken::operator=(const CToken& other)
{
    if (this == &other)
        return *this;
    m_nValid = other.m_nValid;
    m_nKind = other.m_nKind;
    m_sOwn = other.m_sOwn;
    m_text = other.m_text.data() == other.m_sOwn.data() ? std::wstring_view(m_sOwn) : other.m_text;
    m_bLineBreak = other.m_bLineBreak;
    m_bWatchedType = other.m_bWatchedType;
    m_bOneCharacter = other.m_bOneCharacter;
    m_ptStart = other.m_ptStart;
    m_ptLead = other.m_ptLead;
    return *this;
}

CToken::~CToken()
{
    m_nValid = 100;
}

CToken* CToken::Read(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY)
{
    Clear();
    if (!IsTokenChar(ch))
        return nullptr;
    Begin(nLeadX, nLeadY, ch, nStartX, nStartY);
    return this;
}

const wchar_t* CToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    // A character at a time: the test may look at the text read so far.
    for (; p != pEnd && IsTokenChar(*p); ++p)
    {
        Grow(p, p + 1);
        m_bLineBreak = m_bLineBreak || *p == L'\n';
    }
    return p;
}

CTextPoint CToken::EndAcrossLines() const
{
    const auto nLastLF = m_text.rfind(L'\n');
    if (nLastLF == std::wstring_view::npos)
        return CTextPoint(m_ptStart.x + static_cast<int>(m_text.size()), m_ptStart.y);
    int nLines = 0;
    for (wchar_t ch : m_text)
        nLines += ch == L'\n';
    return CTextPoint(static_cast<int>(m_text.size() - nLastLF - 1), m_ptStart.y + nLines);
}

void CToken::Set(const std::wstring& sText, const CTextPoint& ptStart, const CTextPoint& ptLead)
{
    m_sOwn = sText;
    m_text = m_sOwn;
    m_bLineBreak = sText.find(L'\n') != std::wstring::npos;
    m_ptStart = ptStart;
    m_ptLead = ptLead;
}

bool CWordToken::IsTokenChar(wchar_t ch) const
{
    return Chars::IsAlnum(ch);
}

bool CPunctToken::IsTokenChar(wchar_t ch) const
{
    return m_text.empty() && Chars::IsPunct(ch);
}

namespace
{

constexpr auto kNone = [](wchar_t) { return false; };
constexpr auto kAny = [](wchar_t) { return true; };
constexpr auto kAlnum = [](wchar_t ch) { return Chars::IsAlnum(ch); };
constexpr auto kSpace = [](wchar_t ch) { return ch == L' ' || ch == L'\t'; };
constexpr auto kLineBreak = [](wchar_t ch) { return ch == L'\r' || ch == L'\n'; };
constexpr auto kXmlExtra = [](wchar_t ch) { return ch == L'-' || ch == L'.' || ch == L':' || ch == L'_'; };
constexpr auto kIdentExtra = [](wchar_t ch) { return ch == L'_'; };
constexpr auto kCssExtra = [](wchar_t ch) { return ch == L'_' || ch == L'-'; };

// For each ASCII character, the names it may continue (a bit per class): names
// are read a character at a time, most of them ASCII, so one look-up each.
enum : unsigned char
{
    kIdentNext = 1,
    kXmlNext = 2,
    kCssNext = 4,
};
constexpr std::array<unsigned char, 0x80> kNameChars = []
{
    std::array<unsigned char, 0x80> a{};
    for (wchar_t ch = 0; ch < 0x80; ++ch)
    {
        const bool bAlnum = Chars::IsAsciiAlpha(ch) || Chars::IsAsciiDigit(ch);
        a[static_cast<std::size_t>(ch)] = static_cast<unsigned char>(
            (bAlnum || kIdentExtra(ch) ? kIdentNext : 0) | (bAlnum || kXmlExtra(ch) ? kXmlNext : 0) |
            (bAlnum || kCssExtra(ch) ? kCssNext : 0));
    }
    return a;
}();
// A letter or digit, or an ASCII character of the class's extras.
template <unsigned char nClass> bool NameNext(wchar_t ch)
{
    if (ch >= 0 && ch < 0x80)
        return (kNameChars[static_cast<std::size_t>(ch)] & nClass) != 0;
    return Chars::IsAlnum(ch);
}

} // namespace

const wchar_t* CWordToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(p, pEnd, kAlnum, kAlnum);
}

const wchar_t* CPunctToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(p, pEnd, [](wchar_t ch) { return Chars::IsPunct(ch); }, kNone);
}

const wchar_t* CSpaceToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(p, pEnd, kSpace, kSpace);
}

const wchar_t* CLBToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun<true>(p, pEnd, kLineBreak, kLineBreak);
}

const wchar_t* CLeastCharsToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun<true>(p, pEnd, kAny, kNone);
}

const wchar_t* CXmlNameToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(
        p, pEnd, [](wchar_t ch) { return kXmlExtra(ch) || Chars::IsAlpha(ch); }, NameNext<kXmlNext>);
}

const wchar_t* CIdentToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(
        p, pEnd, [](wchar_t ch) { return kIdentExtra(ch) || Chars::IsAlpha(ch); }, NameNext<kIdentNext>);
}

const wchar_t* CCSSIdentToken::Extend(const wchar_t* p, const wchar_t* pEnd)
{
    return ExtendRun(
        p, pEnd, [](wchar_t ch) { return kCssExtra(ch) || Chars::IsAlpha(ch); }, NameNext<kCssNext>);
}

bool CXmlNameToken::IsTokenChar(wchar_t ch) const
{
    if (ch == L'-' || ch == L'.' || ch == L':' || ch == L'_')
        return true;
    return m_text.empty() ? Chars::IsAlpha(ch) : Chars::IsAlnum(ch);
}

bool CIdentToken::IsTokenChar(wchar_t ch) const
{
    if (ch == L'_')
        return true;
    return m_text.empty() ? Chars::IsAlpha(ch) : Chars::IsAlnum(ch);
}

bool CDigitToken::IsTokenChar(wchar_t ch) const
{
    if (Chars::IsDigit(ch))
        return true;
    if (m_text.empty())
        return false;
    if (ch == L'.')
        return true;
    if (ch == L'x')
        return m_text == L"0";
    if ((ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F'))
        return m_text.size() >= 2 && m_text[1] == L'x';
    return false;
}

bool CCSSIdentToken::IsTokenChar(wchar_t ch) const
{
    if (ch == L'_' || ch == L'-')
        return true;
    return m_text.empty() ? Chars::IsAlpha(ch) : Chars::IsAlnum(ch);
}

CToken* CreateIdentToken(int nKind)
{
    switch (nKind)
    {
    case TokenXmlName:
        return new CXmlNameToken;
    case TokenIdent:
        return new CIdentToken;
    case TokenCSSIdent:
        return new CCSSIdentToken;
    default:
        return nullptr;
    }
}

CBaseTokens::CUnexpectedChar::CUnexpectedChar(wchar_t ch, int nLine, int nColumn)
{
    const std::wstring sText = (boost::wformat(L"Unexpected char: %1% (%2%) in position: Line %3%, Pos %4%") %
                                ch % static_cast<long>(ch) % nLine % nColumn)
                                   .str();
    Init(L"Critical error:\r\n" + sText + L"\r\n", __LINE__, __FILE__);
}

namespace
{

constexpr int kAsciiChars = 0x80;
constexpr int kIdentKinds = 9;

// The ASCII characters a class of each identifier kind CreateIdentToken makes takes first, by
// kind (all false for a kind it makes none of). A fresh class decides by the character alone,
// and an ASCII character's class is the same under every locale: found once for the process,
// where every file's lexer asked its own classes all 128 characters again.
using TKindFirst = std::array<std::array<bool, kAsciiChars>, kIdentKinds>;
const TKindFirst& LibraryKindFirst()
{
    static const TKindFirst table = []
    {
        TKindFirst a{};
        for (int nKind = 0; nKind < kIdentKinds; ++nKind)
            if (const std::unique_ptr<CToken> pClass{CreateIdentToken(nKind)})
                for (int ch = 0; ch < kAsciiChars; ++ch)
                    a[nKind][ch] = pClass->Read(0, 0, wchar_t(ch), 0, 0) != nullptr;
        return a;
    }();
    return table;
}

} // namespace

CBaseSyntaxSystem::CBaseSyntaxSystem()
{
    static_assert(kAscii == kAsciiChars && kKinds == kIdentKinds);
    m_aClasses[kDigitEntry] = new CDigitToken;
    m_aClasses[2] = new CWordToken;
    m_aClasses[kSpaceEntry] = new CSpaceToken;
    m_aClasses[4] = new CPunctToken;
    m_aClasses[kLineBreakEntry] = new CLBToken;
    m_aClasses[6] = new CLeastCharsToken;
    // Which fixed class takes each ASCII character first (they begin empty, and
    // an ASCII character's class is the same under every locale): the same classes
    // in every set, so found once for the process.
    static const std::array<unsigned char, kAscii> aFirstFixed = [this]
    {
        std::array<unsigned char, kAscii> a{};
        for (int ch = 0; ch < kAscii; ++ch)
        {
            int i = kDigitEntry;
            while (!m_aClasses[i]->IsTokenChar(wchar_t(ch)))
                ++i;
            a[ch] = static_cast<unsigned char>(i);
        }
        return a;
    }();
    std::copy(aFirstFixed.begin(), aFirstFixed.end(), std::begin(m_aFirstFixed));
    // SkipBlanks answers for the blanks class by its own test.
    if (m_aFirstFixed[L' '] != kSpaceEntry || m_aFirstFixed[L'\t'] != kSpaceEntry)
        throw QM::Base::CCriticalError(std::string("blanks begin a token of another class"), __LINE__, __FILE__);
}

CBaseSyntaxSystem::~CBaseSyntaxSystem()
{
    for (CToken*& pClass : m_aClasses)
    {
        delete pClass;
        pClass = nullptr;
    }
    for (CToken*& pSpare : m_aSpare)
    {
        delete pSpare;
        pSpare = nullptr;
    }
    m_nValid = 100;
}

void CBaseSyntaxSystem::SetIdentTokenClass(CToken* pToken)
{
    CToken*& pInstalled = m_aClasses[kIdentEntry];
    if (pInstalled && pToken && pInstalled->GetType() == pToken->GetType())
        delete pToken;
    else
        Install(pToken, false);
    m_nStart = kIdentEntry;
}

void CBaseSyntaxSystem::Install(CToken* pToken, bool bMadeHere)
{
    CToken*& pInstalled = m_aClasses[kIdentEntry];
    // A class this set made for a kind is kept for the next time that kind is armed: a page's
    // states switch between markup names and PHP identifiers at every "<?php" and "?>", and
    // each switch made one class and deleted another. A class handed in stays the caller's
    // kind of object and goes when it is replaced.
    const int nOld = m_nIdentKind;
    if (pInstalled && m_bIdentMadeHere && nOld >= 0 && nOld < kKinds && !m_aSpare[nOld])
        m_aSpare[nOld] = pInstalled;
    else
        delete pInstalled;
    pInstalled = pToken;
    m_bIdentMadeHere = pToken && bMadeHere;
    LearnIdentClass();
}

void CBaseSyntaxSystem::LearnIdentClass()
{
    CToken* pIdent = m_aClasses[kIdentEntry];
    const int nType = pIdent ? pIdent->GetType() : TokenSpace;
    m_nIdentKind = pIdent ? nType : -1;
    m_bIdentServes = nType != TokenSpace && nType != TokenLineBreak;
    const bool bKind = nType >= 0 && nType < kKinds;
    if (pIdent && bKind && m_abKindLearnt[nType])
    {
        std::copy(std::begin(m_aKindFirst[nType]), std::end(m_aKindFirst[nType]), std::begin(m_aIdentFirst));
        return;
    }
    // A class this set made is one of the library's own: its kind's answers are known.
    if (pIdent && bKind && m_bIdentMadeHere)
    {
        const std::array<bool, kAscii>& aFirst = LibraryKindFirst()[nType];
        std::copy(aFirst.begin(), aFirst.end(), std::begin(m_aIdentFirst));
        std::copy(aFirst.begin(), aFirst.end(), std::begin(m_aKindFirst[nType]));
        m_abKindLearnt[nType] = true;
        return;
    }
    for (int ch = 0; ch < kAscii; ++ch)
        m_aIdentFirst[ch] = pIdent && pIdent->Read(0, 0, wchar_t(ch), 0, 0);
    if (!pIdent)
        return;
    pIdent->Clear();
    if (bKind)
    {
        std::copy(std::begin(m_aIdentFirst), std::end(m_aIdentFirst), std::begin(m_aKindFirst[nType]));
        m_abKindLearnt[nType] = true;
    }
}

int CBaseSyntaxSystem::ClearIdentTokenClass()
{
    Install(nullptr, false);
    m_nStart = kDigitEntry;
    return m_nStart;
}

void CBaseSyntaxSystem::SetIdentTokenKind(int nKind)
{
    // Most states re-arm the class already installed: test the kind before making
    // an object that would be thrown away at once.
    if (m_aClasses[kIdentEntry] && m_nIdentKind == nKind)
    {
        m_nStart = kIdentEntry;
        return;
    }
    CToken* pNew = nKind >= 0 && nKind < kKinds ? std::exchange(m_aSpare[nKind], nullptr) : nullptr;
    if (!pNew)
        pNew = CreateIdentToken(nKind);
    if (!pNew)
        return;
    if (m_aClasses[kIdentEntry] && m_aClasses[kIdentEntry]->GetType() == pNew->GetType())
    {
        // A class handed in holds the kind already; it stays.
        delete pNew;
        m_nStart = kIdentEntry;
        return;
    }
    Install(pNew, true);
    m_nStart = kIdentEntry;
}

CToken* CBaseSyntaxSystem::StartAnyToken(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY)
{
    int i = m_nStart;
    if (i == kIdentEntry && !m_aClasses[kIdentEntry])
        i = kDigitEntry;
    if (i == kIdentEntry)
    {
        if (CToken* pToken = m_aClasses[kIdentEntry]->Read(nLeadX, nLeadY, ch, nStartX, nStartY))
            return Started(pToken);
        i = kDigitEntry;
    }
    for (; m_aClasses[i]; ++i)
        if (CToken* pToken = m_aClasses[i]->Read(nLeadX, nLeadY, ch, nStartX, nStartY))
            return Started(pToken);
    throw CUnexpectedChar(ch, nStartY, nStartX);
}

CToken* CBaseSyntaxSystem::Started(CToken* pToken)
{
    const int nType = pToken->GetType();
    if (nType != TokenSpace && nType != TokenLineBreak)
        m_nStart = kDigitEntry;
    return pToken;
}

} // namespace QM::SyntaxParser
