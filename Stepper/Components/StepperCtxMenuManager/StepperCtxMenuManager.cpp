#include "Stepper/Components/StepperCtxMenuManager/StepperCtxMenuManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"

#include <exception>
#include <memory>

namespace QM::Stepper
{

void CStepperCtxMenuManager::Init(QM::SDK::IApplication* pApp, QM::SDK::IContextMenuManager* pManager)
{
    m_pApp = pApp;
    if (!pManager)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pContextMenu = pManager->CreateContextMenu(0);
}

void CStepperCtxMenuManager::AddCommand(QM::SDK::ICommand* pCmd, int nPosition)
{
    if (m_pContextMenu)
        m_pContextMenu->GetItem({})->AddCommand(pCmd, nPosition, 0);
    else if (pCmd)
        pCmd->Release();
}

bool CStepperCtxMenuManager::HasPhpParser(QM::SDK::IApplication* pApp)
{
    if (!QM::SDK::MayHaveActiveView(pApp))
        return false;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ISynxDocumentManager* pDocs = pParser ? pParser->GetSynxDocManager() : nullptr;
    QM::SDK::IStandartDocument* pDocument = pApp->GetDocManager()->GetActiveStandartDocument();
    if (!pDocs || !pDocument)
        return false;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = pDocs->GetDocument(pDocument);
    if (!pSynx)
        return false;
    for (const auto& pSemantic : pSynx->GetSemanticParsers())
        if (pSemantic && pSemantic->GetLanguage() == L"PHP")
            return true;
    return false;
}

void CStepperCtxMenuManager::Show(Win::POINT ptScreen)
{
    try
    {
        if (!HasPhpParser(m_pApp))
            return;
        QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
        m_point = pEdit->GetWnd()->ScreenToClient(ptScreen);
        const Win::RECT rcText = pEdit->GetViewScreen()->GetTextAreaRect();
        const bool bInText = m_point.x >= rcText.left && m_point.x < rcText.right && m_point.y >= rcText.top &&
                             m_point.y < rcText.bottom;
        if (!bInText && m_pContextMenu)
            m_pContextMenu->Show(ptScreen.x, ptScreen.y, -1, static_cast<Win::COLORREF>(-1));
    }
    catch (const std::exception&)
    {
        // No active edit view or no parser: no debugger menu.
    }
}

int CStepperCtxMenuManager::GetLineAtPoint()
{
    QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
    const Win::POINT ptText = pEdit->GetTextProcessor()->GetVisible()->ClientToText(m_point.x, m_point.y);
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    at.SetPosByPoint(ptText.x, ptText.y, false, true);
    return at.GetDocPos().GetPos().y;
}

} // namespace QM::Stepper
