#include "Quillmere/View/CodeColapsing/CodeCollapsingCmd.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"

#include <set>

using QM::SDK::CccBlock;

namespace
{

void ScrollCaretIntoView(QM::Editor::IViewEdit* pView)
{
    if (pView)
        pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

} // namespace

CCodeCollapsingCmd::CCodeCollapsingCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp)
    : QM::SDK::CEmptyCmd(sCaption), m_pApp(pApp)
{
}

void CCodeCollapsingCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    bool bOn = false;
    try
    {
        auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(m_pApp->GetComponent(L"IEditor"));
        bOn = pEditor && pEditor->GetSettings() && pEditor->GetSettings()->GetCodeFolding();
    }
    catch (const QM::Base::CException&)
    {
    }
    pCmdUI->Enable(bOn ? 1 : 0);
}

CCodeColapsingManager* CCodeCollapsingCmd::ActiveManager()
{
    auto* pView = m_pApp ? dynamic_cast<QM::SDK::IStandartView*>(m_pApp->GetActiveView()) : nullptr;
    return pView ? dynamic_cast<CCodeColapsingManager*>(pView->GetCodeColapsingManager()) : nullptr;
}

void CCodeCollapsingCmd::SetBlockAtCaret(bool bCollapse)
{
    try
    {
        CCodeColapsingManager* pManager = ActiveManager();
        if (!pManager || !pManager->GetViewEdit() || pManager->GetBlocks().empty())
            return;
        QM::Editor::IViewEdit* pView = pManager->GetViewEdit();
        const QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        const QM::Base::CTextPoint caret = sel.GetDocRange().begin.GetPos();
        const int i = pManager->FindInnermostBlock(caret.x, caret.y);
        if (i < 0 || (pManager->GetBlocks()[i].nCollapsed != 0) == bCollapse)
            return;
        pManager->SetBlockCollapsed(i, bCollapse);
        ScrollCaretIntoView(m_pApp->GetActiveViewEdit());
    }
    catch (const QM::Base::CWorkError&)
    {
    }
}

void CCollapseBlockCmd::Execute(int)
{
    SetBlockAtCaret(true);
}

void CExpandBlockCmd::Execute(int)
{
    SetBlockAtCaret(false);
}

void CCollapseAllBlocksCmd::Execute(int)
{
    try
    {
        CCodeColapsingManager* pManager = ActiveManager();
        if (!pManager)
            return;
        std::vector<CccBlock>& aBlocks = pManager->GetBlocks();
        std::set<int> endLines;
        for (const CccBlock& b : aBlocks)
            endLines.insert(b.nEndY);
        // Outer blocks first: their inner blocks are hidden then and stay open. A block that
        // opens on the line where another closes (an else branch) stays open too.
        for (bool bChanged = true; bChanged;)
        {
            bChanged = false;
            for (size_t i = 0; i < aBlocks.size(); ++i)
            {
                const CccBlock& b = aBlocks[i];
                if (b.nCollapsed || b.nStartY == b.nEndY || !pManager->IsPositionVisible(b.nStartX, b.nStartY) ||
                    endLines.count(b.nStartY))
                    continue;
                pManager->SetBlockCollapsed(i, true);
                bChanged = true;
            }
        }
        if (QM::Editor::IViewEdit* pView = pManager->GetViewEdit())
        {
            if (QM::Editor::IWnd* pWnd = pView->GetWnd())
            {
                if (QM::Editor::IScrollBar* pBar = pWnd->GetVertScrollBar())
                    pBar->Update();
                if (QM::Editor::IScrollBar* pBar = pWnd->GetHorzScrollBar())
                    pBar->Update();
            }
            ScrollCaretIntoView(pView);
        }
    }
    catch (const QM::Base::CWorkError&)
    {
    }
}

void CExpandAllBlocksCmd::Execute(int)
{
    try
    {
        if (CCodeColapsingManager* pManager = ActiveManager())
            pManager->ExpandAll();
    }
    catch (const QM::Base::CWorkError&)
    {
    }
}
