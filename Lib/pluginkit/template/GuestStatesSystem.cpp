#include "Lib/pluginkit/template/GuestStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"

namespace QM::PluginKit
{

using namespace QM::SyntaxParser;

CGuestStatesSystem::CGuestStatesSystem(std::wstring sLanguage) : m_sLanguage(std::move(sLanguage)) {}

CGuestStatesSystem::~CGuestStatesSystem()
{
    for (CState* pState : m_aStates)
        if (pState && pState->m_nValid == 10)
            delete pState;
    m_aStates.clear();
    m_pStartState = nullptr;
}

CState* CGuestStatesSystem::GetStartState()
{
    if (!m_pStartState || m_pStartState->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return m_pStartState;
}

void CGuestStatesSystem::SetActiveObject(CTokenizer* pTokenizer)
{
    m_pTokenizer = pTokenizer;
}

void CGuestStatesSystem::SetRegionMaker(CRegionMaker* pRegionMaker)
{
    if (!pRegionMaker || pRegionMaker->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pRegionMaker = pRegionMaker;
    // The rules hold the maker they were made with: a system serves one parser.
    if (m_bRulesBuilt)
        return;
    m_bRulesBuilt = true;
    for (CState* pState : m_aStates)
        pState->BuildRules();
}

CState* CGuestStatesSystem::GetEntryState(CState* pHostStart)
{
    m_pHostStart = pHostStart;
    m_pHostSystem = pHostStart ? pHostStart->GetStatesSystem() : nullptr;
    if (m_pStartState)
        m_pStartState->SetReturnState(nullptr);
    return GetStartState();
}

CState* CGuestStatesSystem::GetOuterState() const
{
    // The host's entry rules record the state they came from (or the one their construct
    // goes back to) as the entered state's return state.
    if (m_pStartState && m_pStartState->GetReturnState())
        return m_pStartState->GetReturnState();
    return m_pHostStart;
}

void CGuestStatesSystem::ArmIdentifiers()
{
    if (!m_pTokenizer)
        return;
    CBaseTokens* pClasses = m_pTokenizer->GetSyntaxSystem();
    if (auto* pSystem = dynamic_cast<CBaseSyntaxSystem*>(pClasses))
        pSystem->ArmIdentKind(TokenIdent);
    else if (pClasses)
        pClasses->SetIdentTokenKind(TokenIdent);
}

void CGuestStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    if (m_pRegionMaker)
        m_pRegionMaker->Reset(pRegion);
    if (pRegion && pRegion->m_pRegion && pRegion->m_pRegion->GetLanguage() == m_sLanguage)
    {
        CState* pOuter = m_pHostSystem ? m_pHostSystem->GetStateForRegion(pRegion->m_nContext) : nullptr;
        if (m_pStartState)
            m_pStartState->SetReturnState(pOuter ? pOuter : m_pHostStart);
        if (pState)
        {
            pState->SetContext(pRegion->m_nContext);
            // The host armed its own token classes for the record; the state reads on with ours.
            if (pState->GetStatesSystem() == this)
                pState->OnActivate();
        }
    }
    for (CState* p : m_aStates)
        p->ResetRules();
}

} // namespace QM::PluginKit
