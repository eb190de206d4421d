#include "Synx/Components/AutoFill/SemanticAFManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IApplication.h"

#include <algorithm>

namespace QM::SyntaxParser
{

CSemanticAFManager::CSemanticAFManager(QM::SDK::IApplication* pApplication)
{
    if (!pApplication)
        return;
    try
    {
        if (auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pApplication->GetComponent(L"IEditor")))
            m_pSettings = pEditor->GetSettings();
    }
    catch (const QM::Base::CCriticalError&)
    {
        // A program without its editor component types nothing into parser documents.
    }
}

CSemanticAFManager::~CSemanticAFManager()
{
    m_aHandlers.clear();
    m_nValid = QM::Base::kValidDestroyed;
}

void CSemanticAFManager::AddHandler(std::shared_ptr<ISemanticAFHandler> pHandler)
{
    m_aHandlers.push_back(std::move(pHandler));
}

void CSemanticAFManager::RemoveHandler(std::shared_ptr<ISemanticAFHandler> pHandler)
{
    std::erase(m_aHandlers, pHandler);
}

bool CSemanticAFManager::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret)
{
    if (!QM::Base::IsAlive(m_pSettings) || !m_pSettings->GetAutoFill())
        return false;
    // A copy: a handler may change the list while it acts.
    const auto aHandlers = m_aHandlers;
    for (const auto& pHandler : aHandlers)
        if (pHandler && pHandler->OnChar(ch, caret))
            return true;
    return false;
}

} // namespace QM::SyntaxParser
