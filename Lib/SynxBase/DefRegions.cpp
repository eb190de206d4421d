#include "Lib/SynxBase/DefRegions.h"

#include "Lib/SynxBase/SynRegion.h"

#include <initializer_list>

namespace QM::SyntaxParser
{

namespace
{

using QM::SDK::SPrefColor;
using Win::RGB;

// Own text colour on the editor's background: the usual record.
SPrefColor Text(Win::COLORREF crText)
{
    return SPrefColor{QM::SDK::PrefColorBackTransparent, RGB(255, 255, 255), crText};
}

const Win::COLORREF kBlue = RGB(0, 0, 255);
const Win::COLORREF kBlack = RGB(0, 0, 0);
const Win::COLORREF kDarkRed = RGB(136, 0, 0);
const Win::COLORREF kGreen = RGB(0, 136, 0);
const Win::COLORREF kGray = RGB(128, 128, 128);

ISynRegion* Make(const wchar_t* szName, const SPrefColor& color, int nId = -1)
{
    return new CSynRegion(szName, color, nullptr, nId);
}

ISynRegion* MakeKeyed(const wchar_t* szName, const wchar_t* szKey, const SPrefColor& color, int nId = -1)
{
    return new CSynRegion(szName, szKey, color, nullptr, nId);
}

void List(CRegionList& list, std::initializer_list<ISynRegion*> aRegions)
{
    list.insert(list.end(), aRegions.begin(), aRegions.end());
}

// Owners delete a member only while its validity word reads 10.
void Drop(ISynRegion*& p)
{
    if (p && p->m_nValid == 10)
        delete p;
    p = nullptr;
}

template <class T> void DropSet(T*& p)
{
    if (p && p->m_nValid == 10)
        delete p;
    p = nullptr;
}

template <std::size_t N> void DropAll(ISynRegion* (&a)[N])
{
    for (ISynRegion*& p : a)
        Drop(p);
}

} // namespace

// ---- XML ----------------------------------------------------------------------------------

SXmlAttributeSet::SXmlAttributeSet(CRegionList& list)
    : m_pOpenQuote(Make(L"XML:Tag Attribute Bracket", Text(kBlue))),
      m_pCloseQuote(Make(L"XML:Tag Attribute Bracket", Text(kBlue))),
      m_pValue(Make(L"XML:Tag Attribute Value", Text(kBlue))),
      m_pLinkValue(Make(L"XML:Tag Attribute Value", Text(kBlue)))
{
    List(list, {m_pOpenQuote, m_pCloseQuote, m_pValue, m_pLinkValue});
}

SXmlAttributeSet::~SXmlAttributeSet()
{
    Drop(m_pOpenQuote), Drop(m_pCloseQuote), Drop(m_pValue), Drop(m_pLinkValue);
    m_nValid = 100;
}

SXmlElementSet::SXmlElementSet(CRegionList& list)
{
    m_pAttribute = new SXmlAttributeSet(list);
    m_pOpen = Make(L"XML:Tag Bracket", Text(kBlue));
    m_pClose = Make(L"XML:Tag Bracket", Text(kBlue));
    m_pSelfClose = Make(L"XML:Tag Bracket", Text(kBlue));
    m_pName = Make(L"XML:Tag Name", Text(kDarkRed));
    m_pAttrName = Make(L"XML:Tag Attribute Name", Text(RGB(255, 0, 0)));
    m_pAttrEq = Make(L"XML:Tag Attribute Equalation", Text(kBlue));
    List(list, {m_pOpen, m_pClose, m_pSelfClose, m_pName, m_pAttrName, m_pAttrEq});
}

SXmlElementSet::~SXmlElementSet()
{
    Drop(m_pOpen), Drop(m_pClose), Drop(m_pSelfClose), Drop(m_pName), Drop(m_pAttrName), Drop(m_pAttrEq);
    DropSet(m_pAttribute);
    m_nValid = 100;
}

SXmlTagSet::SXmlTagSet(CRegionList& list)
    : m_pOpen(Make(L"XML:Tag Bracket", Text(kBlue))), m_pClose(Make(L"XML:Tag Bracket", Text(kBlue))),
      m_pName(Make(L"XML:Tag Name", Text(kDarkRed)))
{
    List(list, {m_pOpen, m_pClose, m_pName});
}

SXmlTagSet::~SXmlTagSet()
{
    Drop(m_pOpen), Drop(m_pClose), Drop(m_pName);
    m_nValid = 100;
}

SXmlTripleSet::SXmlTripleSet(CRegionList& list, const wchar_t* szName, unsigned crText, unsigned crThirdText)
    : m_pBegin(Make(szName, Text(crText))), m_pBody(Make(szName, Text(crText))),
      m_pEnd(Make(szName, Text(crThirdText)))
{
    List(list, {m_pBegin, m_pBody, m_pEnd});
}

SXmlTripleSet::~SXmlTripleSet()
{
    Drop(m_pBegin), Drop(m_pBody), Drop(m_pEnd);
    m_nValid = 100;
}

SXmlBlockSet::SXmlBlockSet(CRegionList& list)
    : m_pOpen(Make(L"XML:Tag Bracket", Text(kBlue))), m_pClose(Make(L"XML:Text", Text(kBlack))),
      m_pStart(Make(L"XML:Text", Text(kBlack))), m_pEnd(Make(L"XML:Text", Text(kBlack)))
{
    List(list, {m_pOpen, m_pClose, m_pStart, m_pEnd});
}

SXmlBlockSet::~SXmlBlockSet()
{
    Drop(m_pOpen), Drop(m_pClose), Drop(m_pStart), Drop(m_pEnd);
    m_nValid = 100;
}

SXmlRegions::SXmlRegions(CRegionList& list)
{
    m_pElement = new SXmlElementSet(list);
    m_pTag = new SXmlTagSet(list);
    m_pComment = new SXmlTripleSet(list, L"XML:XML Comment", kGreen, kGreen);
    // The doctype's third region is built blue; it takes the variable's colour once applied.
    m_pDoctype = new SXmlTripleSet(list, L"XML:XML Doctype", RGB(0, 0, 136), kBlue);
    m_pCData = new SXmlTripleSet(list, L"XML:XML CData", RGB(170, 0, 170), RGB(170, 0, 170));
    m_pScript = new SXmlBlockSet(list);
    m_pStyle = new SXmlBlockSet(list);
    m_pText = Make(L"XML:Text", Text(kBlack));
    m_pSpecialSymbol = Make(L"XML:Special Symbol", Text(RGB(0, 136, 136)));
    m_pPairHighlight =
        Make(L"XML:Pair Highlight", SPrefColor{QM::SDK::PrefColorForeTransparent, RGB(210, 210, 0), kBlack});
    m_pArea = Make(L"XML:Area", Text(RGB(0, 136, 136)));
    List(list, {m_pText, m_pSpecialSymbol, m_pPairHighlight, m_pArea});
}

SXmlRegions::~SXmlRegions()
{
    Drop(m_pText), Drop(m_pSpecialSymbol), Drop(m_pPairHighlight), Drop(m_pArea);
    DropSet(m_pElement), DropSet(m_pTag), DropSet(m_pComment), DropSet(m_pDoctype), DropSet(m_pCData);
    DropSet(m_pScript), DropSet(m_pStyle);
    m_nValid = 100;
}

STextRegions::STextRegions(CRegionList& list)
    : m_pText(Make(L"XML:Text", Text(kBlack))), m_pText2(Make(L"XML:Text", Text(kBlue)))
{
    List(list, {m_pText, m_pText2});
}

STextRegions::~STextRegions()
{
    Drop(m_pText), Drop(m_pText2);
    m_nValid = 100;
}

// ---- PHP ----------------------------------------------------------------------------------

SPhpInterfaceSet::SPhpInterfaceSet(CRegionList& list)
    : m_pKeyword(Make(L"PHP:Interface Keyword", Text(kBlue))),
      m_pName(Make(L"PHP:Interface Name", Text(kBlack)))
{
    List(list, {m_pKeyword, m_pName});
}

SPhpInterfaceSet::~SPhpInterfaceSet()
{
    Drop(m_pKeyword), Drop(m_pName);
    m_nValid = 100;
}

SPhpClassSet::SPhpClassSet(CRegionList& list)
    : m_pKeyword(Make(L"PHP:Class Keyword", Text(kBlue))), m_pName(Make(L"PHP:Class Name", Text(kBlack), 1)),
      m_pExtends(Make(L"PHP:Class Extends", Text(kBlue)))
{
    List(list, {m_pKeyword, m_pName, m_pExtends});
}

SPhpClassSet::~SPhpClassSet()
{
    Drop(m_pKeyword), Drop(m_pName), Drop(m_pExtends);
    m_nValid = 100;
}

SPhpFunctionSet::SPhpFunctionSet(CRegionList& list)
    : m_pKeyword(Make(L"PHP:Function Keyword", Text(kBlue))),
      m_pName(Make(L"PHP:Function Name", Text(kBlack), 2)), m_pCall(Make(L"PHP:Function Call", Text(kBlack))),
      m_pBase1(Make(L"PHP:PHP Base", Text(kBlack))), m_pBase2(Make(L"PHP:PHP Base", Text(kBlack)))
{
    List(list, {m_pKeyword, m_pName, m_pCall, m_pBase1, m_pBase2});
}

SPhpFunctionSet::~SPhpFunctionSet()
{
    Drop(m_pKeyword), Drop(m_pName), Drop(m_pCall), Drop(m_pBase1), Drop(m_pBase2);
    m_nValid = 100;
}

SPhpVarSet::SPhpVarSet(CRegionList& list)
    : m_pKeyword(Make(L"PHP:Var Keyword", Text(kBlue))), m_pDollar(Make(L"PHP:Var Dollar", Text(kDarkRed))),
      m_pName(Make(L"PHP:Var Name", Text(kDarkRed), 3))
{
    List(list, {m_pKeyword, m_pDollar, m_pName});
}

SPhpVarSet::~SPhpVarSet()
{
    Drop(m_pKeyword), Drop(m_pDollar), Drop(m_pName);
    m_nValid = 100;
}

SPhpCommentSet::SPhpCommentSet(CRegionList& list)
{
    for (ISynRegion*& p : m_aComment)
        p = Make(L"PHP:Comment", Text(kGray));
    m_pDocContent = Make(L"PHP:PHPDoc Content", Text(kGray));
    m_pDocCommand = Make(L"PHP:PHPDoc Command", Text(kGray));
    m_pDocParamType = Make(L"PHP:PHPDoc ParamType", Text(kGray));
    m_pDocParamName = Make(L"PHP:PHPDoc ParamName", Text(kGray));
    m_pDocReturn = Make(L"PHP:PHPDoc ReturnType", Text(kGray));
    m_pDocVarType = Make(L"PHP:PHPDoc VarType", Text(kGray));
    m_pDocParamType2 = Make(L"PHP:PHPDoc ParamType", Text(kGray));
    m_pDocParamName2 = Make(L"PHP:PHPDoc ParamName", Text(kGray));
    // Listed 1 to 6, 8 to 13, then 7.
    List(list, {m_aComment[0], m_aComment[1], m_aComment[2], m_aComment[3], m_aComment[4], m_pDocContent,
                m_pDocParamType, m_pDocParamName, m_pDocReturn, m_pDocVarType, m_pDocParamType2,
                m_pDocParamName2, m_pDocCommand});
}

SPhpCommentSet::~SPhpCommentSet()
{
    DropAll(m_aComment);
    Drop(m_pDocContent), Drop(m_pDocCommand), Drop(m_pDocParamType), Drop(m_pDocParamName);
    Drop(m_pDocReturn), Drop(m_pDocVarType), Drop(m_pDocParamType2), Drop(m_pDocParamName2);
    m_nValid = 100;
}

SPhpGlobalSet::SPhpGlobalSet(CRegionList& list)
    : m_pBlock(Make(L"PHP:Global Block", Text(kDarkRed))), m_pVarName(Make(L"PHP:Var Name", Text(kDarkRed))),
      m_pFuncName(Make(L"PHP:Function Name", Text(kBlack)))
{
    // The global block is a picture for the bars, never a colour: it is not listed.
    List(list, {m_pVarName, m_pFuncName});
}

SPhpGlobalSet::~SPhpGlobalSet()
{
    Drop(m_pBlock), Drop(m_pVarName), Drop(m_pFuncName);
    m_nValid = 100;
}

SPhpBaseSet::SPhpBaseSet(CRegionList& list)
{
    const SPrefColor black = Text(kBlack), blue = Text(kBlue), green = Text(kGreen);
    m_pBase = Make(L"PHP:PHP Base", black);
    m_pKeyword = Make(L"PHP:PHP KeyWord", blue);
    m_pOpenBracket = Make(L"PHP:Open Bracket", black);
    m_pCloseBracket = Make(L"PHP:Close Bracket", black);
    m_pStringBegin = MakeKeyed(L"PHP:PHP String", L"PHP:StringBegin", green);
    m_pString = Make(L"PHP:Php String", green);
    m_pStringEnd = MakeKeyed(L"PHP:PHP String", L"PHP:StringEnd", green);
    m_pComma = MakeKeyed(L"PHP:PHP Base", L"PHP:Comma", black);
    m_pArrow = MakeKeyed(L"PHP:PHP Base", L"PHP:Arrow", black);
    m_pSemicolon = MakeKeyed(L"PHP:PHP Base", L"PHP:Semicolon", black);
    m_pEqualMore = MakeKeyed(L"PHP:PHP Base", L"PHP:EqualMore", black);
    m_pEqual = MakeKeyed(L"PHP:PHP Base", L"PHP:Equal", black);
    m_pIdentical = MakeKeyed(L"PHP:PHP Base", L"PHP:Identical", black);
    m_pAssign = MakeKeyed(L"PHP:PHP Base", L"PHP:Assign", black);
    m_pNew = MakeKeyed(L"PHP:PHP KeyWord", L"PHP:New", blue);
    m_pInclude = Make(L"PHP:PHP Include", blue);
    m_pStatic = MakeKeyed(L"PHP:PHP KeyWord", L"PHP:Static", blue);
    m_pStream = MakeKeyed(L"PHP:PHP String", L"PHP:Stream", green);
    m_pWord = Make(L"PHP:PHP Word", black);
    m_pNumber = MakeKeyed(L"PHP:Number", L"PHP:Number", black);
    m_pDot = MakeKeyed(L"PHP:PHP Base", L"PHP:Dot", black);
    m_pArea = MakeKeyed(L"PHP:Area", L"PHP:Area", SPrefColor{0, RGB(245, 252, 254), kBlack});
    // Listed 1 to 11, 14 to 21, 12, 13, then 22.
    List(list, {m_pBase,      m_pKeyword, m_pOpenBracket, m_pCloseBracket, m_pStringBegin, m_pString,
                m_pStringEnd, m_pComma,   m_pArrow,       m_pSemicolon,    m_pEqualMore,   m_pAssign,
                m_pNew,       m_pInclude, m_pStatic,      m_pStream,       m_pWord,        m_pNumber,
                m_pDot,       m_pEqual,   m_pIdentical,   m_pArea});
}

SPhpBaseSet::~SPhpBaseSet()
{
    for (ISynRegion** pp :
         {&m_pBase,      &m_pKeyword, &m_pOpenBracket, &m_pCloseBracket, &m_pStringBegin, &m_pString,
          &m_pStringEnd, &m_pComma,   &m_pArrow,       &m_pSemicolon,    &m_pEqualMore,   &m_pEqual,
          &m_pIdentical, &m_pAssign,  &m_pNew,         &m_pInclude,      &m_pStatic,      &m_pStream,
          &m_pWord,      &m_pNumber,  &m_pDot,         &m_pArea})
        Drop(*pp);
    m_nValid = 100;
}

SPhpDelimiterSet::SPhpDelimiterSet(CRegionList& list)
    : m_pBegin(Make(L"PHP:PHP Begin", Text(RGB(255, 0, 25)))),
      m_pEnd(Make(L"PHP:PHP End", Text(RGB(255, 0, 25))))
{
    List(list, {m_pBegin, m_pEnd});
}

SPhpDelimiterSet::~SPhpDelimiterSet()
{
    Drop(m_pBegin), Drop(m_pEnd);
    m_nValid = 100;
}

SPhpRegions::SPhpRegions(CRegionList& list)
{
    m_pInterface = new SPhpInterfaceSet(list);
    m_pClass = new SPhpClassSet(list);
    m_pFunction = new SPhpFunctionSet(list);
    m_pVar = new SPhpVarSet(list);
    m_pComment = new SPhpCommentSet(list);
    m_pGlobal = new SPhpGlobalSet(list);
    m_pBase = new SPhpBaseSet(list);
    m_pDelimiter = new SPhpDelimiterSet(list);
}

SPhpRegions::~SPhpRegions()
{
    DropSet(m_pInterface), DropSet(m_pClass), DropSet(m_pFunction), DropSet(m_pVar);
    DropSet(m_pComment), DropSet(m_pGlobal), DropSet(m_pBase), DropSet(m_pDelimiter);
    m_nValid = 100;
}

// ---- JavaScript ---------------------------------------------------------------------------

SJsFunctionSet::SJsFunctionSet(CRegionList& list)
    : m_pKeyword(Make(L"JS:Function Keyword", Text(kBlue))),
      m_pName(Make(L"JS:Function Name", Text(kBlack), 2)),
      m_pOpenBracket(Make(L"JS:Open Bracket", Text(kBlack))),
      m_pCloseBracket(Make(L"JS:Close Bracket", Text(kBlack))),
      m_pCall(Make(L"JS:Function Call", Text(kBlack))), m_pName2(Make(L"JS:Function Name", Text(kBlack)))
{
    List(list, {m_pKeyword, m_pName, m_pOpenBracket, m_pCloseBracket, m_pCall, m_pName2});
}

SJsFunctionSet::~SJsFunctionSet()
{
    Drop(m_pKeyword), Drop(m_pName), Drop(m_pOpenBracket), Drop(m_pCloseBracket), Drop(m_pCall),
        Drop(m_pName2);
    m_nValid = 100;
}

SJsVarSet::SJsVarSet(CRegionList& list)
    : m_pKeyword(Make(L"JS:JS Var Keyword", Text(kBlue))), m_pName(Make(L"JS:JS Var Name", Text(kDarkRed), 3))
{
    List(list, {m_pKeyword, m_pName});
}

SJsVarSet::~SJsVarSet()
{
    Drop(m_pKeyword), Drop(m_pName);
    m_nValid = 100;
}

SJsCommentSet::SJsCommentSet(CRegionList& list)
{
    for (ISynRegion*& p : m_aComment)
        p = Make(L"JS:JS Comment", Text(kGray));
    List(list, {m_aComment[0], m_aComment[1], m_aComment[2]});
}

SJsCommentSet::~SJsCommentSet()
{
    DropAll(m_aComment);
    m_nValid = 100;
}

SJsBaseSet::SJsBaseSet(CRegionList& list)
{
    const SPrefColor black = Text(kBlack), green = Text(kGreen);
    m_a[0] = Make(L"JS:JS Base", black);
    m_a[1] = Make(L"JS:JS KeyWord", Text(kBlue));
    m_a[2] = Make(L"JS:Open Bracket", black);
    m_a[3] = Make(L"JS:Close Bracket", black);
    for (int i = 4; i < 7; ++i)
        m_a[i] = Make(L"JS:JS String", green);
    // Positions 11 and 14 are built in other colours; they take their variables' colours once
    // the component applies them.
    for (int i = 7; i < 12; ++i)
        m_a[i] = Make(L"JS:JS Base", i == 10 ? Text(kBlue) : black);
    m_a[12] = Make(L"JS:JS Number", Text(RGB(0, 0, 136)));
    m_a[13] = Make(L"JS:JS String", Text(RGB(0, 0, 136)));
    m_a[14] = Make(L"JS:Area", SPrefColor{0, RGB(255, 244, 242), kBlack});
    m_a[15] = MakeKeyed(L"JS:JS Base", L"JS:JS Colon", black);
    for (ISynRegion* p : m_a)
        list.push_back(p);
}

SJsBaseSet::~SJsBaseSet()
{
    DropAll(m_a);
    m_nValid = 100;
}

SJsRegions::SJsRegions(CRegionList& list)
{
    m_pFunction = new SJsFunctionSet(list);
    m_pVar = new SJsVarSet(list);
    m_pComment = new SJsCommentSet(list);
    m_pBase = new SJsBaseSet(list);
}

SJsRegions::~SJsRegions()
{
    DropSet(m_pFunction), DropSet(m_pVar), DropSet(m_pComment), DropSet(m_pBase);
    m_nValid = 100;
}

// ---- CSS ----------------------------------------------------------------------------------

SCssSelectorSet::SCssSelectorSet(CRegionList& list)
{
    const Win::COLORREF navy = RGB(0, 0, 128), teal = RGB(0, 136, 136);
    const std::pair<const wchar_t*, Win::COLORREF> aTable[14] = {
        {L"CSS:CSS AtRule Name", kDarkRed},
        {L"CSS:CSS Star", kDarkRed},
        {L"CSS:CSS Element Name", kDarkRed},
        {L"CSS:CSS Element Name", kDarkRed},
        {L"CSS:CSS Element ID", navy},
        {L"CSS:CSS Class Name", kGreen},
        {L"CSS:CSS PseudoClass Name", teal},
        {L"CSS:CSS PseudoClass Name", teal},
        {L"CSS:CSS Attribute Name", RGB(0, 128, 128)},
        {L"CSS:CSS Base", kBlack},
        {L"CSS:CSS Attribute Value", RGB(0, 255, 255)},
        {L"CSS:CSS Media Operator", kDarkRed},
        {L"CSS:CSS Media Type", navy},
        {L"CSS:CSS Media Faeature", navy},
    };
    for (int i = 0; i < 14; ++i)
        list.push_back(m_a[i] = Make(aTable[i].first, Text(aTable[i].second)));
}

SCssSelectorSet::~SCssSelectorSet()
{
    DropAll(m_a);
    m_nValid = 100;
}

SCssBodySet::SCssBodySet(CRegionList& list)
    : m_pParamName(Make(L"CSS:Param Name", Text(RGB(255, 0, 0)))),
      m_pParamValue(Make(L"CSS:Param Value", Text(kBlue))), m_pBase(Make(L"CSS:CSS Base", Text(kBlack))),
      m_pOpenBracket(Make(L"CSS:Open Bracket", Text(kBlack))),
      m_pCloseBracket(Make(L"CSS:Close Bracket", Text(kBlack))),
      m_pInlineStart(Make(L"CSS:CSS Base", Text(kBlack))), m_pInlineEnd(Make(L"CSS:CSS Base", Text(kBlack)))
{
    // Listed 3, 1, 2, then 4 to 7.
    List(list, {m_pBase, m_pParamName, m_pParamValue, m_pOpenBracket, m_pCloseBracket, m_pInlineStart,
                m_pInlineEnd});
}

SCssBodySet::~SCssBodySet()
{
    Drop(m_pParamName), Drop(m_pParamValue), Drop(m_pBase), Drop(m_pOpenBracket), Drop(m_pCloseBracket);
    Drop(m_pInlineStart), Drop(m_pInlineEnd);
    m_nValid = 100;
}

SCssBaseSet::SCssBaseSet(CRegionList& list)
{
    for (int i = 0; i < 19; ++i)
    {
        const wchar_t* szName = L"CSS:CSS Base";
        Win::COLORREF crText = kBlack;
        if (i == 5)
            szName = L"CSS:Open Bracket";
        else if (i == 6)
            szName = L"CSS:Close Bracket";
        else if (i >= 7 && i <= 9)
            szName = L"CSS:CSS String";
        else if (i >= 10 && i <= 12)
            szName = L"CSS:CSS Comment", crText = kGray;
        else if (i == 18)
            szName = L"CSS:Area";
        list.push_back(m_a[i] = Make(szName, Text(crText)));
    }
}

SCssBaseSet::~SCssBaseSet()
{
    DropAll(m_a);
    m_nValid = 100;
}

SScssSet::SScssSet(CRegionList& list)
    : m_pVarDollar(MakeKeyed(L"CSS:SCSS Variable", L"SCSS:VarDollar", Text(kDarkRed))),
      m_pVariable(MakeKeyed(L"CSS:SCSS Variable", L"SCSS:Variable", Text(kDarkRed))),
      m_pFunction(MakeKeyed(L"CSS:CSS Base", L"SCSS:Function", Text(kBlack))),
      m_pMixin(MakeKeyed(L"CSS:CSS Base", L"SCSS:Mixin", Text(kBlack)))
{
    List(list, {m_pVarDollar, m_pVariable, m_pFunction, m_pMixin});
}

SScssSet::~SScssSet()
{
    Drop(m_pVarDollar), Drop(m_pVariable), Drop(m_pFunction), Drop(m_pMixin);
    m_nValid = 100;
}

SLessSet::SLessSet(CRegionList& list)
    : m_pVarAmp(MakeKeyed(L"CSS:LESS Variable", L"LESS:VarAmp", Text(kDarkRed))),
      m_pVariable(MakeKeyed(L"CSS:LESS Variable", L"LESS:Variable", Text(kDarkRed)))
{
    List(list, {m_pVarAmp, m_pVariable});
}

SLessSet::~SLessSet()
{
    Drop(m_pVarAmp), Drop(m_pVariable);
    m_nValid = 100;
}

SCssRegions::SCssRegions(CRegionList& list)
{
    m_pSelector = new SCssSelectorSet(list);
    m_pBody = new SCssBodySet(list);
    m_pBase = new SCssBaseSet(list);
    m_pScss = new SScssSet(list);
    m_pLess = new SLessSet(list);
}

SCssRegions::~SCssRegions()
{
    DropSet(m_pSelector), DropSet(m_pBody), DropSet(m_pBase), DropSet(m_pScss), DropSet(m_pLess);
    m_nValid = 100;
}

// ---- All ----------------------------------------------------------------------------------

CDefRegions::CDefRegions()
{
    m_pXml = new SXmlRegions(m_aRegions);
    m_pText = new STextRegions(m_aRegions);
    m_pPhp = new SPhpRegions(m_aRegions);
    m_pJs = new SJsRegions(m_aRegions);
    m_pCss = new SCssRegions(m_aRegions);
}

CDefRegions::~CDefRegions()
{
    DropSet(m_pXml), DropSet(m_pText), DropSet(m_pPhp), DropSet(m_pJs), DropSet(m_pCss);
    m_aRegions.clear();
    m_nValid = 100;
}

} // namespace QM::SyntaxParser
