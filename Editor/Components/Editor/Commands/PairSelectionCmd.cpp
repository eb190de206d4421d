#include "Editor/Components/Editor/Commands/PairSelectionCmd.h"

#include "Editor/Components/Editor/Commands/CaretPlacement.h"
#include "Editor/Components/Editor/Commands/TagAttribute.h"
#include "Editor/Components/View/ParserAccess.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Win/Gui/CmdUI.h"

#include <algorithm>

namespace QM::Editor
{
namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::SSemanticTreeNode;

constexpr const char* kPairSelectionSource = "Components\\Editor\\Commands\\PairSelectionCmd";

// What the structure commands read: the active view's text document and its structures keeper.
struct SStructures
{
    QM::SDK::IStandartDocument* pDocument = nullptr;
    std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = nullptr;
};

// Null keeper when the active document is not a text document or has no parser document.
SStructures StructuresOfActiveDocument(QM::SDK::IApplication* pApp)
{
    SStructures s;
    s.pDocument = FindActiveTextDocument(pApp);
    if (!s.pDocument)
        return s;
    s.pParser = FindParserComponent(pApp);
    s.pSynx = FindParserDocument(pApp, s.pDocument);
    s.pKeeper = s.pSynx ? s.pSynx->GetStructuresKeeper() : nullptr;
    return s;
}

bool IsValidStart(const CTextPoint& pt)
{
    return pt.y >= 0 && !(pt.y == 0 && pt.x < 0);
}

} // namespace

void CPairSelectionCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pEditor), 47, kPairSelectionSource);
    try
    {
        if (IViewEdit* pView = FindActiveEditView(m_pApp))
            pView->sigUpdateCommandUI(m_sCaption, pCmdUI);
        else
            pCmdUI->Enable(0);
    }
    catch (const std::exception&)
    {
        pCmdUI->Enable(0);
    }
}

QM::SyntaxParser::SBracketKeeper BracketAround(IViewEdit* pView,
                                               QM::SyntaxParser::ISynxStructuresKeeper& keeper)
{
    const SDocRange sel = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    const CTextPoint caret = sel.end.GetPos();
    const std::wstring sLanguage = keeper.GetLanguageAt(caret.x, caret.y);
    // The keeper's own lookup: the innermost closed pair whose opening lies before the position.
    return keeper.GetBracketAt(sLanguage, sel.begin.GetPos());
}

void MoveByBlock(IViewEdit* pView, QM::SyntaxParser::ISynxStructuresKeeper& keeper, EBlockMove eMove)
{
    const QM::SyntaxParser::SBracketKeeper block = BracketAround(pView, keeper);
    if (!block.m_bClosed || !IsValidStart(block.m_ptOpenStart))
        return;
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange sel = pSelection->GetSel();
    const CViewTextIterator innerStart = AtDocPoint(sel.begin, block.m_ptOpenEnd);
    const CViewTextIterator innerEnd = AtDocPoint(sel.begin, block.m_ptCloseStart);
    bool bShowStart = false;
    switch (eMove)
    {
    case EBlockMove::ToStart:
        sel.begin = sel.end = innerStart;
        break;
    case EBlockMove::ToEnd:
        sel.begin = sel.end = innerEnd;
        break;
    case EBlockMove::SelectToStart:
        sel.end = innerStart;
        bShowStart = true;
        break;
    case EBlockMove::SelectToEnd:
        sel.end = innerEnd;
        break;
    case EBlockMove::SelectInner:
        sel.begin = innerStart;
        sel.end = innerEnd;
        break;
    case EBlockMove::SelectOuter:
        sel.begin = AtDocPoint(sel.begin, block.m_ptOpenStart);
        sel.end = AtDocPoint(sel.begin, block.m_ptCloseEnd);
        break;
    }
    sel.m_bBlock = false;
    pSelection->SetSel(sel, true);
    pView->GetTextProcessor()->GetVisible()->EnsureVisible(bShowStart ? sel.begin : sel.end, 0);
}

std::vector<SSemanticTreeNode> AttributeValueAround(IViewEdit* pView,
                                                    QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                                                    const QM::SyntaxParser::CDefRegions* pRegions)
{
    const SDocRange sel = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    const CTextPoint start = sel.begin.GetPos();
    const CTextPoint caret = sel.end.GetPos();
    const std::wstring sLanguage = keeper.GetLanguageAt(caret.x, caret.y);
    std::vector<SSemanticTreeNode> aNodes = keeper.GetSemanticPath(sLanguage, start);
    if (aNodes.empty())
        return {};
    const SSemanticTreeNode tag = aNodes.back();
    if ((tag.m_Data == QM::SyntaxParser::XML_START_TAG ||
         tag.m_Data == QM::SyntaxParser::XML_COMPLETE_START_TAG) &&
        pRegions)
    {
        const std::vector<SSemanticTreeNode> aFound = FindTagAttribute(
            start.x, start.y, tag.m_ptStart.x, tag.m_ptStart.y, *pView->GetDocBuffer(), *pRegions);
        aNodes.insert(aNodes.end(), aFound.begin(), aFound.end());
    }
    auto* pRegion = const_cast<QM::SyntaxParser::ISynRegion*>(aNodes.back().m_pRegion);
    if (!pRegion || pRegion->GetName() != L"Tag Attribute Value")
        return {};
    return aNodes;
}

void SelectAttribute(IViewEdit* pView, QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                     const QM::SyntaxParser::CDefRegions* pRegions, bool bWithName)
{
    const std::vector<SSemanticTreeNode> aNodes = AttributeValueAround(pView, keeper, pRegions);
    if (aNodes.empty())
        return;
    SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    if (!bWithName)
        range = CSelectAttrValueCmd::GetValueRange(pView, aNodes.back());
    else
    {
        // The attribute's name is the node before its value; a value node alone gives nothing
        // to select.
        if (aNodes.size() < 2)
            return;
        range.begin = AtDocPoint(range.begin, aNodes[aNodes.size() - 2].m_ptStart);
        range.end = AtDocPoint(range.end, aNodes.back().m_ptEnd);
        range.m_bBlock = false;
        CSelectAttributeCmd::SkipLeadingBlanks(pView, range);
    }
    pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
    pView->GetTextProcessor()->GetVisible()->EnsureVisible(range.end, 0);
}

QM::SyntaxParser::SBracketKeeper CPairSelectionCmd::GetBracketAtCaret()
{
    IViewEdit* pView = FindActiveEditView(m_pApp);
    const SStructures s = pView ? StructuresOfActiveDocument(m_pApp) : SStructures();
    return s.pKeeper ? BracketAround(pView, *s.pKeeper) : QM::SyntaxParser::SBracketKeeper();
}

void CPairSelectionCmd::MoveByBlock(EBlockMove eMove)
{
    try
    {
        IViewEdit* pView = FindActiveEditView(m_pApp);
        const SStructures s = pView ? StructuresOfActiveDocument(m_pApp) : SStructures();
        if (s.pKeeper)
            QM::Editor::MoveByBlock(pView, *s.pKeeper, eMove);
    }
    catch (const std::exception&)
    {
    }
}

void CPairSelectionCmd::SelectAttribute(bool bWithName)
{
    try
    {
        IViewEdit* pView = FindActiveEditView(m_pApp);
        const SStructures s = pView ? StructuresOfActiveDocument(m_pApp) : SStructures();
        if (s.pKeeper)
            QM::Editor::SelectAttribute(pView, *s.pKeeper, s.pParser ? s.pParser->GetDefRegions() : nullptr,
                                        bWithName);
    }
    catch (const std::exception&)
    {
    }
}

SViewRange CSelectAttrValueCmd::GetValueRange(IViewEdit* pView, const SSemanticTreeNode& node)
{
    SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    CTextIterator from = range.begin.GetDocPos();
    from.SetPos(node.m_ptStart.x, node.m_ptStart.y);
    CTextIterator to = from;
    to.SetPos(node.m_ptEnd.x, node.m_ptEnd.y);
    const std::wstring sText = pView->GetDocBuffer()->GetText(from, to, L"\n");
    const std::size_t nAt = node.m_sName.empty() ? std::wstring::npos : sText.find(node.m_sName);
    if (nAt == std::wstring::npos)
        return range;
    CTextPoint end = node.m_ptEnd;
    if (!sText.empty() && (sText.back() == L'\'' || sText.back() == L'"') && end.x > 0)
        --end.x;
    range.begin =
        AtDocPoint(range.begin, CTextPoint(node.m_ptStart.x + static_cast<int>(nAt), node.m_ptStart.y));
    range.end = AtDocPoint(range.end, end);
    range.m_bBlock = false;
    return range;
}

void CSelectAttributeCmd::SkipLeadingBlanks(IViewEdit* pView, SViewRange& range)
{
    const std::wstring sText = pView->GetDocBuffer()->GetText(range.GetDocRange(), L"\n");
    const std::size_t nBlanks = std::min(sText.find_first_not_of(L" \t"), sText.size());
    const QM::Base::CTextPoint at = range.begin.GetPos();
    range.begin.SetPos(at.x + static_cast<int>(nBlanks), at.y);
}

} // namespace QM::Editor
