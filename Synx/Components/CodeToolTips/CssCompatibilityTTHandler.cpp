#include "Synx/Components/CodeToolTips/CssCompatibilityTTHandler.h"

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
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Synx/Components/Semantic/CssInlineSemanticParser.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Editor::CTextIterator;

namespace
{

bool IsAtTextStart(const CTextIterator& it)
{
    return it.GetPos() == CTextPoint(0, 0);
}

wchar_t CssCharAt(const CTextIterator& it)
{
    return (*it).ch;
}

std::wstring LowerHoverName(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = wchar_t(std::towlower(ch));
    return s;
}

} // namespace

void MoveToWordAround(CTextIterator& start, CTextIterator& end, const CTextIterator& textEnd)
{
    const CTextIterator pos = end;
    start.MoveToWordStart();
    end.MoveToWordEnd();
    // Before the first character of a name the end move looks at the character before it (a
    // blank, a delimiter): one step into the name, and the move again.
    if (end == pos && start.Distance(end) == 0 && end < textEnd)
    {
        end += 1;
        end.MoveToWordEnd();
    }
}

void ExtendWordOverHyphens(CTextIterator& start, CTextIterator& end, const CTextIterator& textEnd)
{
    MoveToWordAround(start, end, textEnd);
    if (!IsAtTextStart(start))
    {
        CTextIterator before = start;
        before += -1;
        if (CssCharAt(before) == L'-' && !IsAtTextStart(before))
        {
            before += -1;
            // A hyphen joins only a word that stands right before it.
            if (before.GetPos().y == start.GetPos().y && IsWordChar(CssCharAt(before)))
            {
                before.MoveToWordStart();
                start = before;
            }
        }
    }
    // A hyphen joins only a word that follows on the same line.
    if (end < textEnd && CssCharAt(end) == L'-')
    {
        CTextIterator next = end;
        next += 1;
        if (next < textEnd && next.GetPos().y == end.GetPos().y && next.GetPos().x < next.GetCurLineLength() &&
            IsWordChar(CssCharAt(next)))
        {
            next += 1;
            next.MoveToWordEnd();
            end = next;
        }
    }
}

CCssCompatibilityTTHandler::CCssCompatibilityTTHandler(QM::SDK::IApplication* pApplication,
                                                       FCssDefinitions fnDefinitions, CDefRegions* pRegions)
    : CCssTTInonsKeeper(pApplication), m_fnDefinitions(std::move(fnDefinitions)), m_pRegions(pRegions)
{
}

CCssCompatibilityTTHandler::~CCssCompatibilityTTHandler() = default;

std::shared_ptr<CCssCompatibilityTTHandler> CCssCompatibilityTTHandler::Register(QM::SDK::IApplication* pApplication,
                                                                                 QM::SDK::IToolTipManager* pTips,
                                                                                 FCssDefinitions fnDefinitions,
                                                                                 CDefRegions* pRegions)
{
    auto pHandler = std::make_shared<CCssCompatibilityTTHandler>(pApplication, std::move(fnDefinitions), pRegions);
    if (pTips)
    {
        pTips->AddHandler(pHandler);
        pTips->AddCustomDrawer(pHandler, new CCssCompatibilityTTDrawer(pHandler.get()));
    }
    return pHandler;
}

QM::Editor::CTextIterator CCssCompatibilityTTHandler::GetTextPosition()
{
    return m_pApplication->GetActiveViewEdit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin;
}

std::wstring CCssCompatibilityTTHandler::WordAt(const CTextIterator& pos, QM::Editor::IDocBuffer& buffer)
{
    CTextIterator start = pos;
    CTextIterator end = pos;
    ExtendWordOverHyphens(start, end, buffer.End());
    m_sWord = buffer.GetText(start, end, L"\n");
    return m_sWord;
}

bool CCssCompatibilityTTHandler::CheckPosition(int x, int y)
{
    try
    {
        auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(m_pApplication->GetDocManager()->GetActiveDocument());
        if (!pDocument)
            return false;
        auto pComponent =
            std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        if (!pComponent || !pComponent->GetSynxDocManager())
            return false;
        std::shared_ptr<ISynxDocument> pSynx = pComponent->GetSynxDocManager()->GetDocument(pDocument);
        QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit();
        if (!pSynx || !pEdit)
            return false;
        QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
        const Win::POINT ptText = pVisible->ClientToText(x, y);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetPosByPoint(std::max(0, int(ptText.x)), std::max(0, int(ptText.y)), false, false);
        QM::Editor::IDocBuffer& buffer = *pEdit->GetDocBuffer();
        const CTextIterator pos = at.GetDocPos();
        Clear();
        m_sWord.clear();
        bool bStyleSheet = CheckCssPath(*pSynx, pos, buffer);
        if (!bStyleSheet)
            bStyleSheet = CheckInlineStyle(*pSynx, pos, buffer);
        if (m_sText.empty())
        {
            // A keyword counts only where style-sheet code is written: the same word in a script
            // or in markup is no CSS keyword.
            ISynxStructuresKeeper* pKeeper = pSynx->GetStructuresKeeper();
            const CTextPoint pt = pos.GetPos();
            if (!bStyleSheet && (!pKeeper || pKeeper->GetLanguageAt(pt.x, pt.y) != L"CSS"))
                return false;
            if (!ShowEntry(WordAt(pos, buffer), false) || m_sText.empty())
                return false;
        }
        QM::Editor::CViewTextIterator cell = pEdit->GetViewBuffer()->Begin();
        cell.SetDocPos(pos);
        const QM::Editor::SViewCharData& data = *cell;
        m_ptAnchor = pEdit->GetWnd()->ClientToScreen(pVisible->TextToClient(data.rc.left, data.rc.top));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CCssCompatibilityTTHandler::CheckCssPath(ISynxDocument& synx, const CTextIterator& pos,
                                              QM::Editor::IDocBuffer& buffer)
{
    ISynxStructuresKeeper* pKeeper = synx.GetStructuresKeeper();
    if (!pKeeper)
        return false;
    std::vector<SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(L"CSS", pos.GetPos());
    // The root holds the whole style sheet: a place in no rule is in none of its nodes.
    if (!aPath.empty() && !aPath.front().m_pRegion && aPath.front().m_sName == L"--CSS--")
        aPath.erase(aPath.begin());
    if (aPath.empty())
        return false;
    const SCssRegions& css = *m_pRegions->m_pCss;
    const SSemanticTreeNode& node = aPath.back();
    if (node.m_pRegion == css.m_pBody->m_pParamValue)
    {
        while (!aPath.empty() && aPath.back().m_pRegion != css.m_pBody->m_pParamName)
            aPath.pop_back();
        if (!aPath.empty())
            ShowValueAt(aPath.back().m_sName, pos, buffer);
    }
    else if (node.m_pRegion == css.m_pBody->m_pParamName)
        AddPropertyIcons(node.m_sName);
    else if (node.m_pRegion == css.m_pSelector->m_a[6] || node.m_pRegion == css.m_pSelector->m_a[7])
    {
        std::wstring sName = node.m_sName;
        sName.erase(0, sName.find_first_not_of(L':'));
        ShowEntry(sName, true);
    }
    return true;
}

bool CCssCompatibilityTTHandler::CheckInlineStyle(ISynxDocument& synx, const CTextIterator& pos,
                                                  QM::Editor::IDocBuffer& buffer)
{
    auto pInline = std::dynamic_pointer_cast<CCSSInlineSemanticParser>(synx.GetComponent(L"CCSSInlineSemanticParser"));
    const CTextPoint pt = pos.GetPos();
    if (!pInline || !pInline->IsInCssArea(pt.x, pt.y))
        return false;
    if (const std::wstring sName = pInline->GetPropertyNameAtName(pt.x, pt.y); !sName.empty())
        AddPropertyIcons(sName);
    else if (const std::wstring sOwner = pInline->GetPropertyNameAtValue(pt.x, pt.y); !sOwner.empty())
        ShowValueAt(sOwner, pos, buffer);
    return true;
}

bool CCssCompatibilityTTHandler::AddPropertyIcons(const std::wstring& sProperty)
{
    const CCSSAttributesLoader* pDefinitions = Definitions();
    if (!pDefinitions)
        return false;
    const CSSAttributeEntry entry = pDefinitions->GetAttributeInfo(LowerHoverName(sProperty));
    if (entry.sName.empty())
        return false;
    AddBrowserIcons(entry.aBrowsers, {});
    return true;
}

bool CCssCompatibilityTTHandler::ShowValueAt(const std::wstring& sProperty, const CTextIterator& pos,
                                             QM::Editor::IDocBuffer& buffer)
{
    const CCSSAttributesLoader* pDefinitions = Definitions();
    if (!pDefinitions)
        return false;
    const CSSAttributeEntry entry = pDefinitions->GetAttributeInfo(LowerHoverName(sProperty));
    if (entry.sName.empty())
        return false;
    const std::wstring sWord = WordAt(pos, buffer);
    for (const auto& [sName, sNo] : entry.aValues)
        if (sName == sWord)
        {
            AddBrowserIcons(entry.aBrowsers, sNo);
            break;
        }
    return true;
}

bool CCssCompatibilityTTHandler::ShowEntry(const std::wstring& sName, bool bPseudoClass)
{
    const CCSSAttributesLoader* pDefinitions = Definitions();
    if (!pDefinitions || sName.empty())
        return false;
    const CSSNamedEntry entry = bPseudoClass ? pDefinitions->GetPseudoClassInfo(sName) : pDefinitions->GetKeyInfo(sName);
    if (entry.sName.empty())
        return false;
    AddBrowserIcons(entry.aBrowsers, {});
    return true;
}

} // namespace QM::SyntaxParser
