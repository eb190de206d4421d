#include "Editor/Components/View/Mouse/MouseController.h"

#include "Editor/Components/View/Mouse/MouseHandlers.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/viewcells/ViewCells.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

// ---------------------------------------------------------------------------
// CMouseControllerNew

CMouseControllerNew::CMouseControllerNew(IViewEdit* pView) : m_pView(pView)
{
    m_aHandlers.push_back(std::make_shared<CDragNDropTextMouseHandler>(this));
    m_aHandlers.push_back(std::make_shared<CLinkManagerMouseHandler>(this));
    m_aHandlers.push_back(std::make_shared<CSimpleMouseSelection>(this));
    m_aHandlers.push_back(std::make_shared<CAltCtrlMouseSelection>(this));
    m_aHandlers.push_back(std::make_shared<CAltMouseSelection>(this));
    m_aHandlers.push_back(std::make_shared<CCtrlMouseSelection>(this));
    m_aHandlers.push_back(std::make_shared<CCtrlMouseClick>(this));
    m_aHandlers.push_back(std::make_shared<CWordMouseSelection>(this));

    using namespace boost::placeholders;
    ITextScreenArea* pText = pView->GetViewScreen()->GetTextScreen();
    IWnd* pWnd = pView->GetWnd();
    m_aConnections.emplace_back(pText->sigTextLButtonDown.connect(
        boost::bind(&CMouseControllerNew::OnLButtonDown, this, _1, _2, _3)));
    m_aConnections.emplace_back(pWnd->sigContextMenuAtMouse.connect([this](int, int) { m_bMenuAtMouse = true; }));
    m_aConnections.emplace_back(pText->sigTextContextMenu.connect(
        boost::bind(&CMouseControllerNew::OnContextMenu, this, _1, _2, _3)));
    m_aConnections.emplace_back(
        pText->sigTextLButtonUp.connect(boost::bind(&CMouseControllerNew::OnLButtonUp, this, _1, _2, _3)));
    m_aConnections.emplace_back(
        pWnd->sigLButtonDblClk.connect(boost::bind(&CMouseControllerNew::OnLButtonDblClk, this, _1, _2, _3)));
    m_aConnections.emplace_back(
        pText->sigTextMouseMove.connect(boost::bind(&CMouseControllerNew::OnMouseMove, this, _1, _2, _3)));
    m_aConnections.emplace_back(pWnd->sigKeyDown.connect(boost::bind(&CMouseControllerNew::OnKey, this, _1)));
    m_aConnections.emplace_back(pWnd->sigKeyUp.connect(boost::bind(&CMouseControllerNew::OnKey, this, _1)));
}

CMouseControllerNew::~CMouseControllerNew()
{
    m_aConnections.clear();
    m_aHandlers.clear();
}

bool CMouseControllerNew::OwnsCursor() const
{
    for (const auto& pHandler : m_aHandlers)
        if (pHandler->OwnsCursor())
            return true;
    return false;
}

// The modifiers come with each event, as the keyboard stood when it happened.
void CMouseControllerNew::OnLButtonDown(int x, int y, int nMods)
{
    m_nShift = nMods & 1;
    m_nCtrl = (nMods >> 1) & 1;
    m_nAlt = (nMods >> 2) & 1;
    for (const auto& pHandler : m_aHandlers)
        if (pHandler->OnLButtonDown(Win::POINT{x, y}))
            break;
}

void CMouseControllerNew::OnContextMenu(int x, int y, int)
{
    // The keyboard's menu point is the corner of the caret's cell: placing the caret there
    // would move it to the next line.
    const bool bAtMouse = m_bMenuAtMouse;
    m_bMenuAtMouse = false;
    if (!bAtMouse)
        return;
    for (const auto& pHandler : m_aHandlers)
        pHandler->OnContextMenu(Win::POINT{x, y});
}

void CMouseControllerNew::OnLButtonUp(int x, int y, int nMods)
{
    m_nCtrl = (nMods >> 1) & 1;
    for (const auto& pHandler : m_aHandlers)
        if (pHandler->OnLButtonUp(Win::POINT{x, y}))
            break;
}

void CMouseControllerNew::OnLButtonDblClk(int x, int y, int)
{
    for (const auto& pHandler : m_aHandlers)
        pHandler->OnLButtonDblClk(Win::POINT{x, y});
}

void CMouseControllerNew::OnMouseMove(int x, int y, int nMods)
{
    m_nCtrl = (nMods >> 1) & 1;
    for (const auto& pHandler : m_aHandlers)
        if (pHandler->OnMouseMove(Win::POINT{x, y}))
            break;
}

bool CMouseControllerNew::OnKey(QM::Base::VK key)
{
    m_nAlt = (key.mods >> 2) & 1;
    m_nCtrl = (key.mods >> 1) & 1;
    m_nShift = key.mods & 1;
    OnKeyStateChanged();
    // The view goes on to handle the key.
    return false;
}

void CMouseControllerNew::OnKeyStateChanged()
{
    for (const auto& pHandler : m_aHandlers)
        if (pHandler->OnKeyStateChanged(m_nCtrl, m_nAlt, m_nShift))
            break;
}

// ---------------------------------------------------------------------------
// CMouseSelection

CMouseSelection::CMouseSelection(CMouseControllerNew* pController) : CMouseHandler(pController) {}

CMouseSelection::~CMouseSelection()
{
    try
    {
        StopTimer();
    }
    catch (...)
    {
    }
    m_nValid = 100;
}

IViewEdit* CMouseSelection::View() const
{
    return m_pController->GetViewEdit();
}

CViewTextIterator CMouseSelection::NearestAt(Win::POINT pt, bool bVirtual) const
{
    IViewEdit* pView = View();
    const Win::POINT ptText = pView->GetTextProcessor()->GetVisible()->ClientToText(pt.x, pt.y);
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetPosByPoint(ptText.x, ptText.y, bVirtual, true);
    return it;
}

void CMouseSelection::Press(Win::POINT pt)
{
    m_bDrag = true;
    ISelection* pSelection = View()->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    const CViewTextIterator at = NearestAt(pt, false);
    if (!m_pController->m_nShift)
        range.begin = at;
    range.end = at;
    const Win::POINT ptText = View()->GetTextProcessor()->GetVisible()->ClientToText(pt.x, pt.y);
    AdjustSelection(range, ptText.x, ptText.y);
    View()->GetTextProcessor()->GetVisible()->SetDesiredX(range.end);
    pSelection->SetSel(range, true);
}

void CMouseSelection::AdjustSelection(SViewRange&, int, int) {}

void CMouseSelection::DragTo(Win::POINT pt, bool bSetSel)
{
    ISelection* pSelection = View()->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    range.end = NearestAt(pt, false);
    const Win::POINT ptText = View()->GetTextProcessor()->GetVisible()->ClientToText(pt.x, pt.y);
    if (bSetSel)
        AdjustSelection(range, ptText.x, ptText.y);
    View()->GetTextProcessor()->GetVisible()->SetDesiredX(range.end);
    if (bSetSel)
        pSelection->SetSel(range, true);
}

bool CMouseSelection::OnMouseMove(Win::POINT pt)
{
    if (!m_bDrag)
        return false;
    DragTo(pt, true);
    if (CheckAutoScroll(pt))
        StartTimer();
    else
        StopTimer();
    return false;
}

bool CMouseSelection::OnLButtonUp(Win::POINT)
{
    m_bDrag = false;
    m_bAutoScroll = false;
    StopTimer();
    return false;
}

void CMouseSelection::OnContextMenu(Win::POINT ptScreen)
{
    IViewEdit* pView = View();
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    if (range.begin.GetPos() != range.end.GetPos())
        return;
    const Win::POINT pt = pView->GetWnd()->ScreenToClient(ptScreen);
    range.begin = range.end = NearestAt(pt, false);
    pView->GetTextProcessor()->GetVisible()->SetDesiredX(range.end);
    pSelection->SetSel(range, true);
}

bool CMouseSelection::CheckAutoScroll(Win::POINT pt)
{
    m_ptLast = pt;
    IViewEdit* pView = View();
    const Win::RECT rc = pView->GetViewScreen()->GetTextScreen()->GetRect();
    if (rc.Contains(pt))
    {
        m_bAutoScroll = false;
        return false;
    }
    m_bAutoScroll = true;
    IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    Win::POINT offset = pVisible->GetOffset();
    const Win::SIZE cell = pView->GetCharSizeInfo()->GetDefaultCharSize();
    const int cx = std::max(1, static_cast<int>(cell.cx));
    const int cy = std::max(1, static_cast<int>(cell.cy));
    if (pt.y < rc.top)
        offset.y -= cy * ((rc.top - pt.y) / cy + 1);
    else if (pt.y >= rc.bottom)
        offset.y += cy * ((pt.y - rc.bottom) / cy + 1);
    if (pt.x < rc.left)
        offset.x -= cx * ((rc.left - pt.x) / cx + 1);
    else if (pt.x >= rc.right)
        offset.x += cx * ((pt.x - rc.right) / cx + 1);
    pVisible->SetOffset(std::max(0, static_cast<int>(offset.x)), std::max(0, static_cast<int>(offset.y)));
    return true;
}

namespace
{

QM::Base::ITimerController* TimersOf(IViewEdit* pView)
{
    // The main frame's timers; a view without a frame uses its window's.
    try
    {
        QM::SDK::IApplication* pApp = pView->GetApplication();
        if (pApp)
            if (QM::SDK::IMainFrame* pFrame = pApp->GetMainFrame())
                if (QM::Base::ITimerController* pTimers = pFrame->GetTimerController())
                    return pTimers;
    }
    catch (const QM::Base::CException&)
    {
    }
    return pView->GetWnd()->GetTimerController();
}

} // namespace

void CMouseSelection::StartTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(View()))
        pTimers->AddTimer(this);
}

void CMouseSelection::StopTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(View()))
        pTimers->RemoveTimer(this);
}

void CMouseSelection::OnTimer()
{
    OnMouseMove(m_ptLast);
}

// ---------------------------------------------------------------------------
// Word bounds

bool IsPhpAt(IViewEdit* pView, const CViewTextIterator& pos)
{
    try
    {
        QM::SDK::IApplication* pApp = pView->GetApplication();
        if (!pApp)
            return false;
        QM::SDK::IDocument* pDocument = pView->GetDocument();
        QM::SDK::IDocManager* pDocs = pDocument ? nullptr : pApp->GetDocManager();
        if (pDocs)
            pDocument = pDocs->GetActiveDocument();
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            pApp->GetComponent(L"IParserComponent"));
        QM::SyntaxParser::ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx =
            pManager && pDocument ? pManager->GetDocument(pDocument) : nullptr;
        if (!pSynx)
            return false;
        const QM::Base::CTextPoint pt = pos.GetDocPos().GetPos();
        return pSynx->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y) == L"PHP";
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

SViewRange MouseWordAt(IViewEdit* pView, Win::POINT pt, bool bPhp)
{
    const Win::POINT ptText = pView->GetTextProcessor()->GetVisible()->ClientToText(pt.x, pt.y);
    SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetPosByPoint(ptText.x, ptText.y, false, true);
    const auto charAt = [](const CViewTextIterator& at) -> wchar_t
    { return at.GetPos().x < at.GetCurLineLength() ? (*at).ch : L'\n'; };
    CViewTextIterator end = it;
    while (end.GetPos().x < end.GetCurLineLength() && !TextHelper::IsDelimiter(charAt(end)))
        end.SetPos(end.GetPos().x + 1, end.GetPos().y);
    CViewTextIterator begin = it;
    bool bMoved = false;
    while (begin.GetPos().x > 0 && !TextHelper::IsDelimiter(charAt(begin)))
    {
        begin.SetPos(begin.GetPos().x - 1, begin.GetPos().y);
        bMoved = true;
    }
    if (bMoved && TextHelper::IsDelimiter(charAt(begin)) && !(charAt(begin) == L'$' && bPhp))
        begin.SetPos(begin.GetPos().x + 1, begin.GetPos().y);
    range.begin = begin;
    range.end = end;
    return range;
}

} // namespace QM::Editor
