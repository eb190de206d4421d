#pragma once
// A toy language built from the kit, shared by the kit's tests and the parser's.

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/StatesSystem.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/tests/LexTestKit.h"

namespace QM::SyntaxParser::Testing
{

// A small language: text with keywords, "#" line comments, "<" ... "-->" comments,
// quoted strings, "{ }" blocks (strings inside), "@name" tags that end at any
// other token, ";" inside a block as an error that returns to the start, and
// "`" templates whose "$" marks are handed over before the template around them.
//
// A re-parse may restart at any region record of a state that keeps its restart
// flag, so everything such a state needs must follow from the record: every
// construct hands the base state its own context when it is left, which makes
// the base state's context the context of the records it makes (or of the
// construct it is entering), and OnRegionChange restores it from the record.
class CToySystem : public CStatesSystem
{
public:
    // The "<" comment's closer, leaving with the comment's context like the other constructs.
    struct CCommentClose : CComposeRuleOut
    {
        using CComposeRuleOut::CComposeRuleOut;
        CState* GetTargetState() override
        {
            CState* pTarget = CComposeRuleOut::GetTargetState();
            pTarget->SetContext(OwnContext());
            return pTarget;
        }
    };

    // Words read in this state may be identifiers (a tag's name).
    struct CBase : CState
    {
        CBase(CToySystem* pSystem) : CState(pSystem), m_pToy(pSystem) {}
        void OnActivate() override
        {
            m_pToy->GetActiveObject()->GetSyntaxSystem()->SetIdentTokenKind(TokenIdent);
        }
        CToySystem* m_pToy;
    };
    struct CString : CStringState
    {
        CString(CToySystem* pSystem, CRegionMaker* pMaker) : CStringState(pSystem, pMaker)
        {
            m_pStringRegion = &pSystem->m_str;
            m_pDelimiterRegion = &pSystem->m_quote;
            m_bRestart = false;
        }
    };

    CToySystem(CRegionMaker* pMaker) : CStatesSystem(nullptr, pMaker)
    {
        m_keywords.AddKeyword(L"if", 1);
        m_keywords.AddKeyword(L"while", 1);
        m_pBase = AddState(new CBase(this));
        m_pLineComment = AddState(new CState(this));
        m_pComment = AddState(new CState(this));
        m_pString = AddState(new CString(this, pMaker));
        m_pBlock = AddState(new CState(this));
        m_pTag = AddState(new CBase(this));
        m_pTemplate = AddState(new CState(this));
        SetStartState(m_pBase);
        m_pBase->SetParentState(m_pBase);
        CRegionMaker* m = pMaker;

        m_pLineComment->AddEnterToken(new CTokenComparer(TokenPunct, L"#"));
        m_pComment->AddEnterToken(new CTokenComparer(TokenPunct, L"<"));
        m_pBlock->AddEnterToken(new CTokenComparer(TokenPunct, L"{"));
        m_pTag->AddEnterToken(new CTokenComparer(TokenPunct, L"@"));
        m_pTemplate->AddEnterToken(new CTokenComparer(TokenPunct, L"`"));

        m_pBase->AddRule((new CEnterRule(m_pLineComment, m_pBase, m, 0x101))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pComment, m_pBase, m, 0x102))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pString, m_pBase, m, 0x103))->AddRegion(&m_text));
        m_pBase->AddRule(
            (new CEnterRule(m_pBlock, m_pBase, m, 0x104))->AddRegion(&m_text)->AddRegion(&m_brace));
        m_pBase->AddRule((new CEnterRule(m_pTag, m_pBase, m, 0x105))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pTemplate, m_pBase, m, 0x106))->AddRegion(&m_text));
        m_pBase->AddRule((new CKeywordSimpleRule(new CKeywordNoCaseComparer(&m_keywords), m_pBase, m))
                             ->AddRegion(&m_text)
                             ->AddRegion(&m_kw));
        m_pBase->AddRule((new CSimpleRule1(new CTokenComparerNoSpace(TokenPunct, L"("), m_pBase, m))
                             ->AddRegion(&m_text)
                             ->AddRegion(&m_brace));
        m_pBase->AddRule(new CSimpleRule(new CAllTokenComparer, m_pBase, m));

        m_pLineComment->SetParentState(m_pBase);
        m_pLineComment->AddRule(
            (new COneRegionOutRule(new CTokenComparer(TokenLineBreak, L""), m_pLineComment, m))
                ->AddRegion(&m_comment));
        m_pLineComment->AddRule(new CSimpleRule(new CAllTokenComparer, m_pLineComment, m));

        m_pComment->SetParentState(m_pBase);
        m_pComment->AddRule((new CCommentClose(m_pComment, m))
                                ->AddRegion(&m_comment)
                                ->AddRegion(&m_comment)
                                ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                                ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                                ->AddComparer(new CTokenComparer(TokenPunct, L">")));
        m_pComment->AddRule(new CSimpleRule(new CAllTokenComparer, m_pComment, m));
        // Where its closer begins, the sequence has already split the pending
        // regions, which a record cannot tell: no restart inside a comment.
        m_pComment->m_bRestart = false;

        m_pString->SetParentState(m_pBase);
        m_pString->BuildRules();

        m_pBlock->SetParentState(m_pBase);
        m_pBlock->AddRule((new COutRule(new CTokenComparer(TokenPunct, L"}"), m_pBlock, m))
                              ->AddRegion(&m_block)
                              ->AddRegion(&m_brace));
        m_pBlock->AddRule((new CEnterRule(m_pString, m_pBlock, m))->AddRegion(&m_block));
        m_pBlock->AddRule((new COutToStateRule(new CTokenComparer(TokenPunct, L";"), m_pBase, m_pBlock, m))
                              ->AddRegion(&m_block)
                              ->AddRegion(&m_error));
        m_pBlock->AddRule(new CSimpleRule(new CAllTokenComparer, m_pBlock, m));

        m_pTag->SetParentState(m_pBase);
        // The token that ends a tag is processed by the base state on the tag's
        // behalf, so the region it starts is recorded with the tag: no restart there.
        m_pTag->m_bRestart = false;
        m_pTag->AddRule(new CSimpleRule(new CTokenComparerNoSpace(TokenIdent, L""), m_pTag, m));
        m_pTag->AddRule(
            (new CPhpOutRule1(new CAllTokenComparer, m_pTag, m))->AddRegion(&m_tag)->AddRegion(&m_text));

        // The template's region stays open while the marks inside it are handed over.
        m_pTemplate->SetParentState(m_pBase);
        m_pTemplate->AddRule((new COutRule(new CTokenComparer(TokenPunct, L"`"), m_pTemplate, m))
                                 ->AddRegion(&m_str)
                                 ->AddRegion(&m_quote));
        m_pTemplate->AddRule((new CSimpleNoTokenRule(new CTokenComparer(TokenPunct, L"$"), m_pTemplate, m))
                                 ->AddRegion(nullptr)
                                 ->AddRegion(&m_mark));
        m_pTemplate->AddRule(new CSimpleRule(new CAllTokenComparer, m_pTemplate, m));
        // A restart inside would lose the open template region.
        m_pTemplate->m_bRestart = false;
    }

    // A restart resumes the state with the context of its record.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override
    {
        CStatesSystem::OnRegionChange(pState, pRegion);
        if (pState && pRegion)
            pState->SetContext(pRegion->m_nContext);
    }

    CTestRegion m_text{L"T:Text"}, m_kw{L"T:Keyword"}, m_brace{L"T:Brace"}, m_comment{L"T:Comment"},
        m_str{L"T:String"}, m_quote{L"T:Quote"}, m_mark{L"T:Mark"}, m_block{L"T:Block"}, m_error{L"T:Error"},
        m_tag{L"T:Tag"};
    CKeywordTable m_keywords;
    CState *m_pBase, *m_pLineComment, *m_pComment, *m_pString, *m_pBlock, *m_pTag, *m_pTemplate;
};

} // namespace QM::SyntaxParser::Testing
