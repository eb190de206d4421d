#include "Lib/SynxBase/PluginStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"

namespace QM::SyntaxParser
{

CPluginStatesSystem::~CPluginStatesSystem()
{
    for (CState* pState : m_aStates)
        delete pState;
    m_aStates.clear();
}

void CPluginStatesSystem::SetActiveObject(CTokenizer* pTokenizer)
{
    m_pTokenizer = pTokenizer;
    m_pClasses = pTokenizer ? dynamic_cast<CBaseSyntaxSystem*>(pTokenizer->GetSyntaxSystem()) : nullptr;
}

void CPluginStatesSystem::SetRegionMaker(CRegionMaker* pRegionMaker)
{
    if (!pRegionMaker || pRegionMaker->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    const bool bBuilt = m_pRegionMaker != nullptr;
    m_pRegionMaker = pRegionMaker;
    if (bBuilt)
        return;
    for (CState* pState : m_aStates)
        pState->BuildRules();
}

void CPluginStatesSystem::OnRegionChange(CState*, const SStateRegion* pRegion)
{
    if (m_pRegionMaker)
        m_pRegionMaker->Reset(pRegion);
    // From the top too: the first word of the text is one identifier as every later one is.
    ArmIdent();
    for (CState* pState : m_aStates)
        pState->ResetRules();
}

void CPluginStatesSystem::ArmIdent()
{
    if (m_pClasses)
        m_pClasses->ArmIdentKind(TokenIdent);
    else if (CBaseTokens* pClasses = m_pTokenizer ? m_pTokenizer->GetSyntaxSystem() : nullptr)
        pClasses->SetIdentTokenKind(TokenIdent);
}

} // namespace QM::SyntaxParser
