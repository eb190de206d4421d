#include "Plugins/Strata/Yaml/YamlStates.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Plugins/Strata/Yaml/YamlRegions.h"

namespace Strata
{

using namespace QM::SyntaxParser;

namespace
{

CTokenComparer* Any()
{
    return new CAllTokenComparer;
}

CTokenComparer* Punct(const wchar_t* sz)
{
    return new CTokenComparer(TokenPunct, sz);
}

CTokenComparer* LineBreak()
{
    return new CTokenComparer(TokenLineBreak, L"");
}

// The one punctuation character of the token, or 0.
wchar_t PunctOf(const CToken& token)
{
    if (token.GetType() != TokenPunct)
        return 0;
    const std::wstring_view sText = token.GetText();
    return sText.size() == 1 ? sText[0] : 0;
}

std::uint8_t Crc8(const char* sz)
{
    std::uint8_t nCrc = 0xFF;
    for (; *sz; ++sz)
    {
        nCrc ^= std::uint8_t(*sz);
        for (int i = 0; i < 8; ++i)
            nCrc = (nCrc & 0x80) ? std::uint8_t((nCrc << 1) ^ 0x31) : std::uint8_t(nCrc << 1);
    }
    return nCrc;
}

} // namespace

// ---- what the states share ----------------------------------------------------------------------

CYamlState::CYamlState(CYamlStatesSystem* pSystem) : CState(pSystem), m_pSys(pSystem) {}

void CYamlState::OnActivate()
{
    m_pSys->ArmIdent();
}

CState* CYamlState::FindNextState(const CToken& token)
{
    OnActivate();
    if (const wchar_t ch = PunctOf(token))
        if (ch == L'{' || ch == L'}' || ch == L'[' || ch == L']')
            if (CState* pNext = OnBracket(ch, token))
            {
                pNext->OnActivate();
                return pNext;
            }
    return CState::FindNextState(token);
}

CState* CYamlState::BlankIntoValue(const CToken& token, CState* pValue)
{
    OnActivate();
    pValue->SetReturnState(this);
    pValue->SetContext(GetContext());
    return pValue->FindNextState(token);
}

void CYamlState::CloseBefore(const CToken& token, int nBefore, int nToken)
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    pMaker->CloseRegions(m_pSys->Region(nBefore), nullptr, GetContext());
    pMaker->ExtendFirstRegion(token);
    pMaker->CloseRegions(m_pSys->Region(nToken), nullptr, GetContext());
}

CState* CYamlState::OpenMapping(const CToken& token, int nBefore)
{
    CloseBefore(token, nBefore, YamlOpenBrace);
    ++m_pSys->m_nBraceDepth;
    return m_pSys->m_pFlowMapping;
}

CState* CYamlState::OpenSequence(const CToken& token, int nBefore, int nReturnCode)
{
    CloseBefore(token, nBefore, YamlOpenBracket);
    ++m_pSys->m_nBracketDepth;
    m_pSys->m_pFlowSequence->SetContext(m_pSys->m_aReturnCodes[nReturnCode]);
    return m_pSys->m_pFlowSequence;
}

CState* CYamlState::CloseMapping(const CToken& token, CState* pInside)
{
    CloseBefore(token, YamlBase, YamlCloseBracket);
    return --m_pSys->m_nBraceDepth == 0 ? m_pSys->m_pBase : pInside;
}

// ---- block states -------------------------------------------------------------------------------

void CYamlBaseState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    AddEnterToken(Any());
    AddRule((new CEnterRule(m_pSys->m_pListItem, this, pMaker))
                ->AddRegion(m_pSys->Region(YamlBase))
                ->AddRegion(m_pSys->Region(YamlItemDash)));
    AddRule((new CEnterRule(m_pSys->m_pComment, this, pMaker))->AddRegion(m_pSys->Region(YamlBase)));
    AddRule((new CEnterOneRegionRule(m_pSys->m_pMapKey, this, pMaker))->AddRegion(m_pSys->Region(YamlMapKey)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
}

CState* CYamlBaseState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
        return OpenMapping(token, YamlBase);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 0);
    return nullptr;
}

void CYamlLisItemState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"-"));
    AddRule((new CEnterRule(m_pSys->m_pComment, this, pMaker))->AddRegion(m_pSys->Region(YamlSequence)));
    AddRule((new COutRule(LineBreak(), this, pMaker))
                ->AddRegion(m_pSys->Region(YamlSequence))
                ->AddRegion(m_pSys->Region(YamlBase)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
}

CState* CYamlLisItemState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
        return OpenMapping(token, YamlSequence);
    if (ch == L'[')
        return OpenSequence(token, YamlSequence, 0);
    return nullptr;
}

void CYamlMapKeyState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L":"));
    AddRule((new COneRegionOutRule(LineBreak(), this, pMaker))->AddRegion(m_pSys->Region(YamlBase)));
    AddRule((new CEnterRule(m_pSys->m_pComment, this, pMaker))->AddRegion(m_pSys->Region(YamlBase)));
    AddRule(new CEnterRule(m_pSys->m_pMapValue, this, pMaker));
}

CState* CYamlMapKeyState::FindNextState(const CToken& token)
{
    if (token.HasSpaceBefore())
        return BlankIntoValue(token, m_pSys->m_pMapValue);
    return CYamlState::FindNextState(token);
}

CState* CYamlMapKeyState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
        return OpenMapping(token, YamlBase);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 0);
    return nullptr;
}

void CYamlMapValueState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Any());
    AddRule((new COneRegionOutRule(LineBreak(), this, pMaker))->AddRegion(m_pSys->Region(YamlBase)));
    AddRule((new CEnterRule(m_pSys->m_pComment, this, pMaker))->AddRegion(m_pSys->Region(YamlBase)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
}

CState* CYamlMapValueState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
        return OpenMapping(token, YamlBase);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 1);
    return nullptr;
}

// ---- flow states --------------------------------------------------------------------------------

void CYamlBaseInBracketState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    AddEnterToken(Any());
    AddRule((new CEnterOneRegionRule(m_pSys->m_pFlowMapKey, this, pMaker))->AddRegion(m_pSys->Region(YamlMapKey)));
    AddRule((new CSimpleRule(Punct(L"{"), this, pMaker))
                ->AddRegion(m_pSys->Region(YamlBase))
                ->AddRegion(m_pSys->Region(YamlOpenBrace)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

CState* CYamlBaseInBracketState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
    {
        ++m_pSys->m_nBraceDepth;
        return nullptr;
    }
    if (ch == L'}')
        return CloseMapping(token, this);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 2);
    return nullptr;
}

void CYamlMapKeyInBracketState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pFlowMapping);
    AddEnterToken(Punct(L":"));
    AddRule((new COneRegionOutRule(Punct(L"{"), this, pMaker))->AddRegion(m_pSys->Region(YamlOpenBrace)));
    AddRule(new CEnterRule(m_pSys->m_pFlowMapValue, this, pMaker));
    m_bRestart = false;
}

CState* CYamlMapKeyInBracketState::FindNextState(const CToken& token)
{
    if (token.HasSpaceBefore())
        return BlankIntoValue(token, m_pSys->m_pFlowMapValue);
    return CYamlState::FindNextState(token);
}

CState* CYamlMapKeyInBracketState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'{')
    {
        ++m_pSys->m_nBraceDepth;
        return nullptr;
    }
    if (ch == L'}')
        return CloseMapping(token, m_pSys->m_pFlowMapping);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 3);
    return nullptr;
}

void CYamlMapValueInBracketState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pFlowMapping);
    AddEnterToken(Any());
    AddRule((new COutRule(Punct(L","), this, pMaker))
                ->AddRegion(m_pSys->Region(YamlBase))
                ->AddRegion(m_pSys->Region(YamlSeparator)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

CState* CYamlMapValueInBracketState::OnBracket(wchar_t ch, const CToken& token)
{
    // A "{" in a value is value text: it does not count.
    if (ch == L'}')
        return CloseMapping(token, this);
    if (ch == L'[')
        return OpenSequence(token, YamlBase, 3);
    return nullptr;
}

void CYamlListInBracketState::BuildRules()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"["));
    AddRule((new CKeywordSimpleRule(Punct(L","), this, pMaker))
                ->AddRegion(m_pSys->Region(YamlSequence))
                ->AddRegion(m_pSys->Region(YamlSeparator)));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

CState* CYamlListInBracketState::OnBracket(wchar_t ch, const CToken& token)
{
    if (ch == L'[')
    {
        CloseBefore(token, YamlSequence, YamlCloseBracket);
        ++m_pSys->m_nBracketDepth;
        return this;
    }
    if (ch == L']')
    {
        CloseBefore(token, YamlSequence, YamlCloseBracket);
        return --m_pSys->m_nBracketDepth == 0 ? m_pSys->StateForCode(GetContext()) : this;
    }
    return nullptr;
}

// ---- comment ------------------------------------------------------------------------------------

void CYamlCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"#"));
    AddRule(new CSimpleRule(Any(), this, m_pSys->GetRegionMaker()));
    m_bRestart = false;
}

CState* CYamlCommentState::FindNextState(const CToken& token)
{
    OnActivate();
    if (token.GetType() != TokenLineBreak)
        return CState::FindNextState(token);
    CloseBefore(token, YamlComment, YamlBase);
    CState* pNext = m_pSys->StateForCode(GetContext());
    pNext->OnActivate();
    return pNext;
}

void CYamlCommentState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(m_pSys->Region(YamlComment), nullptr, GetContext());
}

// ---- the system ---------------------------------------------------------------------------------

std::uint32_t CYamlStatesSystem::ReturnCode(int n)
{
    static const std::uint32_t nHigh = std::uint32_t(Crc8("YAML")) << 8;
    return nHigh + std::uint32_t(n);
}

CYamlStatesSystem::CYamlStatesSystem(CYamlRegionSet* pRegions, QM::SDK::IApplication*) : m_pRegions(pRegions)
{
    if (!pRegions || pRegions->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    for (int n = 0; n < 4; ++n)
        m_aReturnCodes[n] = ReturnCode(n);
    m_pBase = AddState(new CYamlBaseState(this));
    m_pListItem = AddState(new CYamlLisItemState(this));
    m_pMapValue = AddState(new CYamlMapValueState(this));
    m_pMapKey = AddState(new CYamlMapKeyState(this));
    m_pFlowMapping = AddState(new CYamlBaseInBracketState(this));
    m_pFlowMapKey = AddState(new CYamlMapKeyInBracketState(this));
    m_pFlowMapValue = AddState(new CYamlMapValueInBracketState(this));
    m_pFlowSequence = AddState(new CYamlListInBracketState(this));
    m_pComment = AddState(new CYamlCommentState(this));
}

void CYamlStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    CPluginStatesSystem::OnRegionChange(pState, pRegion);
    m_nBraceDepth = 0;
    m_nBracketDepth = 0;
}

CState* CYamlStatesSystem::StateForCode(std::uint32_t nCode) const
{
    if (nCode == m_aReturnCodes[1])
        return m_pMapValue;
    if (nCode == m_aReturnCodes[2])
        return m_pFlowMapping;
    if (nCode == m_aReturnCodes[3])
        return m_pFlowMapValue;
    return m_pBase;
}

ISynRegion* CYamlStatesSystem::Region(int n) const
{
    return m_pRegions->Region(n);
}

} // namespace Strata
