#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Win/Folders.h"

#include <string>
#include <typeinfo>

using namespace QM::SyntaxParser;
using Win::RGB;

namespace
{

constexpr Win::COLORREF kWhite = RGB(255, 255, 255);

CTokenComparer* Punct(const wchar_t* szText)
{
    return new CTokenComparer(TokenPunct, szText);
}
CTokenComparer* Glued(const wchar_t* szText)
{
    return new CTokenComparerNoSpace(TokenPunct, szText);
}
CTokenComparer* AnyOf(int nKind)
{
    return new CTokenComparer(nKind, L"");
}

bool IsPunct(const CToken& token, wchar_t ch)
{
    const std::wstring_view s = token.GetText();
    return token.GetType() == TokenPunct && s.size() == 1 && s[0] == ch;
}

const CKeywordTable& NoKeywords()
{
    static const CKeywordTable table;
    return table;
}

} // namespace

// ---- regions ------------------------------------------------------------------------------------

SVoltRegionSet::SVoltRegionSet()
    : CGuestRegionSet({
          {L"Volt:Volt Base", 2, kWhite, RGB(0x00, 0x00, 0x00)},
          {L"Volt:Volt KeyWord", 2, kWhite, RGB(0x00, 0x00, 0xFF)},
          {L"Volt:Volt Variable", 2, kWhite, RGB(0x88, 0x00, 0x00)},
          {L"Volt:Volt Function", 2, kWhite, RGB(0x00, 0x00, 0x88)},
          {L"Volt:Volt Number", 2, kWhite, RGB(0x1E, 0x64, 0x3C)},
          {L"Volt:Volt Filter", 2, kWhite, RGB(0x00, 0x7F, 0x7F)},
          {L"Volt:Volt Base", 2, kWhite, RGB(0x00, 0x00, 0x00)},
          {L"Volt:Volt Base", 2, kWhite, RGB(0x00, 0x00, 0x00)},
          {L"Volt:Volt Start", 2, kWhite, RGB(0x64, 0x64, 0xFF)},
          {L"Volt:Volt End", 2, kWhite, RGB(0x64, 0x64, 0xFF)},
          {L"Volt:Volt String", 2, kWhite, RGB(0x00, 0x88, 0x00)},
          {L"Volt:Volt String", 2, kWhite, RGB(0x00, 0x88, 0x00)},
          {L"Volt:Volt String", 2, kWhite, RGB(0x00, 0x88, 0x00)},
          {L"Volt:Volt Comment", 2, kWhite, RGB(0x7F, 0x7F, 0x7F)},
          {L"Volt:Volt Comment", 2, kWhite, RGB(0x7F, 0x7F, 0x7F)},
          {L"Volt:Volt Comment", 2, kWhite, RGB(0x7F, 0x7F, 0x7F)},
          {L"Volt:Area", 0, RGB(0xF5, 0xFC, 0xFE), RGB(0x00, 0x00, 0x00), true},
      })
{
    SVoltRegions& r = m_regions;
    QM::SyntaxParser::CSynRegion** aSlots[] = {
        &r.m_pBase,        &r.m_pKeyWord,   &r.m_pVariable,   &r.m_pFunction,    &r.m_pNumber,       &r.m_pFilter,
        &r.m_pOpenBracket, &r.m_pCloseBracket, &r.m_pStart,   &r.m_pEnd,         &r.m_pStringOpen,   &r.m_pStringBody,
        &r.m_pStringClose, &r.m_pCommentOpen, &r.m_pCommentBody, &r.m_pCommentClose, &r.m_pArea};
    static_assert(std::size(aSlots) == 17);
    for (std::size_t n = 0; n < std::size(aSlots); ++n)
        *aSlots[n] = At(n);
}

SVoltRegionSet::~SVoltRegionSet()
{
    m_regions.m_nValid = 100;
}

std::wstring GetProgramFileFolder(QM::SDK::IApplication* pApp)
{
    std::wstring sFolder = pApp ? pApp->GetProgramFolder() : Win::GetProgramFolder();
    if (sFolder.empty() || sFolder.back() != L'/')
        sFolder += L'/';
    return sFolder;
}

std::wstring VoltKeywordFile(QM::SDK::IApplication* pApp)
{
    return QM::PluginKit::DataFile(pApp, L"RaptorixData/volt_ac.xml");
}

// ---- states -------------------------------------------------------------------------------------

CVoltState::CVoltState(CVoltStatesSystem* pSystem) : CState(pSystem), m_pVolt(pSystem)
{
    // A record inside a construct does not tell what the construct needs to go on: whether
    // it is an output or a statement tag (which closer ends it), which quote ends a string,
    // the markup state it returns to. A re-parse resumes at the markup before the construct.
    m_bRestart = false;
}

const SVoltRegions& CVoltState::R() const
{
    return m_pVolt->GetRegions();
}

CState* CVoltState::OuterState()
{
    CState* pOuter = m_pVolt->GetOuterState();
    return pOuter ? pOuter : m_pParentState;
}

CRegionMaker* CVoltState::Maker() const
{
    return m_pVolt->GetRegionMaker();
}

void CVoltBaseState::BuildRules()
{
    SetParentState(this);
    AddRule((new CEnterRule(System()->m_pComment, this, Maker()))->AddRegion(R().m_pCommentOpen));
    AddRule((new CEnterOneRegionRule(System()->m_pContent, this, Maker()))->AddRegion(R().m_pStart));
    AddRule(new CPhpOutRule(new CAllTokenComparer, this, Maker()));
    AddEnterToken(Punct(L"{"));
}

CState* CVoltBaseState::GetParentState()
{
    return OuterState();
}

void CVoltBaseState::OnActivate()
{
    System()->ArmIdentifiers();
}

void CVoltContentState::BuildRules()
{
    SetParentState(System()->m_pBase);
    AddRule((new CEnterRule(System()->m_pCloseTag, this, Maker()))->AddRegion(R().m_pBase));
    AddRule((new CEnterRule(System()->m_pString, this, Maker()))->AddRegion(R().m_pBase)->AddRegion(R().m_pStringOpen));
    AddRule((new CEnterRule(System()->m_pFilter, this, Maker()))->AddRegion(R().m_pBase));
    AddRule((new CKeywordSimpleRule(AnyOf(TokenDigit), this, Maker()))->AddRegion(R().m_pBase)->AddRegion(R().m_pNumber));
    AddRule((new CKeywordSimpleRule(new CKeywordComparer(&System()->GetKeywords()), this, Maker()))
                ->AddRegion(R().m_pBase)
                ->AddRegion(R().m_pKeyWord));
    AddRule((new CEnterRule(System()->m_pIdent, this, Maker()))->AddRegion(R().m_pBase));
    AddRule((new CKeywordSimpleRule(Punct(L"}"), this, Maker()))->AddRegion(R().m_pBase)->AddRegion(R().m_pCloseBracket));
    AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()));
    AddEnterToken(Glued(L"{"));
    AddEnterToken(Glued(L"%"));
}

bool CVoltContentState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    // An output tag ends at "}}" (a blank may stand before them), a statement tag at "%}".
    System()->m_pCloseTag->SetEnterComparer(Punct(IsPunct(token, L'{') ? L"}" : L"%"));
    // The opener's rule leaves the entered state's context as it was: the construct's
    // regions carry the context the markup entered the construct with, whatever the
    // construct before it had.
    SetContext(System()->m_pBase->GetContext());
    return true;
}

void CVoltContentState::OnActivate()
{
    System()->ArmIdentifiers();
}

CState* CVoltContentState::FindNextState(const CToken& token)
{
    OnActivate();
    if (token.GetType() != TokenPunct || token.GetText().size() != 1)
        return CState::FindNextState(token);
    ISynRegion* pBracket = nullptr;
    switch (token.GetText()[0])
    {
    case L'(':
    case L'[':
    case L'{':
        pBracket = R().m_pOpenBracket;
        break;
    case L')':
    case L']':
        pBracket = R().m_pCloseBracket;
        break;
    default:
        return CState::FindNextState(token);
    }
    CRegionMaker* pMaker = Maker();
    pMaker->CloseRegions(R().m_pBase, nullptr, GetContext());
    pMaker->ExtendFirstRegion(token);
    pMaker->CloseRegions(pBracket, nullptr, GetContext());
    return this;
}

void CVoltCommentContentState::BuildRules()
{
    SetParentState(System()->m_pBase);
    auto* pClose = new CComposeRuleOut(this, Maker());
    pClose->AddRegion(R().m_pCommentBody);
    pClose->AddComparer(Punct(L"#"));
    pClose->AddComparer(Glued(L"}"));
    pClose->AddRegion(R().m_pCommentClose);
    AddRule(pClose);
    AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()));
    AddEnterToken(Glued(L"#"));
}

CState* CVoltCommentContentState::GetParentState()
{
    return OuterState();
}

void CVoltStringState::BuildRules()
{
    SetParentState(System()->m_pContent);
    AddRule((new COutRule(Punct(L"\""), this, Maker()))->AddRegion(R().m_pStringBody)->AddRegion(R().m_pStringClose));
    AddRule(new CSimpleRule(new CAllTokenComparer, this, Maker()));
    AddEnterToken(Punct(L"'"));
    AddEnterToken(Punct(L"\""));
}

bool CVoltStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    // The string ends at the quote that opened it. Most strings open with the quote the
    // one before opened with: that closing rule is kept.
    if (ClosesAtQuote(m_aRules.front(), token, R().m_pStringBody, R().m_pStringClose))
        return true;
    CStateRuleBase* pClose = (new COutRule(new CTokenComparer(token), this, Maker()))
                                 ->AddRegion(R().m_pStringBody)
                                 ->AddRegion(R().m_pStringClose);
    delete m_aRules.front();
    m_aRules.front() = pClose;
    return true;
}

void CVoltStringState::OnActivate()
{
    System()->ArmIdentifiers();
}

void CVoltFilterState::BuildRules()
{
    SetParentState(System()->m_pContent);
    AddRule((new COutRule(AnyOf(TokenIdent), this, Maker()))->AddRegion(R().m_pBase)->AddRegion(R().m_pFilter));
    AddRule((new COutRule(AnyOf(TokenWord), this, Maker()))->AddRegion(R().m_pBase)->AddRegion(R().m_pFilter));
    AddRule(new CPhpOutRule(new CAllTokenComparer, this, Maker()));
    AddEnterToken(Glued(L"|"));
}

void CVoltFilterState::OnActivate()
{
    System()->ArmIdentifiers();
}

void CVoltIdentState::BuildRules()
{
    SetParentState(System()->m_pContent);
    AddRule((new CPhpOutRule(Punct(L"("), this, Maker()))->AddRegion(R().m_pFunction));
    AddRule((new CPhpOutRule(new CAllTokenComparer, this, Maker()))->AddRegion(R().m_pVariable));
    AddEnterToken(AnyOf(TokenIdent));
    AddEnterToken(AnyOf(TokenWord));
}

void CVoltIdentState::FlushRegion()
{
    // At the end of the text no "(" follows: the name is a variable.
    m_aRules[1]->Flush();
}

void CVoltIdentState::OnActivate()
{
    System()->ArmIdentifiers();
}

void CVoltCloseTagState::BuildRules()
{
    SetParentState(System()->m_pBase);
    AddRule((new COneRegionOutRule(Glued(L"}"), this, Maker()))->AddRegion(R().m_pEnd));
    AddRule((new CPhpOutToStateRuleWithEnter(new CAllTokenComparer, System()->m_pContent, this, Maker()))
                ->AddRegion(R().m_pBase));
    AddEnterToken(Glued(L"%"));
}

CState* CVoltCloseTagState::GetParentState()
{
    return OuterState();
}

bool CVoltCloseTagState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.size() < 2)
        throw QM::Base::CCriticalError(std::string("m_aRules.size() > 1"), __LINE__, __FILE__);
    // A "}" that does not close an output tag is a closing bracket; a lone "%" is tag text.
    ISynRegion* pRegion = IsPunct(token, L'}') ? R().m_pCloseBracket : R().m_pBase;
    if (m_aRules[1]->GetRegion(0) == pRegion)
        return true;
    CStateRuleBase* pBack =
        (new CPhpOutToStateRuleWithEnter(new CAllTokenComparer, System()->m_pContent, this, Maker()))->AddRegion(pRegion);
    delete m_aRules[1];
    m_aRules[1] = pBack;
    return true;
}

void CVoltCloseTagState::SetEnterComparer(CTokenComparer* pComparer)
{
    // The same closer as before keeps its comparer: most tags are of the kind before them.
    if (m_aEnterTokens.size() == 1 && typeid(*m_aEnterTokens.front()) == typeid(*pComparer) &&
        m_aEnterTokens.front()->IsEqual(*pComparer))
    {
        delete pComparer;
        return;
    }
    ClearEnterTokens();
    AddEnterToken(pComparer);
}

// ---- system -------------------------------------------------------------------------------------

CVoltStatesSystem::CVoltStatesSystem(const SVoltRegionSet& regions, const QM::PluginKit::CTemplateKeywords* pKeywords)
    : CGuestStatesSystem(L"Volt"), m_regions(regions.m_regions),
      m_pKeywords(pKeywords ? &pKeywords->GetTable() : &NoKeywords())
{
    m_pBase = AddState(new CVoltBaseState(this));
    m_pContent = AddState(new CVoltContentState(this));
    m_pComment = AddState(new CVoltCommentContentState(this));
    m_pString = AddState(new CVoltStringState(this));
    m_pFilter = AddState(new CVoltFilterState(this));
    m_pIdent = AddState(new CVoltIdentState(this));
    m_pCloseTag = AddState(new CVoltCloseTagState(this));
    SetStartState(m_pBase);
}

CVoltStatesSystem::~CVoltStatesSystem()
{
    m_nValid = 100;
}
