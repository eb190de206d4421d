#pragma once
// The two sides of the PHP statement checker's parsers: CStatementParser, which consumes the
// regions of one statement kind, and CParentParser, through which a parser tells the one above it
// that its statement ended, asks for a nested statement or raises a finding. The checker never
// builds a tree: each parser is a small state machine over the lexer's regions, one instance per
// statement kind, made once per checked document.

#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SyntaxParser/StateRegion.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class CSimpleReader;
class IReader;
class ISynRegion;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

using QM::SyntaxParser::SStateRegion;
using TKind = const QM::SyntaxParser::ISynRegion*;

// The region kinds of the PHP language definition the parsers tell apart, compared by identity.
struct SPhpKinds
{
    explicit SPhpKinds(const QM::SyntaxParser::CDefRegions& defs);

    TKind pBase, pKeyword, pOpen, pClose, pStringBegin, pString, pStringEnd, pComma, pArrow, pSemicolon,
        pEqualMore, pEqual, pIdentical, pAssign, pNew, pInclude, pStatic, pStream, pWord, pNumber, pDot, pArea;
    TKind aComments[13];
    TKind pBegin, pEnd;
    TKind pFunctionKeyword, pFunctionName, pFunctionCall, pFunctionBase1, pFunctionFiller;
    TKind pVarKeyword, pVarDollar, pVarName, pGlobalVarName;
    TKind pClassKeyword, pClassName, pClassExtends;
    TKind pInterfaceKeyword, pInterfaceName;

    bool IsComment(TKind p) const;
    // The variable-name kind of the variables group, and the one the global block tags names with.
    bool IsVarName(TKind p) const { return p == pVarName || p == pGlobalVarName; }
};

// The text every parser of one checker reads region texts from: the reader of the pass. Texts are
// looked at where they stand when the reader keeps its text in one piece, so reading a region
// costs no copy; otherwise through one buffer reused from region to region.
class CPhpText
{
public:
    explicit CPhpText(const QM::SyntaxParser::CDefRegions& defs) : kinds(defs) {}

    void SetReader(std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    const std::shared_ptr<QM::SyntaxParser::IReader>& GetReader() const { return m_pReader; }
    // Whether texts are read where they stand in the reader (no buffer of this object's own).
    bool KeepsTextWhole() const { return m_pSimple != nullptr; }

    // The region's text with white space removed at both ends; valid until the next call.
    std::wstring_view Trimmed(const SStateRegion& region);
    // The region's last character; 0 for an empty region.
    wchar_t LastChar(const SStateRegion& region);
    // The text from (x1, y1) up to (x2, y2), trimmed; valid until the next call.
    std::wstring_view TrimmedRange(int x1, int y1, int x2, int y2);

    const SPhpKinds kinds;

private:
    std::wstring_view Raw(int x1, int y1, int x2, int y2);

    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::CSimpleReader* m_pSimple = nullptr;
    std::wstring m_sBuffer;
};

class CParentParser
{
public:
    virtual ~CParentParser() = default;
    // The current child statement ended at the region; nonzero nReprocess: the region ended it
    // without belonging to it, and is offered again.
    virtual void OnChildFinished(const SStateRegion& region, int nReprocess) = 0;
    // A nested statement begins at the region; nonzero nFind: the parser for it is looked up now.
    virtual void StartChild(const SStateRegion& region, int nFind) {}
    // Finding nCode on the region; nonzero nSkip drops the regions up to the next ';'.
    virtual void ReportError(int nCode, const SStateRegion& region, int nSkip) = 0;
    virtual void AddErrors(const std::vector<SCAError>& aErrors) = 0;
};

class CStatementParser
{
public:
    CStatementParser(CPhpText& text, CParentParser* pParent) : m_text(text), m_k(text.kinds), m_pParent(pParent) {}
    virtual ~CStatementParser() = default;
    CStatementParser(const CStatementParser&) = delete;
    CStatementParser& operator=(const CStatementParser&) = delete;

    // One region of the running statement.
    virtual int Process(const SStateRegion& region) = 0;
    // Every bracket region, offered to every parser of the root before it is dispatched.
    virtual void OnBracket(const SStateRegion&) {}
    // Nonzero: a statement of this kind begins at the region, which it has taken.
    virtual int IsStart(const SStateRegion& region) = 0;
    virtual void OnParseBegin(int /*nMode*/) {}
    // A parser with findings of its own hands them to its parent here.
    virtual void OnParseEnd() {}
    // Made current again after a nested statement ended.
    virtual void OnResume() {}
    // The root raised a finding while this parser waited on its stack.
    virtual void Reset() {}

    // White space, a comment, or the "php" of an opening tag.
    bool IsIgnorable(const SStateRegion& region);

    // Whether the word is one of the language's reserved words, in any letter case.
    static bool IsReservedWord(std::wstring_view sWord);
    // Whether sText equals sLower (given in lower case) without regard to ASCII letter case.
    static bool EqualsLower(std::wstring_view sText, std::wstring_view sLower);
    // The same for a word written out: its length is known without counting (the checker asks
    // words of most of a file's regions).
    template <std::size_t N> static bool EqualsLower(std::wstring_view sText, const wchar_t (&szLower)[N])
    {
        return EqualsLower(sText, Word(szLower));
    }

protected:
    // The region is of that kind and its trimmed text (lower-cased when bLower) is sText.
    bool IsRegionText(const SStateRegion& region, TKind kind, std::wstring_view sText, bool bLower);
    std::wstring_view Text(const SStateRegion& region) { return m_text.Trimmed(region); }
    bool IsOpen(const SStateRegion& region, wchar_t c) { return region.m_pRegion == m_k.pOpen && m_text.LastChar(region) == c; }
    bool IsClose(const SStateRegion& region, wchar_t c) { return region.m_pRegion == m_k.pClose && m_text.LastChar(region) == c; }
    template <std::size_t N>
    bool IsRegionText(const SStateRegion& region, TKind kind, const wchar_t (&szText)[N], bool bLower)
    {
        return IsRegionText(region, kind, Word(szText), bLower);
    }
    // A keyword region whose trimmed text is sLower in any letter case.
    template <std::size_t N> bool IsKeyword(const SStateRegion& region, const wchar_t (&szLower)[N])
    {
        return IsRegionText(region, m_k.pKeyword, Word(szLower), true);
    }
    template <std::size_t N> bool IsBaseText(const SStateRegion& region, const wchar_t (&szText)[N])
    {
        return IsRegionText(region, m_k.pBase, Word(szText), false);
    }
    // A word written out, without its terminating zero.
    template <std::size_t N> static constexpr std::wstring_view Word(const wchar_t (&sz)[N])
    {
        return std::wstring_view(sz, N - 1);
    }

    void Report(int nCode, const SStateRegion& region) { m_pParent->ReportError(nCode, region, 1); }
    void Finish(const SStateRegion& region) { m_pParent->OnChildFinished(region, 0); }
    void FinishAndHandBack(const SStateRegion& region) { m_pParent->OnChildFinished(region, 1); }
    void Body(const SStateRegion& region) { m_pParent->StartChild(region, 1); }
    // A finding of that code and kind 2 on the span, kept for the pass's end.
    static void Note(std::vector<SCAError>& aDeferred, int nCode, int x1, int y1, int x2, int y2)
    {
        aDeferred.push_back(SCAError{x1, y1, x2, y2, nCode, 2});
    }
    void Note(std::vector<SCAError>& aDeferred, int nCode, const SStateRegion& region)
    {
        Note(aDeferred, nCode, region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
    }
    // Hands the kept findings to the parent at the pass's end.
    void HandOver(const std::vector<SCAError>& aDeferred)
    {
        if (!aDeferred.empty())
            m_pParent->AddErrors(aDeferred);
    }

    CPhpText& m_text;
    const SPhpKinds& m_k;
    CParentParser* m_pParent;
};

} // namespace QM::Inspecta
