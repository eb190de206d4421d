#include "Plugins/Drupal/Components/DrupalMenuPathCmds.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalMenuPathDlg.h"
#include "Win/Gui/MessageBox.h"

namespace Drupal
{

namespace
{

Win::CWnd* FrameWindow(QM::SDK::IApplication* pApp)
{
    QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    return pFrame ? pFrame->GetFrameWnd() : nullptr;
}

// The second text of the row the user chose among the pairs; empty after Cancel.
std::wstring Pick(QM::SDK::IApplication* pApp, std::vector<std::pair<std::wstring, std::wstring>> aPairs,
                  const wchar_t* szFirst, const wchar_t* szSecond)
{
    CDrupalMenuPathDlg dialog(std::move(aPairs), szFirst, szSecond, FrameWindow(pApp));
    if (dialog.DoModal() != Win::IDOK)
        return {};
    return dialog.GetResult();
}

} // namespace

QM::SDK::IDocument* OpenAndSelect(QM::SDK::IApplication* pApp, const std::wstring& sFile, int x1, int y1, int x2, int y2)
{
    QM::SDK::IDocManager* pManager = pApp ? pApp->GetDocManager() : nullptr;
    QM::SDK::IDocument* pOpened = pManager ? pManager->OpenDocument(sFile, nullptr, true) : nullptr;
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pOpened);
    if (!pDocument)
        return pOpened;
    QM::SDK::IStandartView* pStdView = pDocument->GetActiveView();
    QM::Editor::IViewEdit* pView = pStdView ? pStdView->GetViewEdit() : nullptr;
    if (!pView)
        return pOpened;
    try
    {
        QM::Editor::CTextIterator from = pView->GetDocBuffer()->Begin();
        from.SetPos(x1, y1);
        QM::Editor::CTextIterator to = pView->GetDocBuffer()->Begin();
        to.SetPos(x2, y2);
        QM::Editor::CViewTextIterator viewFrom = pView->GetViewBuffer()->Begin();
        viewFrom.SetDocPos(from);
        QM::Editor::CViewTextIterator viewTo = pView->GetViewBuffer()->Begin();
        viewTo.SetDocPos(to);
        pView->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(viewFrom, viewTo, false), true);
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(viewTo, 0);
    }
    catch (const QM::Base::CException&)
    {
        // Lines the file no longer has: the file is open, nothing is selected.
    }
    return pOpened;
}

void CFunctionToMenuPathCmd::Execute(int)
{
    if (!m_pStore)
        return;
    std::vector<std::pair<std::wstring, std::wstring>> aPairs;
    for (auto& [sPath, sFunction] : m_pStore->GetPathFunctions())
        aPairs.emplace_back(std::move(sFunction), std::move(sPath));
    const std::wstring sPath = Pick(m_pApp, std::move(aPairs), L"Function", L"Path");
    if (sPath.empty())
        return;
    SMenuPathRecord record;
    try
    {
        record = m_pStore->Find(sPath);
    }
    catch (const CDrupalExeption&)
    {
        // The project's parse replaced the index while the list was open.
        Win::MessageBox(FrameWindow(m_pApp), L"The menu path is no longer in the index.", {}, Win::MB_OK);
        return;
    }
    OpenAndSelect(m_pApp, record.sFile, record.x1, record.y1, record.x2, record.y2);
}

void CMenuPathToFunctionCmd::Execute(int)
{
    if (!m_pStore)
        return;
    const std::wstring sFunction = Pick(m_pApp, m_pStore->GetPathFunctions(), L"Path", L"Function");
    if (sFunction.empty())
        return;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = ParserOf(m_pApp);
    QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
    pParser->GoToSymbol(sFunction, pRegions ? pRegions->m_pPhp->m_pFunction->m_pName : nullptr);
}

} // namespace Drupal
