#pragma once
// Helpers of the style-sheet lexer tests: a language parser over a plain text
// reader, edits told to it as the parser document tells them, region dumps that
// name each region by the label the rule tables use, and the fixture files.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/testing/LexKit.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/PhpStatesSystem.h"
#include "Synx/Components/State/XmlStatesSystem.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Synx/Parser/tests/ParserKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser::Testing
{

template <class TSystem> class TStyleParser : public CParserImpl
{
public:
    explicit TStyleParser(CDefRegions* pRegions) : CParserImpl(false)
    {
        SetStatesSystem(m_pSystem = new TSystem(pRegions, GetRegionMaker()));
    }
    TSystem* m_pSystem;
};

using QM::Testing::Lex::CRegionLog;
using QM::Testing::Lex::SRegionSeen;

// One default region set for all the tests of a program.
inline CDefRegions& Regions()
{
    static CDefRegions regions;
    return regions;
}

// The label of every region a style-sheet, JavaScript or markup machine names.
inline std::map<const ISynRegion*, std::string> StyleLabels(const CDefRegions& regions)
{
    const SCssLabels L(*regions.m_pCss);
    std::map<const ISynRegion*, std::string> m{
        {L.m_pAtRuleName, "AtRuleName"},
        {L.m_pStar, "Star"},
        {L.m_pElementName1, "ElementName1"},
        {L.m_pElementName2, "ElementName2"},
        {L.m_pElementID, "ElementID"},
        {L.m_pClassName, "ClassName"},
        {L.m_pPseudoClassName1, "PseudoClassName1"},
        {L.m_pPseudoClassName2, "PseudoClassName2"},
        {L.m_pAttributeName, "AttributeName"},
        {L.m_pABase, "A.Base"},
        {L.m_pAttributeValue, "AttributeValue"},
        {L.m_pMediaOperator, "MediaOperator"},
        {L.m_pMediaType, "MediaType"},
        {L.m_pMediaFeature, "MediaFeature"},
        {L.m_pParamName, "ParamName"},
        {L.m_pParamValue, "ParamValue"},
        {L.m_pBBase1, "B.Base1"},
        {L.m_pBOpenBracket, "B.OpenBracket"},
        {L.m_pBCloseBracket, "B.CloseBracket"},
        {L.m_pBBase2, "B.Base2"},
        {L.m_pBBase3, "B.Base3"},
        {L.m_pCOpenBracket, "C.OpenBracket"},
        {L.m_pCCloseBracket, "C.CloseBracket"},
        {L.m_pString1, "String1"},
        {L.m_pString2, "String2"},
        {L.m_pString3, "String3"},
        {L.m_pComment1, "Comment1"},
        {L.m_pComment2, "Comment2"},
        {L.m_pComment3, "Comment3"},
        {L.m_pArea, "Area"},
        {regions.m_pCss->m_pLess->m_pVarAmp, "LESS.VarAmp"},
        {regions.m_pCss->m_pLess->m_pVariable, "LESS.Variable"},
        {regions.m_pCss->m_pScss->m_pVarDollar, "SCSS.VarDollar"},
        {regions.m_pCss->m_pScss->m_pVariable, "SCSS.Variable"},
        {regions.m_pXml->m_pTag->m_pOpen, "XML.TagBracket"},
        {regions.m_pPhp->m_pDelimiter->m_pBegin, "PHP.Begin"},
        {regions.m_pPhp->m_pDelimiter->m_pEnd, "PHP.End"},
        {regions.m_pXml->m_pElement->m_pAttrEq, "XML.AttrEq"},
        {regions.m_pXml->m_pText, "XML.Text"},
    };
    for (int n = 1; n <= 10; ++n)
        m[L.m_aCBase[n]] = "C.Base" + std::to_string(n);
    // The markup regions; "XML.TagBracket" is the "</" of an end tag.
    const SXmlLabels X(regions);
    for (const auto& [p, sz] : std::initializer_list<std::pair<const ISynRegion*, const char*>>{
             {X.m_pSpecial, "XML.Special"},       {X.m_pTag1, "XML.Tag1"},       {X.m_pTag2, "XML.Tag2"},
             {X.m_pTag3, "XML.Tag3"},       {X.m_pTagName, "XML.TagName"}, {X.m_pAttrName, "XML.AttrName"},
             {X.m_pVal1, "XML.Val1"},       {X.m_pVal2, "XML.Val2"},       {X.m_pVal3, "XML.Val3"},
             {X.m_pVal4, "XML.Val4"},       {X.m_pClose2, "XML.Close2"},   {X.m_pCloseName, "XML.CloseName"},
             {X.m_pCmt1, "XML.Cmt1"},       {X.m_pCmt2, "XML.Cmt2"},       {X.m_pCmt3, "XML.Cmt3"},
             {X.m_pDoc1, "XML.Doc1"},       {X.m_pDoc2, "XML.Doc2"},       {X.m_pDoc3, "XML.Doc3"},
             {X.m_pCData1, "XML.CData1"},   {X.m_pCData2, "XML.CData2"},   {X.m_pCData3, "XML.CData3"},
             {X.m_pScript1, "XML.Script1"}, {X.m_pStyle1, "XML.Style1"}})
        m[p] = sz;
    const SJsLabels J(regions);
    for (const auto& [p, sz] : std::initializer_list<std::pair<const ISynRegion*, const char*>>{
             {J.m_pBase, "JSBase"},
             {J.m_pKeyword, "JSKeyword"},
             {J.m_pOpenBracket, "JSOpenBracket"},
             {J.m_pCloseBracket, "JSCloseBracket"},
             {J.m_pStringOpen, "JSStringOpen"},
             {J.m_pString, "JSString"},
             {J.m_pStringClose, "JSStringClose"},
             {J.m_pComma, "JSComma"},
             {J.m_pSemicolon, "JSSemicolon"},
             {J.m_pAssign, "JSAssign"},
             {J.m_pNew, "JSNew"},
             {J.m_pDot, "JSDot"},
             {J.m_pNumber, "JSNumber"},
             {J.m_pRegexp, "JSRegexp"},
             {J.m_pColon, "JSColon"},
             {J.m_pCommentOpen, "JSCommentOpen"},
             {J.m_pCommentClose, "JSCommentClose"},
             {J.m_pComment, "JSComment"},
             {J.m_pFuncKeyword, "JSFuncKeyword"},
             {J.m_pFuncName, "JSFuncName"},
             {J.m_pFuncOpenBracket, "JSFuncOpenBracket"},
             {J.m_pFuncCloseBracket, "JSFuncCloseBracket"},
             {J.m_pFuncCall, "JSFuncCall"},
             {J.m_pVarKeyword, "JSVarKeyword"},
             {J.m_pVarName, "JSVarName"},
             {J.m_pXmlInlineOpen, "XML.InlineOpen"},
             {J.m_pXmlInlineClose, "XML.InlineClose"}})
        m[p] = sz;
    // The PHP regions; "PHP.Begin" and "PHP.End" are named above.
    const SPhpLabels P(regions);
    for (const auto& [p, sz] : std::initializer_list<std::pair<const ISynRegion*, const char*>>{
             {P.m_pBase, "PHP.Base"},
             {P.m_pKeyword, "PHP.Keyword"},
             {P.m_pOpenBracket, "PHP.Open"},
             {P.m_pCloseBracket, "PHP.Close"},
             {P.m_pComma, "PHP.Comma"},
             {P.m_pSemicolon, "PHP.Semicolon"},
             {P.m_pDot, "PHP.Dot"},
             {P.m_pNumber, "PHP.Number"},
             {P.m_pArrow, "PHP.Arrow"},
             {P.m_pEqualMore, "PHP.EqualMore"},
             {P.m_pAssign, "PHP.Assign"},
             {P.m_pNew, "PHP.New"},
             {P.m_pStatic, "PHP.Static"},
             {P.m_pInclude, "PHP.Include"},
             {P.m_pStringBegin, "PHP.StringBegin"},
             {P.m_pString, "PHP.String"},
             {P.m_pStringEnd, "PHP.StringEnd"},
             {P.m_pStream, "PHP.Stream"},
             {P.m_pWord, "PHP.Word"},
             {P.m_pClassKeyword, "PHP.ClassKeyword"},
             {P.m_pClassName, "PHP.ClassName"},
             {P.m_pClassExtends, "PHP.Extends"},
             {P.m_pInterfaceKeyword, "PHP.InterfaceKeyword"},
             {P.m_pInterfaceName, "PHP.InterfaceName"},
             {P.m_pFuncKeyword, "PHP.FuncKeyword"},
             {P.m_pFuncName, "PHP.FuncName"},
             {P.m_pFuncCall, "PHP.FuncCall"},
             {P.m_pFuncBase2, "PHP.FuncBase2"},
             {P.m_pVarKeyword, "PHP.VarKeyword"},
             {P.m_pVarDollar, "PHP.Dollar"},
             {P.m_pVarName, "PHP.VarName"},
             {P.m_pComment1, "PHP.Comment1"},
             {P.m_pComment2, "PHP.Comment2"},
             {P.m_pComment3, "PHP.Comment3"},
             {P.m_pComment4, "PHP.Comment4"},
             {P.m_pDocContent, "PHP.DocContent"},
             {P.m_pDocCommand, "PHP.DocCommand"},
             {P.m_pDocParamType1, "PHP.DocParamType1"},
             {P.m_pDocParamName1, "PHP.DocParamName1"},
             {P.m_pDocReturnType, "PHP.DocReturnType"},
             {P.m_pDocVarType, "PHP.DocVarType"},
             {P.m_pDocParamType2, "PHP.DocParamType2"},
             {P.m_pDocParamName2, "PHP.DocParamName2"}})
        m[p] = sz;
    return m;
}

using QM::Testing::Lex::Narrow;

// A style sheet in a parser, with edits told to the parser.
template <class TSystem> struct TStyleDocument : TParsedText<TStyleParser<TSystem>>
{
    TStyleDocument(CDefRegions& regions, const std::wstring& sText)
        : TParsedText<TStyleParser<TSystem>>(sText, &regions)
    {
    }
    std::vector<SRegionSeen> Stored()
    {
        CRegionLog log;
        this->parser.ReplayCache(&log);
        return log.m_aSeen;
    }
};

// Regions one per word: Label"text", with the context after "@" when it is not
// 0; a line break shows as \n.
inline std::string Format(const CDefRegions& regions, const std::wstring& sText,
                          const std::vector<SRegionSeen>& aSeen, std::size_t nFrom = 0,
                          std::size_t nCount = std::string::npos)
{
    static const QM::Testing::Lex::Labels labels = StyleLabels(regions);
    return QM::Testing::Lex::Format(labels, sText, aSeen, nFrom, nCount);
}

// The document as the shared lexer checks see a text.
template <class TSystem> class TStyleText : public QM::Testing::Lex::ILexText
{
public:
    TStyleText(CDefRegions& regions, const std::wstring& sText) : m_doc(regions, sText) {}
    void Parse() override { m_doc.parser.Parse(true); }
    void Insert(std::size_t nOffset, const std::wstring& s) override { m_doc.Insert(nOffset, s); }
    void Erase(std::size_t nOffset, std::size_t nCount) override { m_doc.Erase(nOffset, nCount); }
    const std::wstring& Text() const override { return m_doc.Text(); }
    std::vector<SRegionSeen> Stored() override { return m_doc.Stored(); }
    int LastMode() override { return m_doc.pImpl->GetCache().GetChangedRange().m_nMode; }

private:
    TStyleDocument<TSystem> m_doc;
};

template <class TSystem> QM::Testing::Lex::FMakeText StyleTexts(CDefRegions& regions)
{
    return [&regions](const std::wstring& s) -> std::unique_ptr<QM::Testing::Lex::ILexText>
    { return std::make_unique<TStyleText<TSystem>>(regions, s); };
}

// The regions of a full parse of the text.
template <class TSystem> std::string Dump(CDefRegions& regions, const std::wstring& sText)
{
    TStyleDocument<TSystem> doc(regions, sText);
    doc.parser.Parse(true);
    return Format(regions, sText, doc.Stored());
}

// A text and the regions a full parse makes of it, as Format shows them.
struct STextDump
{
    const wchar_t* szText;
    const char* szRegions;
};

template <class TSystem> void CheckDumps(const std::vector<STextDump>& aCases)
{
    for (const STextDump& c : aCases)
        EXPECT_EQ(Dump<TSystem>(Regions(), c.szText), c.szRegions) << "text: " << Narrow(c.szText);
}

inline std::wstring ReadFixture(const std::string& sName)
{
    // Built up in place: GCC 12 at -O2 reports a false out-of-bounds copy for the chain of +.
    std::string sPath = QM_STYLE_FIXTURES;
    sPath += '/';
    sPath += sName;
    std::ifstream in(sPath, std::ios::binary);
    EXPECT_TRUE(in.good()) << sName;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring w;
    for (unsigned char ch : s)
        if (ch != '\r')
            w += wchar_t(ch); // the fixtures are ASCII; a stray byte stays one character
    return w;
}

// A text, an edit of it (nErase characters at nAt deleted, then sInsert typed
// there) and what the edit must leave.
struct SEditCase
{
    const wchar_t* szText;
    std::size_t nAt;
    std::size_t nErase;
    const wchar_t* szInsert;
};

// After the edit the stored regions are those of a full parse of the new text;
// answers them.
template <class TSystem> std::string CheckEdit(const SEditCase& c)
{
    TStyleDocument<TSystem> doc(Regions(), c.szText);
    doc.parser.Parse(true);
    if (c.nErase)
        doc.Erase(c.nAt, c.nErase);
    if (*c.szInsert)
        doc.Insert(c.nAt, c.szInsert);
    TStyleDocument<TSystem> fresh(Regions(), doc.Text());
    fresh.parser.Parse(true);
    const std::string sFull = Format(Regions(), fresh.Text(), fresh.Stored());
    EXPECT_EQ(Format(Regions(), doc.Text(), doc.Stored()), sFull) << "text after the edit: " << Narrow(doc.Text());
    return sFull;
}

// What the document's cache holds and what a fresh full parse of its text makes;
// without bContexts, contexts are left out of both.
template <class TSystem>
std::pair<std::vector<SRegionSeen>, std::vector<SRegionSeen>>
StoredAndFull(CDefRegions& regions, TStyleDocument<TSystem>& doc, bool bContexts)
{
    TStyleDocument<TSystem> fresh(regions, doc.Text());
    fresh.parser.Parse(true);
    std::pair<std::vector<SRegionSeen>, std::vector<SRegionSeen>> lists(doc.Stored(), fresh.Stored());
    if (!bContexts)
        for (auto* pList : {&lists.first, &lists.second})
            for (SRegionSeen& seen : *pList)
                seen.nContext = 0;
    return lists;
}

// Random edits of a real style sheet, each re-parsed by range, must leave exactly
// the regions of a fresh full parse. Answers how many edits restarted inside the
// text (not from the top).
template <class TSystem>
int CheckRangeReparse(CDefRegions& regions, const std::wstring& sText,
                      const std::vector<std::wstring>& aPieces, unsigned nSeed, int nRuns, int nEdits,
                      bool bContexts = true)
{
    return QM::Testing::Lex::CheckRangeReparse(StyleTexts<TSystem>(regions), StyleLabels(regions), sText, aPieces,
                                               nSeed, nRuns, nEdits, bContexts);
}

// A guest language for AddStatesSystem, as a template plug-in attaches one: "{"
// begins a block that "}" ends (coloured "PHP:PHP End"); the block returns to the
// state that entered it. It counts the restarts it is told of.
class CGuestSystem : public CStatesSystem
{
public:
    struct CBlock : CState
    {
        CBlock(CGuestSystem* pSystem, CRegionMaker* pMaker, ISynRegion* pRegion)
            : CState(pSystem), m_pMaker(pMaker), m_pRegion(pRegion)
        {
            AddEnterToken(new CTokenComparer(TokenPunct, L"{"));
            m_bRestart = false;
        }
        CState* FindNextState(const CToken& token) override
        {
            m_pMaker->ExtendFirstRegion(token);
            if (token.GetType() != TokenPunct || token.GetText() != L"}")
                return this;
            m_pMaker->CloseRegions(m_pRegion, nullptr, GetContext());
            return GetReturnState();
        }
        CRegionMaker* m_pMaker;
        ISynRegion* m_pRegion;
    };

    CGuestSystem(CDefRegions* pRegions, CRegionMaker* pMaker)
        : CStatesSystem(pRegions, pMaker),
          m_pBlock(AddState(new CBlock(this, pMaker, pRegions->m_pPhp->m_pDelimiter->m_pEnd)))
    {
        SetStartState(m_pBlock);
    }
    CState* GetEntryState(CState*) override { return m_pBlock; }
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override
    {
        ++m_nRegionChanges;
        CStatesSystem::OnRegionChange(pState, pRegion);
    }
    CBlock* m_pBlock;
    int m_nRegionChanges = 0;
};

// A tokenizer whose class set only records what the states arm; the token a
// state gets answers whether its class was still installed when it was read.
class CArmLog : public CBaseTokens
{
public:
    void SetIdentTokenClass(CToken* pToken) override { delete pToken; }
    int ClearIdentTokenClass() override { return 1; }
    void SetIdentTokenKind(int nKind) override { m_nKind = nKind; }
    int m_nKind = TokenXmlName;
};

class CArmLogTokenizer : public CTokenizer
{
public:
    std::shared_ptr<IReader> GetReader() override { return nullptr; }
    ITokenHandler* GetTokenHandler() override { return nullptr; }
    CBaseTokens* GetSyntaxSystem() override { return &m_classes; }
    void Tokenize() override {}
    CArmLog m_classes;
};

// An XML name made by the installed XML-name class: it is that class, so once
// another class is armed it is gone.
class CWatchedName : public CXmlNameToken
{
public:
    explicit CWatchedName(const CArmLog& classes) : m_classes(classes) { WatchTypeReads(); }
    int ReadType() const override
    {
        if (m_classes.m_nKind != TokenXmlName)
            ++m_nReadAfterReplaced;
        return CXmlNameToken::ReadType();
    }
    const CArmLog& m_classes;
    mutable int m_nReadAfterReplaced = 0;
};

// Random text never makes the machine raise.
template <class TSystem>
void CheckRandomInput(CDefRegions& regions, const std::vector<std::wstring>& aPieces, unsigned nSeed,
                      int nTexts)
{
    QM::Testing::Lex::CheckRandomInput(StyleTexts<TSystem>(regions), aPieces, nSeed, nTexts);
}

} // namespace QM::SyntaxParser::Testing
