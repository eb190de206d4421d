#pragma once
// The default regions of the parser library: five region groups whose members
// are sets of regions. Lexers and semantic parsers read the members directly
// and recognise regions by object, so the member order (positions from 1,
// written beside each member) is part of the interface. Ownership runs
// strictly downward: CDefRegions owns the groups, a group its sets and its own
// regions, a set its regions and its nested set. The list of all regions
// (GetRegions) owns nothing.

#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;
using CRegionList = std::vector<ISynRegion*>;

// Structures carry the validity word first: 10 while alive, 100 after.
struct SRegionSetBase
{
    int m_nValid = 10;
    SRegionSetBase() = default;
    SRegionSetBase(const SRegionSetBase&) = delete;
    SRegionSetBase& operator=(const SRegionSetBase&) = delete;
};

// ---- XML ----------------------------------------------------------------------------------

struct SXmlAttributeSet : SRegionSetBase
{
    explicit SXmlAttributeSet(CRegionList& list);
    ~SXmlAttributeSet();
    ISynRegion* m_pOpenQuote;  // 1 "XML:Tag Attribute Bracket"
    ISynRegion* m_pCloseQuote; // 2 "XML:Tag Attribute Bracket"
    ISynRegion* m_pValue;      // 3 "XML:Tag Attribute Value"
    ISynRegion* m_pLinkValue;  // 4 "XML:Tag Attribute Value" (the link picture)
};

struct SXmlElementSet : SRegionSetBase
{
    explicit SXmlElementSet(CRegionList& list);
    ~SXmlElementSet();
    ISynRegion* m_pOpen;            // 1 "XML:Tag Bracket" "<"
    ISynRegion* m_pClose;           // 2 "XML:Tag Bracket" ">"
    ISynRegion* m_pSelfClose;       // 3 "XML:Tag Bracket" "/>"
    ISynRegion* m_pName;            // 4 "XML:Tag Name"
    ISynRegion* m_pAttrName;        // 5 "XML:Tag Attribute Name"
    ISynRegion* m_pAttrEq;          // 6 "XML:Tag Attribute Equalation"
    SXmlAttributeSet* m_pAttribute; // 7
};

struct SXmlTagSet : SRegionSetBase
{
    explicit SXmlTagSet(CRegionList& list);
    ~SXmlTagSet();
    ISynRegion* m_pOpen;  // 1 "XML:Tag Bracket" "</"
    ISynRegion* m_pClose; // 2 "XML:Tag Bracket" ">"
    ISynRegion* m_pName;  // 3 "XML:Tag Name"
};

// Comment, doctype and CDATA: three regions of one name.
struct SXmlTripleSet : SRegionSetBase
{
    SXmlTripleSet(CRegionList& list, const wchar_t* szName, unsigned crText, unsigned crThirdText);
    ~SXmlTripleSet();
    ISynRegion* m_pBegin; // 1
    ISynRegion* m_pBody;  // 2
    ISynRegion* m_pEnd;   // 3
};

// Script and style blocks.
struct SXmlBlockSet : SRegionSetBase
{
    explicit SXmlBlockSet(CRegionList& list);
    ~SXmlBlockSet();
    ISynRegion* m_pOpen;  // 1 "XML:Tag Bracket"
    ISynRegion* m_pClose; // 2 "XML:Text"
    ISynRegion* m_pStart; // 3 "XML:Text"
    ISynRegion* m_pEnd;   // 4 "XML:Text"
};

struct SXmlRegions : SRegionSetBase
{
    explicit SXmlRegions(CRegionList& list);
    ~SXmlRegions();
    ISynRegion* m_pText;          // 1 "XML:Text"
    ISynRegion* m_pSpecialSymbol; // 2 "XML:Special Symbol"
    ISynRegion* m_pPairHighlight; // 3 "XML:Pair Highlight"
    ISynRegion* m_pArea;          // 4 "XML:Area"
    SXmlElementSet* m_pElement;   // 5
    SXmlTagSet* m_pTag;           // 6
    SXmlTripleSet* m_pComment;    // 7
    SXmlTripleSet* m_pDoctype;    // 8
    SXmlTripleSet* m_pCData;      // 9
    SXmlBlockSet* m_pScript;      // 10
    SXmlBlockSet* m_pStyle;       // 11
};

struct STextRegions : SRegionSetBase
{
    explicit STextRegions(CRegionList& list);
    ~STextRegions();
    ISynRegion* m_pText;  // 1 "XML:Text"
    ISynRegion* m_pText2; // 2 "XML:Text"
};

// ---- PHP ----------------------------------------------------------------------------------

struct SPhpInterfaceSet : SRegionSetBase
{
    explicit SPhpInterfaceSet(CRegionList& list);
    ~SPhpInterfaceSet();
    ISynRegion* m_pKeyword; // 1
    ISynRegion* m_pName;    // 2
};

struct SPhpClassSet : SRegionSetBase
{
    explicit SPhpClassSet(CRegionList& list);
    ~SPhpClassSet();
    ISynRegion* m_pKeyword; // 1
    ISynRegion* m_pName;    // 2 (identifier 1)
    ISynRegion* m_pExtends; // 3
};

struct SPhpFunctionSet : SRegionSetBase
{
    explicit SPhpFunctionSet(CRegionList& list);
    ~SPhpFunctionSet();
    ISynRegion* m_pKeyword; // 1
    ISynRegion* m_pName;    // 2 (identifier 2)
    ISynRegion* m_pCall;    // 3
    ISynRegion* m_pBase1;   // 4 "PHP:PHP Base"
    ISynRegion* m_pBase2;   // 5 "PHP:PHP Base"
};

struct SPhpVarSet : SRegionSetBase
{
    explicit SPhpVarSet(CRegionList& list);
    ~SPhpVarSet();
    ISynRegion* m_pKeyword; // 1
    ISynRegion* m_pDollar;  // 2
    ISynRegion* m_pName;    // 3 (identifier 3)
};

struct SPhpCommentSet : SRegionSetBase
{
    explicit SPhpCommentSet(CRegionList& list);
    ~SPhpCommentSet();
    ISynRegion* m_aComment[5];    // 1-5 "PHP:Comment"
    ISynRegion* m_pDocContent;    // 6
    ISynRegion* m_pDocCommand;    // 7
    ISynRegion* m_pDocParamType;  // 8
    ISynRegion* m_pDocParamName;  // 9
    ISynRegion* m_pDocReturn;     // 10
    ISynRegion* m_pDocVarType;    // 11
    ISynRegion* m_pDocParamType2; // 12
    ISynRegion* m_pDocParamName2; // 13
};

struct SPhpGlobalSet : SRegionSetBase
{
    explicit SPhpGlobalSet(CRegionList& list);
    ~SPhpGlobalSet();
    ISynRegion* m_pBlock;    // 1 "PHP:Global Block" (never listed)
    ISynRegion* m_pVarName;  // 2
    ISynRegion* m_pFuncName; // 3
};

struct SPhpBaseSet : SRegionSetBase
{
    explicit SPhpBaseSet(CRegionList& list);
    ~SPhpBaseSet();
    ISynRegion* m_pBase;         // 1
    ISynRegion* m_pKeyword;      // 2
    ISynRegion* m_pOpenBracket;  // 3
    ISynRegion* m_pCloseBracket; // 4
    ISynRegion* m_pStringBegin;  // 5
    ISynRegion* m_pString;       // 6 "PHP:Php String"
    ISynRegion* m_pStringEnd;    // 7
    ISynRegion* m_pComma;        // 8
    ISynRegion* m_pArrow;        // 9
    ISynRegion* m_pSemicolon;    // 10
    ISynRegion* m_pEqualMore;    // 11
    ISynRegion* m_pEqual;        // 12
    ISynRegion* m_pIdentical;    // 13
    ISynRegion* m_pAssign;       // 14
    ISynRegion* m_pNew;          // 15
    ISynRegion* m_pInclude;      // 16
    ISynRegion* m_pStatic;       // 17
    ISynRegion* m_pStream;       // 18
    ISynRegion* m_pWord;         // 19
    ISynRegion* m_pNumber;       // 20
    ISynRegion* m_pDot;          // 21
    ISynRegion* m_pArea;         // 22
};

struct SPhpDelimiterSet : SRegionSetBase
{
    explicit SPhpDelimiterSet(CRegionList& list);
    ~SPhpDelimiterSet();
    ISynRegion* m_pBegin; // 1
    ISynRegion* m_pEnd;   // 2
};

struct SPhpRegions : SRegionSetBase
{
    explicit SPhpRegions(CRegionList& list);
    ~SPhpRegions();
    SPhpInterfaceSet* m_pInterface; // 1
    SPhpClassSet* m_pClass;         // 2
    SPhpFunctionSet* m_pFunction;   // 3
    SPhpVarSet* m_pVar;             // 4
    SPhpCommentSet* m_pComment;     // 5
    SPhpGlobalSet* m_pGlobal;       // 6
    SPhpBaseSet* m_pBase;           // 7
    SPhpDelimiterSet* m_pDelimiter; // 8
};

// ---- JavaScript ---------------------------------------------------------------------------

struct SJsFunctionSet : SRegionSetBase
{
    explicit SJsFunctionSet(CRegionList& list);
    ~SJsFunctionSet();
    ISynRegion* m_pKeyword;      // 1
    ISynRegion* m_pName;         // 2 (identifier 2)
    ISynRegion* m_pOpenBracket;  // 3
    ISynRegion* m_pCloseBracket; // 4
    ISynRegion* m_pCall;         // 5
    ISynRegion* m_pName2;        // 6
};

struct SJsVarSet : SRegionSetBase
{
    explicit SJsVarSet(CRegionList& list);
    ~SJsVarSet();
    ISynRegion* m_pKeyword; // 1
    ISynRegion* m_pName;    // 2 (identifier 3)
};

struct SJsCommentSet : SRegionSetBase
{
    explicit SJsCommentSet(CRegionList& list);
    ~SJsCommentSet();
    ISynRegion* m_aComment[3]; // 1-3
};

struct SJsBaseSet : SRegionSetBase
{
    explicit SJsBaseSet(CRegionList& list);
    ~SJsBaseSet();
    // 1 "JS:JS Base", 2 "JS:JS KeyWord", 3 "JS:Open Bracket", 4 "JS:Close Bracket",
    // 5-7 "JS:JS String", 8-12 "JS:JS Base", 13 "JS:JS Number", 14 "JS:JS String",
    // 15 "JS:Area", 16 "JS:JS Base" (key "JS:JS Colon"); m_a[0] is position 1.
    ISynRegion* m_a[16];
};

struct SJsRegions : SRegionSetBase
{
    explicit SJsRegions(CRegionList& list);
    ~SJsRegions();
    SJsFunctionSet* m_pFunction; // 1
    SJsVarSet* m_pVar;           // 2
    SJsCommentSet* m_pComment;   // 3
    SJsBaseSet* m_pBase;         // 4
};

// ---- CSS ----------------------------------------------------------------------------------

struct SCssSelectorSet : SRegionSetBase
{
    explicit SCssSelectorSet(CRegionList& list);
    ~SCssSelectorSet();
    // 1 AtRule Name, 2 Star, 3-4 Element Name, 5 Element ID, 6 Class Name, 7-8 PseudoClass
    // Name, 9 Attribute Name, 10 CSS Base, 11 Attribute Value, 12 Media Operator, 13 Media
    // Type, 14 Media Faeature; m_a[0] is position 1.
    ISynRegion* m_a[14];
};

struct SCssBodySet : SRegionSetBase
{
    explicit SCssBodySet(CRegionList& list);
    ~SCssBodySet();
    ISynRegion* m_pParamName;    // 1
    ISynRegion* m_pParamValue;   // 2
    ISynRegion* m_pBase;         // 3
    ISynRegion* m_pOpenBracket;  // 4
    ISynRegion* m_pCloseBracket; // 5
    ISynRegion* m_pInlineStart;  // 6 "CSS:CSS Base"
    ISynRegion* m_pInlineEnd;    // 7 "CSS:CSS Base"
};

struct SCssBaseSet : SRegionSetBase
{
    explicit SCssBaseSet(CRegionList& list);
    ~SCssBaseSet();
    // 1-5 CSS Base, 6 Open Bracket, 7 Close Bracket, 8-10 CSS String, 11-13 CSS Comment,
    // 14-18 CSS Base, 19 Area; m_a[0] is position 1.
    ISynRegion* m_a[19];
};

struct SScssSet : SRegionSetBase
{
    explicit SScssSet(CRegionList& list);
    ~SScssSet();
    ISynRegion* m_pVarDollar; // 1 key "SCSS:VarDollar"
    ISynRegion* m_pVariable;  // 2 key "SCSS:Variable"
    ISynRegion* m_pFunction;  // 3 key "SCSS:Function"
    ISynRegion* m_pMixin;     // 4 key "SCSS:Mixin"
};

struct SLessSet : SRegionSetBase
{
    explicit SLessSet(CRegionList& list);
    ~SLessSet();
    ISynRegion* m_pVarAmp;   // 1 key "LESS:VarAmp"
    ISynRegion* m_pVariable; // 2 key "LESS:Variable"
};

struct SCssRegions : SRegionSetBase
{
    explicit SCssRegions(CRegionList& list);
    ~SCssRegions();
    SCssSelectorSet* m_pSelector; // 1
    SCssBodySet* m_pBody;         // 2
    SCssBaseSet* m_pBase;         // 3
    SScssSet* m_pScss;            // 4
    SLessSet* m_pLess;            // 5
};

// ---- All ----------------------------------------------------------------------------------

class CDefRegions
{
public:
    CDefRegions();
    ~CDefRegions();
    CDefRegions(const CDefRegions&) = delete;
    CDefRegions& operator=(const CDefRegions&) = delete;

    // A copy of the list of all regions, in list order.
    CRegionList GetRegions() const { return m_aRegions; }

    int m_nValid = 10;
    CRegionList m_aRegions;
    SXmlRegions* m_pXml;
    STextRegions* m_pText;
    SPhpRegions* m_pPhp;
    SJsRegions* m_pJs;
    SCssRegions* m_pCss;
};

} // namespace QM::SyntaxParser
