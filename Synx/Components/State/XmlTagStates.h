#pragma once
// The states of the markup lexer for the tags whose content or attributes other
// machines read: "script" (JavaScript content, "src"), "style" (CSS content),
// "link" ("href"), "frame" and "iframe" ("src"), the "style" attribute and
// values that begin with "javascript:". Each tag family has its own attribute
// states, so the machine always knows in which of these tags it is.

#include "Synx/Components/State/XmlStates.h"

namespace QM::SyntaxParser
{

QM_XML_STATE(CScriptOpenTagState, false)
QM_XML_STATE(CScriptAttrSrcState, true)
QM_XML_STATE(CScriptAttrNameState, true)
QM_XML_STATE(CScriptAttrSrcEqState, false)
QM_XML_STATE(CScriptAttrEqState, false)
QM_XML_STATE(CScriptOpenTagBrState, false)
QM_XML_STATE(CScriptCloseTagState, false)
QM_XML_STATE(CStyleOpenTagState, false)
QM_XML_STATE(CStyleAttrNameState, true)
QM_XML_STATE(CStyleAttrEqState, false)
QM_XML_STATE(CStyleOpenTagBrState, false)
QM_XML_STATE(CStyleCloseTagState, false)
QM_XML_STATE(CLinkOpenTagState, false)
QM_XML_STATE(CHtmlAttrHrefState, true)
QM_XML_STATE(CLinkAttrNameState, true)
QM_XML_STATE(CHtmlAttrHrefEqState, false)
QM_XML_STATE(CLinkAttrEqState, false)
QM_XML_STATE(CFrameOpenTagState, false)
QM_XML_STATE(CFrameAttrSrcState, true)
QM_XML_STATE(CFrameAttrNameState, true)
QM_XML_STATE(CFrameAttrSrcEqState, false)
QM_XML_STATE(CFrameAttrEqState, false)
QM_XML_STATE(CHtmlAttStyleState, true)
QM_XML_STATE(CHtmlAttrStyleEqState, false)

#define QM_XML_VALUE_STATE(Name, Base)                                                                       \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        void BuildRules() override;                                                                          \
    };

// Unquoted values: they end at ">" or at a token after whitespace.
QM_XML_VALUE_STATE(CScriptAttrValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CScriptAttrSrcValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CStyleAttrValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CLinkAttrValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CHtmlAttrHrefValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CFrameAttrValueState, CHtmlTagAttrValueState)
QM_XML_VALUE_STATE(CFrameAttrSrcValueState, CHtmlTagAttrValueState)
// Quoted values: a "<" inside ends them and starts a tag.
QM_XML_VALUE_STATE(CScriptComAttrValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CScriptComAttrSrcValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CStyleComAttrValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CLinkComAttrValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CHtmlComAttrHrefValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CFrameComAttrValueState, CTagAttrValueState)
QM_XML_VALUE_STATE(CFrameComAttrSrcValueState, CTagAttrValueState)
// A "/" in an unquoted value of a script tag; no rule enters it.
QM_XML_VALUE_STATE(CScriptOpenTagSlashState, CHtmlOpenTagSlashState)

#undef QM_XML_VALUE_STATE

} // namespace QM::SyntaxParser
