#include "Editor/Components/Editor/Commands/GoToCmd.h"

#include "Editor/Components/Editor/Commands/ConvertCmd.h"

#include "Editor/Components/Editor/Commands/CaretPlacement.h"
#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"
#include "Editor/Components/View/ParserAccess.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Win/Gui/CmdUI.h"

#include <algorithm>

namespace QM::Editor
{
namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::CSemanticTree;
using QM::SyntaxParser::ISynRegion;

constexpr const char* kEditCmdSource = "Components\\Editor\\Commands\\EditCmd";

bool IsElement(const QM::SyntaxParser::SSemanticTreeNode& node)
{
    return node.m_Data == QM::SyntaxParser::XML_ELEMENT ||
           node.m_Data == QM::SyntaxParser::XML_CLOSED_ELEMENT ||
           node.m_Data == QM::SyntaxParser::XML_VOID_ELEMENT;
}

// The best start so far: for next the smallest, for previous the greatest.
void Consider(std::optional<CTextPoint>& best, const CTextPoint& start, bool bNext)
{
    if (!best || (bNext ? start < *best : *best < start))
        best = start;
}

std::optional<CTextPoint> FindOutlineItem(const CSemanticTree& tree,
                                          const std::vector<const ISynRegion*>& aRegions,
                                          const CTextPoint& reference, bool bNext)
{
    std::optional<CTextPoint> best;
    for (CSemanticTree::iterator n = tree.begin(); n; n = CSemanticTree::next(n))
    {
        if (std::find(aRegions.begin(), aRegions.end(), n->data.m_pRegion) == aRegions.end())
            continue;
        // Going back, an item counts only once it has ended: not the function the caret is in.
        if (bNext ? reference < n->data.m_ptStart : n->data.m_ptEnd < reference)
            Consider(best, n->data.m_ptStart, bNext);
    }
    return best;
}

std::optional<CTextPoint> FindElement(const CSemanticTree& tree, CTextPoint reference, bool bNext)
{
    std::vector<CSemanticTree::iterator> aChain = tree.ContainmentChain(reference);
    while (!aChain.empty() && aChain.back()->data.m_Data != QM::SyntaxParser::XML_ELEMENT &&
           aChain.back()->data.m_Data != QM::SyntaxParser::XML_CLOSED_ELEMENT)
        aChain.pop_back();
    std::optional<CTextPoint> best;
    if (!aChain.empty())
    {
        // The siblings of the element around the caret come first.
        const CSemanticTree::iterator element = aChain.back();
        reference = element->data.m_ptStart;
        for (CSemanticTree::iterator n = element->parent ? element->parent->first_child : tree.begin(); n;
             n = n->next_sibling)
            if (IsElement(n->data) && (bNext ? element->data.m_ptEnd < n->data.m_ptStart
                                             : n->data.m_ptEnd < element->data.m_ptStart))
                Consider(best, n->data.m_ptStart, bNext);
    }
    if (!best)
        for (CSemanticTree::iterator n = tree.begin(); n; n = CSemanticTree::next(n))
            if (IsElement(n->data) && (bNext ? reference < n->data.m_ptStart : n->data.m_ptStart < reference))
                Consider(best, n->data.m_ptStart, bNext);
    // The caret goes after the element's "<".
    if (best)
        ++best->x;
    return best;
}

QM::SDK::IStandartView* ActiveStandardView(QM::SDK::IApplication* pApp)
{
    return pApp ? dynamic_cast<QM::SDK::IStandartView*>(pApp->GetActiveView()) : nullptr;
}

} // namespace

std::optional<CTextPoint> FindFunctionTarget(QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                                             const QM::SyntaxParser::CDefRegions& regions,
                                             const CTextPoint& reference, bool bNext)
{
    const std::wstring sLanguage = keeper.GetLanguageAt(reference.x, reference.y);
    std::vector<const ISynRegion*> aRegions;
    if (sLanguage == L"PHP")
        aRegions = {regions.m_pPhp->m_pFunction->m_pName};
    else if (sLanguage == L"JS")
        aRegions = {regions.m_pJs->m_pFunction->m_pName, regions.m_pJs->m_pFunction->m_pName2};
    else if (sLanguage == L"CSS" || sLanguage == L"SCSS" || sLanguage == L"LESS")
        aRegions = {regions.m_pCss->m_pBody->m_pBase};
    else if (sLanguage != L"HTML" && sLanguage != L"XML")
        return std::nullopt;
    CSemanticTree tree;
    keeper.GetSemanticTree(sLanguage, tree);
    return aRegions.empty() ? FindElement(tree, reference, bNext)
                            : FindOutlineItem(tree, aRegions, reference, bNext);
}

// ---------------------------------------------------------------------------

void CMoveCursorToFuncCmd::Execute(int)
{
    try
    {
        QM::SDK::IStandartView* pView = ActiveStandardView(m_pApp);
        if (!pView)
            return;
        const auto pParser = FindParserComponent(m_pApp);
        const auto pDocument = FindParserDocument(m_pApp, pView->GetStandartDocument());
        if (!pParser || !pDocument || !pParser->GetDefRegions() || !pDocument->GetStructuresKeeper())
            return;
        IViewEdit* pEdit = pView->GetViewEdit();
        const CTextPoint reference =
            pEdit->GetTextProcessor()->GetSelection()->GetSel().begin.GetDocPos().GetPos();
        const std::optional<CTextPoint> target = FindFunctionTarget(
            *pDocument->GetStructuresKeeper(), *pParser->GetDefRegions(), reference, m_bNext);
        if (!target)
            return;
        SelectDocRange(pEdit, *target, *target);
        pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
    }
    catch (const std::exception&)
    {
        // No parser document, no structure: the caret stays where it is.
    }
}

// ---------------------------------------------------------------------------

bool CGoToLinkCmd::LinkAtCaret(IViewEdit* pView, bool bOpen)
{
    CPathCMHandler handler(pView);
    const Win::POINT pt = pView->GetTextProcessor()->GetVisible()->GetCaretClientPos();
    if (!handler.CheckPosition(pt.x, pt.y))
        return false;
    if (bOpen)
        handler.Execute();
    return true;
}

void CGoToLinkCmd::Execute(int)
{
    try
    {
        if (IViewEdit* pView = FindActiveEditView(m_pApp))
            LinkAtCaret(pView, true);
    }
    catch (const std::exception&)
    {
    }
}

void CGoToLinkCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    try
    {
        IViewEdit* pView = FindActiveEditView(m_pApp);
        pCmdUI->Enable(pView && LinkAtCaret(pView, false) ? 1 : 0);
    }
    catch (const std::exception&)
    {
        // The entry keeps the state it had.
    }
}

// ---------------------------------------------------------------------------

CMenuEditCmd::CMenuEditCmd(IEditor* pEditor, const std::wstring& sCaption, Win::HICON hIcon,
                           std::vector<QM::SDK::SHotKey> aHotKeys)
    : CEmptyCmd(sCaption, hIcon), m_pEditor(pEditor), m_aHotKeys(std::move(aHotKeys))
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pEditor), __LINE__, kEditCmdSource);
}

void CMenuEditCmd::Execute(int)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pEditor), __LINE__, kEditCmdSource);
    // No document at all, or none with an edit view: nothing to run the command in.
    try
    {
        if (IViewEdit* pView = ActiveEditViewOf(m_pEditor))
            pView->sigExecuteCommand(std::wstring(m_sCaption));
    }
    catch (const QM::Base::CWorkError&)
    {
    }
}

void CMenuEditCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pEditor), __LINE__, kEditCmdSource);
    try
    {
        if (IViewEdit* pView = ActiveEditViewOf(m_pEditor))
            pView->sigUpdateCommandUI(m_sCaption, pCmdUI);
        else
            pCmdUI->Enable(0);
    }
    catch (const QM::Base::CWorkError&)
    {
        pCmdUI->Enable(0);
    }
}

} // namespace QM::Editor
