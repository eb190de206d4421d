#include "Lib/navigator/SymbolSelector.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/Wnd.h"

#include <exception>

namespace QM::SyntaxParser
{

namespace
{

using QM::Editor::CTextIterator;

bool AtTextEnd(const CTextIterator& it)
{
    return it.GetPos().y >= it.GetLinesCount() - 1 && it.GetPos().x >= it.GetCurLineLength();
}

bool AtLineEnd(const CTextIterator& it)
{
    return it.GetPos().x >= it.GetCurLineLength();
}

// Blanks and tabs, and line ends too when bLines is set.
void SkipBlanks(CTextIterator& it, bool bLines)
{
    while (!AtTextEnd(it))
    {
        if (AtLineEnd(it))
        {
            if (!bLines)
                return;
        }
        else if ((*it).ch != L' ' && (*it).ch != L'\t')
            return;
        ++it;
    }
}

const CDefRegions* DefaultRegions(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    const auto aFound = pApp->GetComponents(L"IParserComponent");
    if (aFound.empty())
        return nullptr;
    const auto pParser = std::dynamic_pointer_cast<IParserComponent>(aFound.front());
    return pParser ? pParser->GetDefRegions() : nullptr;
}

} // namespace

void SelectSymbol(QM::SDK::IApplication* pApp, const SSymbolRef& ref) noexcept
{
    CSymbolSelector(pApp).SelectSymbol(ref);
}

void CSymbolSelector::SelectSymbol(const SSymbolRef& ref) const noexcept
{
    try
    {
        QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (!pManager)
            return;
        auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pManager->OpenDocument(ref.file, nullptr, true));
        if (!pDocument)
            return;
        pDocument->Activate();
        QM::SDK::IStandartView* pStdView = pDocument->GetActiveView();
        if (!pStdView)
            throw QM::Base::CCriticalError(std::string("pStdView"), 28,
                                           "Components/ParserComponent/ResolveAmbiguityDlg/Selector");
        QM::Editor::IViewEdit* pView = pStdView->GetViewEdit();
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        CTextIterator start = pBuffer->Begin();
        start.SetPos(ref.aPosition[0], ref.aPosition[1]);
        CTextIterator end = pBuffer->Begin();
        end.SetPos(ref.aPosition[2], ref.aPosition[3]);
        SelectName(ref, start, end, pView);

        QM::Editor::CViewTextIterator viewStart = pView->GetViewBuffer()->Begin();
        viewStart.SetDocPos(start);
        QM::Editor::CViewTextIterator viewEnd = pView->GetViewBuffer()->Begin();
        viewEnd.SetDocPos(end);
        pView->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(viewStart, viewEnd, false), true);
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(viewEnd, 0);
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(viewStart, 0);
        if (Win::CWnd* pWnd = pView->GetWnd() ? pView->GetWnd()->GetCWnd() : nullptr)
            pWnd->SetFocus();
    }
    catch (...)
    {
        // Navigation that cannot be done is simply not done.
    }
}

void CSymbolSelector::SelectName(const SSymbolRef& ref, CTextIterator& start, CTextIterator& end,
                                 QM::Editor::IViewEdit* pView) const
{
    SkipBlanks(start, false);
    try
    {
        const CDefRegions* pRegions = DefaultRegions(m_pApp);
        const ISynRegion* pKind = ref.pKind;
        if (pRegions && pKind)
        {
            if (pKind == pRegions->m_pPhp->m_pFunction->m_pName)
                start = start + 8; // "function"
            else if (pKind == pRegions->m_pPhp->m_pClass->m_pName)
                start = start + 5; // "class"
            else if (pKind == pRegions->m_pPhp->m_pInterface->m_pName)
                start = start + 9; // "interface"
            else if (pKind == pRegions->m_pJs->m_pFunction->m_pName || pKind == pRegions->m_pJs->m_pFunction->m_pName2)
            {
                CTextIterator lineEnd = start;
                lineEnd.SetPos(lineEnd.GetCurLineLength(), lineEnd.GetPos().y);
                const std::wstring sLine = pView->GetDocBuffer()->GetText(start, lineEnd, L"\n");
                const std::size_t nAt = sLine.find(ref.name);
                if (nAt != std::wstring::npos)
                    start = start + static_cast<int>(nAt);
            }
        }
        SkipBlanks(start, true);
        const int nDistance = end.Distance(start);
        const int nExtra = nDistance - static_cast<int>(ref.name.size());
        if (nExtra > 1)
            end = end - nExtra;
    }
    catch (const std::exception&)
    {
        // The places reached so far are used.
    }
}

} // namespace QM::SyntaxParser
