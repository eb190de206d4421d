#include "Synx/Components/SynxDocument/FunctionHelpManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"

#include <algorithm>

namespace QM::SyntaxParser
{

void CFunctionDataHandlersManager::AddHandler(std::shared_ptr<IFunctionToolTipHandler> pHandler)
{
    if (!pHandler)
        return;
    m_aHandlers.push_back(std::move(pHandler));
    std::stable_sort(m_aHandlers.begin(), m_aHandlers.end(),
                     [](const auto& a, const auto& b) { return a->GetPriority() > b->GetPriority(); });
}

void CFunctionDataHandlersManager::RemoveHandler(const std::shared_ptr<IFunctionToolTipHandler>& pHandler)
{
    std::erase(m_aHandlers, pHandler);
}

SFunctionHelp CFunctionDataHandlersManager::GetFunctionHelp(int x, int y, const std::wstring&, bool bStrict)
{
    QM::Editor::CTextIterator textStart = m_pApp->GetActiveViewEdit()->GetDocBuffer()->Begin();
    for (const auto& pHandler : std::vector(m_aHandlers))
        if (pHandler->IsInCall(x, y, bStrict))
            return SFunctionHelp{pHandler->GetToolTip(), pHandler->GetCallStart()};
    return SFunctionHelp{std::wstring(), textStart};
}

std::wstring CFunctionDataHandlersManager::GetFunctionName(int x, int y)
{
    try
    {
        // Only a document with an active edit view has a function under a position.
        m_pApp->GetActiveViewEdit();
        for (const auto& pHandler : std::vector(m_aHandlers))
        {
            std::wstring sName = pHandler->GetOwnerClass(x, y);
            if (!sName.empty())
                return sName;
        }
    }
    catch (...)
    {
    }
    return {};
}

} // namespace QM::SyntaxParser
