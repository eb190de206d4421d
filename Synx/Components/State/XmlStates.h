#pragma once
// The states of the markup lexer: text and entities, start and end tags,
// attribute values, comments, CDATA sections, declarations and "<?" tags. The
// states of the script, style, link and frame tags are in XmlTagStates.h.

#include "Lib/SynxBase/States.h"
#include "Synx/Components/State/XmlStatesSystem.h"

namespace QM::SyntaxParser
{

class CRuleList;
class CTokenComparer;

class CXmlState : public CState
{
public:
    // bXmlNames: each time a rule answers with the state, the next token is read
    // as one XML name when it can be.
    CXmlState(CXmlStatesSystem* pSystem, bool bXmlNames)
        : CState(pSystem), m_pSys(pSystem), L(pSystem->L), m_bXmlNames(bXmlNames)
    {
    }
    void OnActivate() override;

protected:
    CRuleList Rules();
    // The whole of an attribute's "=" state under the tag's state pParent, entered at "=":
    // pContent takes a ">" that starts element content (else ">" closes the tag), a quote
    // starts pQuoted, anything else pUnquoted.
    void BuildAttrEqRules(CState* pParent, CState* pContent, CState* pQuoted, CState* pUnquoted);

    CXmlStatesSystem* m_pSys;
    const SXmlLabels& L;
    bool m_bXmlNames;
};

#define QM_XML_STATE(Name, XmlNames)                                                                         \
    class Name : public CXmlState                                                                            \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(CXmlStatesSystem* pSystem) : CXmlState(pSystem, XmlNames) {}                           \
        void BuildRules() override;                                                                          \
    };

// Text: what the text ends with is text of the base context, like every text
// region a tag or an entity closes.
class CBaseState : public CXmlState
{
public:
    explicit CBaseState(CXmlStatesSystem* pSystem) : CXmlState(pSystem, false) {}
    void BuildRules() override;
    void FlushRegion() override;
};

QM_XML_STATE(CAmpersantState, false)
QM_XML_STATE(CSpecSymState, false)
QM_XML_STATE(CSymCodeStartState, false)
QM_XML_STATE(CSymCodeState, false)
QM_XML_STATE(COpenTagBrState, true)
QM_XML_STATE(CTagNameState, true)
QM_XML_STATE(CTagAttrNameState, true)
QM_XML_STATE(CTagAttrEqState, false)
QM_XML_STATE(CHtmlTagAttrEqState, false)
QM_XML_STATE(CTagAttrValueOpenTagBrstate, true)
QM_XML_STATE(CHtmlScriptInValueBegin, false)
QM_XML_STATE(CCloseTagSlashState, true)
QM_XML_STATE(CCloseTagNameState, false)
QM_XML_STATE(CXmlCommentExclMarcState, false)
QM_XML_STATE(CXmlCommentMinusState, false)
QM_XML_STATE(CXmlCommentSecondMinusState, false)
QM_XML_STATE(CXmlCommentContentState, false)
QM_XML_STATE(CXmlDOCTYPEState, false)
QM_XML_STATE(CXmlDOCTYPEContentState, false)
QM_XML_STATE(CXmlCDataOpenBrState, false)
QM_XML_STATE(CXmlCDataContentState, false)
QM_XML_STATE(CQuestMarkState, false)
QM_XML_STATE(CXmlTagQuestMarkState, false)

// After "<![": "CDATA" leads on.
QM_XML_STATE(CXmlCDataState, false)

// After "<![CDATA": "[" opens the section. Built from the rules of "<![" with the
// first rule and the entry word replaced.
class CXmlCDataKeywordState : public CXmlCDataState
{
public:
    using CXmlCDataState::CXmlCDataState;
    void BuildRules() override;
};

// A quoted value: it ends only at the quote that opened it (or the one
// CHtmlTagValueBegin hands it); a "<" inside continues the value.
class CTagAttrValueState : public CStringState
{
public:
    explicit CTagAttrValueState(CXmlStatesSystem* pSystem);
    void BuildRules() override;
    void OnActivate() override;
    // The opening quote becomes the closer, and a copy goes to the state that
    // watches for "javascript:".
    bool OnEnter(const CToken& token) override;
    // Takes the comparer as the closer of the value.
    void ReleaseComparer(CTokenComparer* pComparer) override;

protected:
    CRuleList Rules();
    // The rules of the value states of the special tags: R for the value, a "<"
    // ends the value and starts a tag with the context nLtContext.
    void BuildTagValueRules(CState* pParent, ISynRegion* pValue, std::uint32_t nLtContext);

    CXmlStatesSystem* m_pSys;
    const SXmlLabels& L;
};

// An unquoted value (HTML mode): it ends at ">" or at a token after
// whitespace, which the tag then reads as well.
class CHtmlTagAttrValueState : public CXmlState
{
public:
    explicit CHtmlTagAttrValueState(CXmlStatesSystem* pSystem) : CXmlState(pSystem, true) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;

protected:
    void BuildValueRules(CState* pParent, ISynRegion* pValue);

    ISynRegion* m_pValueRegion = nullptr;
};

// The "/" of "/>".
class COpenTagSlashState : public CXmlState
{
public:
    explicit COpenTagSlashState(CXmlStatesSystem* pSystem) : CXmlState(pSystem, false) {}
    void BuildRules() override;
};

// A "/" met in an unquoted value: "/>" ends the tag, anything else is value.
class CHtmlOpenTagSlashState : public COpenTagSlashState
{
public:
    using COpenTagSlashState::COpenTagSlashState;
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};

// The opening quote of a value in HTML mode: "javascript:" after it hands the
// value to JavaScript, anything else leaves an ordinary value.
class CHtmlTagValueBegin : public CXmlState
{
public:
    explicit CHtmlTagValueBegin(CXmlStatesSystem* pSystem) : CXmlState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
};

// The ":" of "javascript:": the quote of the value goes on to the parent (the
// JavaScript machine's inline start in the HTML systems).
class CHtmlScriptInValue : public CXmlState
{
public:
    explicit CHtmlScriptInValue(CXmlStatesSystem* pSystem) : CXmlState(pSystem, false) {}
    void BuildRules() override;
    void ReleaseComparer(CTokenComparer* pComparer) override;
    // The tag goes on after the value's script with the context of a tag in text,
    // as a re-parse resuming inside the script starts it: no record of the script
    // tells what the tag had before.
    CState* FindNextState(const CToken& token) override;
};

// The "?" of "<?php", "<?=" or "<?" where the XML/PHP system links PHP in: the
// PHP machine returns to the state that was current before the "<".
class CPhpBeginQuestMarkState : public CXmlState
{
public:
    explicit CPhpBeginQuestMarkState(CXmlStatesSystem* pSystem) : CXmlState(pSystem, false) {}
    void BuildRules() override;
    void OnActivate() override;
    CState* FindNextState(const CToken& token) override;
};

} // namespace QM::SyntaxParser
