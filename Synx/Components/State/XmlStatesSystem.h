#pragma once
// The markup lexer: seventy states that colour text with its entities, start
// and end tags with their attributes and values, comments, CDATA sections,
// DOCTYPE declarations and, in XML mode, the XML declaration. The tags
// "script", "style", "link", "frame" and "iframe", the attributes "style",
// "href" and "src" and values that begin with "javascript:" have states of their
// own, so that the HTML and XML/PHP systems can hand their content to the
// JavaScript and CSS machines. On its own it colours .xml documents (XML mode);
// the HTML system embeds it in HTML mode (unquoted values, no "<?" tags).

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/StatesSystem.h"

#include <cstdint>
#include <map>
#include <string>

namespace QM::SyntaxParser
{

class CTagAttrValueState;
class CHtmlTagAttrValueState;
class COpenTagSlashState;
class CTagAttrNameState;
class CTagNameState;
class CXmlTagQuestMarkState;
class CPhpBeginQuestMarkState;
class CXmlDOCTYPEContentState;
class CXmlDOCTYPEState;
class CXmlCommentContentState;
class CXmlCommentMinusState;
class CXmlCommentSecondMinusState;
class CXmlCDataContentState;
class CXmlCDataOpenBrState;
class CXmlCDataKeywordState;
class CXmlCDataState;
class CXmlCommentExclMarcState;
class CCloseTagNameState;
class CCloseTagSlashState;
class CScriptOpenTagSlashState;
class CScriptOpenTagState;
class CScriptAttrNameState;
class CScriptAttrEqState;
class CScriptAttrValueState;
class CScriptComAttrValueState;
class CScriptOpenTagBrState;
class CScriptCloseTagState;
class COpenTagBrState;
class CTagAttrValueOpenTagBrstate;
class CBaseState;
class CAmpersantState;
class CSpecSymState;
class CSymCodeStartState;
class CSymCodeState;
class CScriptComAttrSrcValueState;
class CScriptAttrSrcValueState;
class CScriptAttrSrcEqState;
class CScriptAttrSrcState;
class CStyleOpenTagState;
class CStyleOpenTagBrState;
class CStyleCloseTagState;
class CStyleAttrValueState;
class CStyleComAttrValueState;
class CStyleAttrEqState;
class CStyleAttrNameState;
class CHtmlAttStyleState;
class CHtmlAttrStyleEqState;
class CLinkOpenTagState;
class CLinkAttrValueState;
class CLinkComAttrValueState;
class CLinkAttrEqState;
class CLinkAttrNameState;
class CHtmlAttrHrefState;
class CHtmlAttrHrefEqState;
class CHtmlComAttrHrefValueState;
class CHtmlAttrHrefValueState;
class CHtmlScriptInValue;
class CHtmlTagValueBegin;
class CHtmlScriptInValueBegin;
class CFrameOpenTagState;
class CFrameAttrValueState;
class CFrameComAttrValueState;
class CFrameAttrEqState;
class CFrameAttrNameState;
class CFrameComAttrSrcValueState;
class CFrameAttrSrcValueState;
class CFrameAttrSrcEqState;
class CFrameAttrSrcState;

// The XML region group's entries under the names the rule tables use. Entries
// of one name are distinct objects (consumers tell them apart), so each keeps
// its own label: Tag1, Tag2, Tag3 and Close1 are all "XML:Tag Bracket".
struct SXmlLabels
{
    explicit SXmlLabels(const CDefRegions& regions);

    ISynRegion *m_pText, *m_pSpecial;
    // Start tag: "<", ">", "/>", the name, attribute names and "=".
    ISynRegion *m_pTag1, *m_pTag2, *m_pTag3, *m_pTagName, *m_pAttrName, *m_pAttrEq;
    // Values: opening and closing quote, an ordinary value, a reference ("src", "href").
    ISynRegion *m_pVal1, *m_pVal2, *m_pVal3, *m_pVal4;
    // End tag: "</", ">" and the name.
    ISynRegion *m_pClose1, *m_pClose2, *m_pCloseName;
    // Opening, closing and content regions of comments, declarations and CDATA.
    ISynRegion *m_pCmt1, *m_pCmt2, *m_pCmt3, *m_pDoc1, *m_pDoc2, *m_pDoc3, *m_pCData1, *m_pCData2, *m_pCData3;
    ISynRegion *m_pPhpBegin, *m_pKwText;
    // The ">" that opens script and style content, and the two ends of
    // JavaScript inside a value.
    ISynRegion *m_pScript1, *m_pScript3, *m_pScript4, *m_pStyle1;
};

class CXmlStatesSystem : public CStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise). bHtmlMode: the
    // markup of the HTML systems (unquoted values, no "<?" tags); else XML. The
    // keyword file is the JavaScript one beside the program; a missing or broken
    // file leaves the table empty.
    CXmlStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker, bool bHtmlMode,
                     const std::wstring& sKeywordFile = DefaultKeywordFile());
    ~CXmlStatesSystem() override;

    static std::wstring DefaultKeywordFile();

    // Lets the attached system's blocks begin in text, after a tag name, in
    // attribute names and inside values; the last attached system is tried first.
    void AddStatesSystem(CStatesSystemBase* pSystem) override;
    // The state a context value of this system stands for; null for others.
    CState* GetStateForRegion(std::uint32_t nContext) override;

    // Marks the context of a block of another language (PHP) that does not return
    // to text: no state answers a marked context.
    static constexpr std::uint32_t kBlockMark = 0x01000000;
    // A parse restarting at a record resumes its state (and the tag it belongs
    // to) with the record's context, which the records made after it carry on.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;

    // The next token is read as one XML name when it can be ("data-x", "xml:lang").
    // Without a tokenizer nothing happens.
    void ArmXmlNames();
    // The same with the identifier class ("<?php").
    void ArmIdent();

    bool IsHtmlMode() const { return m_bHtmlMode; }
    std::uint32_t Context(int n) const { return m_aContexts[n]; }

    SXmlLabels L;
    // Shared with every markup system of the same file (SharedKeywords): only read.
    std::shared_ptr<const CKeywordTable> m_pKeywords;

    CTagAttrValueState* m_pTagAttrValue;
    CHtmlTagAttrValueState* m_pHtmlTagAttrValue;
    // CHtmlTagAttrEqState in HTML mode, CTagAttrEqState in XML mode.
    CState* m_pTagAttrEq;
    COpenTagSlashState* m_pOpenTagSlash;
    CTagAttrNameState* m_pTagAttrName;
    CTagNameState* m_pTagName;
    CXmlTagQuestMarkState* m_pXmlTagQuestMark;
    // A state nothing enters in HTML mode, CQuestMarkState in XML mode.
    CState* m_pQuestMark;
    CPhpBeginQuestMarkState* m_pPhpBeginQuestMark;
    CXmlDOCTYPEContentState* m_pXmlDOCTYPEContent;
    CXmlDOCTYPEState* m_pXmlDOCTYPE;
    CXmlCommentContentState* m_pXmlCommentContent;
    CXmlCommentMinusState* m_pXmlCommentMinus;
    CXmlCommentSecondMinusState* m_pXmlCommentSecondMinus;
    CXmlCDataContentState* m_pXmlCDataContent;
    CXmlCDataOpenBrState* m_pXmlCDataOpenBr;
    CXmlCDataKeywordState* m_pXmlCDataKeyword;
    CXmlCDataState* m_pXmlCData;
    CXmlCommentExclMarcState* m_pXmlCommentExclMarc;
    CCloseTagNameState* m_pCloseTagName;
    CCloseTagSlashState* m_pCloseTagSlash;
    CScriptOpenTagSlashState* m_pScriptOpenTagSlash;
    CScriptOpenTagState* m_pScriptOpenTag;
    CScriptAttrNameState* m_pScriptAttrName;
    CScriptAttrEqState* m_pScriptAttrEq;
    CScriptAttrValueState* m_pScriptAttrValue;
    CScriptComAttrValueState* m_pScriptComAttrValue;
    CScriptOpenTagBrState* m_pScriptOpenTagBr;
    CScriptCloseTagState* m_pScriptCloseTag;
    COpenTagBrState* m_pOpenTagBr;
    CTagAttrValueOpenTagBrstate* m_pTagAttrValueOpenTagBr;
    CBaseState* m_pBase;
    CAmpersantState* m_pAmpersant;
    CSpecSymState* m_pSpecSym;
    CSymCodeStartState* m_pSymCodeStart;
    CSymCodeState* m_pSymCode;
    CScriptComAttrSrcValueState* m_pScriptComAttrSrcValue;
    CScriptAttrSrcValueState* m_pScriptAttrSrcValue;
    CScriptAttrSrcEqState* m_pScriptAttrSrcEq;
    CScriptAttrSrcState* m_pScriptAttrSrc;
    CStyleOpenTagState* m_pStyleOpenTag;
    CStyleOpenTagBrState* m_pStyleOpenTagBr;
    CStyleCloseTagState* m_pStyleCloseTag;
    CStyleAttrValueState* m_pStyleAttrValue;
    CStyleComAttrValueState* m_pStyleComAttrValue;
    CStyleAttrEqState* m_pStyleAttrEq;
    CStyleAttrNameState* m_pStyleAttrName;
    CHtmlAttStyleState* m_pHtmlAttStyle;
    CHtmlAttrStyleEqState* m_pHtmlAttrStyleEq;
    CLinkOpenTagState* m_pLinkOpenTag;
    CLinkAttrValueState* m_pLinkAttrValue;
    CLinkComAttrValueState* m_pLinkComAttrValue;
    CLinkAttrEqState* m_pLinkAttrEq;
    CLinkAttrNameState* m_pLinkAttrName;
    CHtmlAttrHrefState* m_pHtmlAttrHref;
    CHtmlAttrHrefEqState* m_pHtmlAttrHrefEq;
    CHtmlComAttrHrefValueState* m_pHtmlComAttrHrefValue;
    CHtmlAttrHrefValueState* m_pHtmlAttrHrefValue;
    CHtmlScriptInValue* m_pHtmlScriptInValue;
    CHtmlTagValueBegin* m_pHtmlTagValueBegin;
    CHtmlScriptInValueBegin* m_pHtmlScriptInValueBegin;
    CFrameOpenTagState* m_pFrameOpenTag;
    CFrameAttrValueState* m_pFrameAttrValue;
    CFrameComAttrValueState* m_pFrameComAttrValue;
    CFrameAttrEqState* m_pFrameAttrEq;
    CFrameAttrNameState* m_pFrameAttrName;
    CFrameComAttrSrcValueState* m_pFrameComAttrSrcValue;
    CFrameAttrSrcValueState* m_pFrameAttrSrcValue;
    CFrameAttrSrcEqState* m_pFrameAttrSrcEq;
    CFrameAttrSrcState* m_pFrameAttrSrc;

private:
    void CreateStates();

    bool m_bHtmlMode;
    // Crc8("XML") << 8 and the twenty-one ids after it.
    std::uint32_t m_aContexts[22];
    std::map<std::uint32_t, CState*> m_mapContextStates;
};

} // namespace QM::SyntaxParser
