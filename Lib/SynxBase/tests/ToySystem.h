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
// other token, and ";" inside a block as an error that returns to the start.
class CToySystem : public CStatesSystem
{
public:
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
        m_pTag = AddState(new CState(this));
        SetStartState(m_pBase);
        m_pBase->SetParentState(m_pBase);
        CRegionMaker* m = pMaker;

        m_pLineComment->AddEnterToken(new CTokenComparer(TokenPunct, L"#"));
        m_pComment->AddEnterToken(new CTokenComparer(TokenPunct, L"<"));
        m_pBlock->AddEnterToken(new CTokenComparer(TokenPunct, L"{"));
        m_pTag->AddEnterToken(new CTokenComparer(TokenPunct, L"@"));

        m_pBase->AddRule((new CEnterRule(m_pLineComment, m_pBase, m, 0x101))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pComment, m_pBase, m, 0x102))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pString, m_pBase, m, 0x103))->AddRegion(&m_text));
        m_pBase->AddRule((new CEnterRule(m_pBlock, m_pBase, m, 0x104))->AddRegion(&m_text)->AddRegion(&m_brace));
        m_pBase->AddRule((new CEnterAddSecondTokenRule(m_pTag, m_pBase, m, 0x105))->AddRegion(&m_text));
        m_pBase->AddRule(
            (new CKeywordSimpleRule(new CKeywordNoCaseComparer(&m_keywords), m_pBase, m))->AddRegion(&m_text)->AddRegion(&m_kw));
        m_pBase->AddRule((new CSimpleRule1(new CTokenComparerNoSpace(TokenPunct, L"("), m_pBase, m))
                             ->AddRegion(&m_text)
                             ->AddRegion(&m_brace));
        m_pBase->AddRule(new CSimpleRule(new CAllTokenComparer, m_pBase, m));

        m_pLineComment->SetParentState(m_pBase);
        m_pLineComment->AddRule((new CNoContextOneRegionOutRule(new CTokenComparer(TokenLineBreak, L""), m_pLineComment, m))
                                    ->AddRegion(&m_comment));
        m_pLineComment->AddRule(new CSimpleRule(new CAllTokenComparer, m_pLineComment, m));

        m_pComment->SetParentState(m_pBase);
        m_pComment->AddRule((new CComposeRuleOut(m_pComment, m))
                                ->AddRegion(&m_comment)
                                ->AddRegion(&m_comment)
                                ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                                ->AddComparer(new CTokenComparer(TokenPunct, L"-"))
                                ->AddComparer(new CTokenComparer(TokenPunct, L">")));
        m_pComment->AddRule(new CSimpleRule(new CAllTokenComparer, m_pComment, m));

        m_pString->SetParentState(m_pBase);
        m_pString->BuildRules();

        m_pBlock->SetParentState(m_pBase);
        m_pBlock->AddRule(
            (new COutRule(new CTokenComparer(TokenPunct, L"}"), m_pBlock, m))->AddRegion(&m_block)->AddRegion(&m_brace));
        m_pBlock->AddRule((new CEnterRule(m_pString, m_pBlock, m))->AddRegion(&m_block));
        m_pBlock->AddRule((new COutErrorRule(new CTokenComparer(TokenPunct, L";"), m_pBlock, m, true))
                              ->AddRegion(&m_block)
                              ->AddRegion(&m_error));
        m_pBlock->AddRule(new CSimpleRule(new CAllTokenComparer, m_pBlock, m));

        m_pTag->SetParentState(m_pBase);
        m_pTag->AddRule(new CSimpleNoTokenRule(new CTokenComparerNoSpace(TokenIdent, L""), m_pTag, m));
        m_pTag->AddRule(
            (new CPhpOutRule1(new CAllTokenComparer, m_pTag, m))->AddRegion(&m_tag)->AddRegion(&m_text));
    }

    CTestRegion m_text{L"T:Text"}, m_kw{L"T:Keyword"}, m_brace{L"T:Brace"}, m_comment{L"T:Comment"},
        m_str{L"T:String"}, m_quote{L"T:Quote"}, m_block{L"T:Block"}, m_error{L"T:Error"}, m_tag{L"T:Tag"};
    CKeywordTable m_keywords;
    CState *m_pBase, *m_pLineComment, *m_pComment, *m_pString, *m_pBlock, *m_pTag;
};

} // namespace QM::SyntaxParser::Testing
