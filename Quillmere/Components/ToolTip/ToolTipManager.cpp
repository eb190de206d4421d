#include "Quillmere/Components/ToolTip/ToolTipManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Components/ToolTip/Handlers/CSSTooltipHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/ColorTTHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/ImageTTHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/SpecSymbolTTHandler.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>

using QM::SDK::ICustomToolTipDrawer;
using QM::SDK::IToolTipHandelr;
using HandlerPtr = std::shared_ptr<IToolTipHandelr>;

CToolTipManager::CToolTipManager(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pFrame)
    : m_pApp(pApp), m_pSelf(std::make_shared<CToolTipManager*>(this))
{
    m_pTimers = pFrame->GetTimerController();
    m_pToolTip = new CQMToolTip;
    m_pToolTip->Create(pFrame->GetFrameWnd());
    // Each registers itself; the handler list owns them.
    m_pSpecSymbolHandler = new CSpecSymbolTTHandler(this, pApp);
    m_pColorHandler = new CColorTTHandler(this, pApp);
    m_pImageHandler = new CImageTTHandler(this, pApp);
    m_pCSSHandler = new QM::SDK::CCSSTTHandler(this, pApp);
    try
    {
        if (QM::SDK::IASManager* pPrefs = pApp->GetASManager())
            m_pAutoToolTip = pPrefs->AddCheckBoxVariable(L"qm_enableautott", pPrefs->AddPreferenceTab(L"IDE/General"),
                                                         1, L"Enable auto tooltip", Win::RECT{10, 70, 400, 90});
    }
    catch (const QM::Base::CException&)
    {
        // Without the preference service tips stay on.
    }
    ConnectParserDocuments();
}

CToolTipManager::~CToolTipManager()
{
    *m_pSelf = nullptr;
    m_aConnections.clear();
    m_viewLinks.Clear();
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    m_aHandlers.clear();
    for (auto& [pHandler, pDrawer] : m_mapDrawers)
        pDrawer->Release();
    m_mapDrawers.clear();
    delete m_pToolTip;
    m_nValid = 100;
}

void CToolTipManager::ConnectParserDocuments()
{
    // The parser component arrives with the component libraries, which may load after the
    // frame: then the subscription waits for them.
    try
    {
        auto pParser =
            std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
        if (pParser && pParser->GetSynxDocManager())
        {
            m_aConnections.emplace_back(pParser->GetSynxDocManager()->sigDocumentInitialized.connect(
                [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument) { AttachDocument(pDocument); }));
            return;
        }
    }
    catch (const QM::Base::CException&)
    {
    }
    if (m_aConnections.empty())
        m_aConnections.emplace_back(m_pApp->sigModulesLoaded.connect(
            [this]
            {
                m_aConnections.front().disconnect();
                ConnectParserDocuments();
            }));
}

bool CToolTipManager::IsEnabled() const
{
    return !m_pAutoToolTip || m_pAutoToolTip->GetInt(false, false) != 0;
}

void CToolTipManager::AddHandler(HandlerPtr pHandler)
{
    if (!pHandler)
        return;
    // Highest priority first, a new handler after those of its priority: the list stays sorted,
    // so the new one goes to its place instead of the list being sorted again (a handler comes
    // with every view).
    const auto itAt = std::upper_bound(m_aHandlers.begin(), m_aHandlers.end(), pHandler,
                                       [](const HandlerPtr& a, const HandlerPtr& b)
                                       { return a->GetPriority() > b->GetPriority(); });
    m_aHandlers.insert(itAt, std::move(pHandler));
}

void CToolTipManager::RemoveHandler(HandlerPtr pHandler)
{
    auto it = std::find(m_aHandlers.begin(), m_aHandlers.end(), pHandler);
    if (it == m_aHandlers.end())
        return;
    m_aHandlers.erase(it);
    // The drawer goes with the last entry of its handler: the map is keyed by the handler's
    // address, which a later object may reuse.
    if (std::find(m_aHandlers.begin(), m_aHandlers.end(), pHandler) != m_aHandlers.end())
        return;
    auto itDrawer = m_mapDrawers.find(pHandler.get());
    if (itDrawer == m_mapDrawers.end())
        return;
    // A tip painted by this drawer goes first, so nothing paints with it afterwards.
    if (IsVisible())
        Hide();
    itDrawer->second->Release();
    m_mapDrawers.erase(itDrawer);
}

void CToolTipManager::ShowToolTip(const std::wstring& sText, ICustomToolTipDrawer* pDrawer, int x, int y,
                                  int nType)
{
    Hide();
    m_pToolTip->SetDrawer(pDrawer);
    m_pToolTip->Show(x, y, sText, nType);
}

void CToolTipManager::ShowToolTip(const std::wstring& sText, int x, int y, int nType)
{
    Hide();
    m_pToolTip->Show(x, y, sText, nType);
}

void CToolTipManager::AddCustomDrawer(HandlerPtr pHandler, ICustomToolTipDrawer* pDrawer)
{
    if (!pHandler || !pDrawer)
        return;
    // The first drawer of a handler stays.
    m_mapDrawers.emplace(pHandler.get(), pDrawer);
}

void CToolTipManager::Hide()
{
    if (m_pToolTip->IsVisible())
        m_pToolTip->Hide();
}

bool CToolTipManager::IsVisible()
{
    return m_pToolTip->IsVisible();
}

ICustomToolTipDrawer* CToolTipManager::DrawerOf(IToolTipHandelr* pHandler) const
{
    auto it = m_mapDrawers.find(pHandler);
    return it == m_mapDrawers.end() ? nullptr : it->second;
}

void CToolTipManager::AttachView(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStandart)
        return;
    // A view without a live edit view and window gets no tips.
    QM::Editor::IViewEdit* pEdit = nullptr;
    QM::Editor::IWnd* pWnd = nullptr;
    try
    {
        pEdit = pStandart->GetViewEdit();
        pWnd = pEdit ? pEdit->GetWnd() : nullptr;
    }
    catch (...)
    {
        return;
    }
    if (!pWnd)
        return;
    try
    {
        ConnectView(pEdit, pWnd);
    }
    catch (...)
    {
        // What could be connected stays connected; the rest of the view gets no tips.
    }
}

void CToolTipManager::ConnectView(QM::Editor::IViewEdit* pEdit, QM::Editor::IWnd* pWnd)
{
    auto& c = m_viewLinks;
    c.Add(pWnd->sigMouseMove.connect([this](int x, int y, int m) { OnMouseMove(x, y, m); }));
    c.Add(pWnd->sigLButtonDown.connect([this](int x, int y, int m) { OnButtonDown(x, y, m); }));
    if (QM::Editor::ITextProcessor* pText = pEdit->GetTextProcessor(); pText && pText->GetSelection())
        c.Add(pText->GetSelection()->sigSelectionChanged.connect([this] { OnSelectionChanged(); }));
    c.Add(pWnd->sigKillFocus.connect([this](Win::CWnd*) { Hide(); }));
    c.Add(pWnd->sigSize.connect([this] { Hide(); }));
    c.Add(pWnd->sigKeyDown.connect([this](QM::Base::VK key) { return OnKeyDown(key); }));
    // Keys and clicks reach the tip's own filter, which hides a hover tip; the view still gets
    // every one of them.
    c.Add(pWnd->sigPreTranslate.connect(
        [this](Win::MSG* pMsg, Win::CWnd*)
        {
            if (m_pToolTip->IsVisible())
                m_pToolTip->RelayEvent(pMsg);
            return false;
        }));
    for (QM::Editor::IScrollBar* pBar : {pWnd->GetVertScrollBar(), pWnd->GetHorzScrollBar()})
        if (pBar)
            c.Add(pBar->sigScrolled.connect([this] { Hide(); }));
    if (QM::Editor::IUndoRedo* pUndo = pEdit->GetUndoRedo())
        c.Add(pUndo->sigAfterUndoRedo.connect([this] { OnUndoRedo(); }));
}

void CToolTipManager::AttachDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    try
    {
        auto pSemantic = std::dynamic_pointer_cast<QM::SyntaxParser::ISemanticParserBase>(
            pDocument->GetComponent(L"ISemanticParserBase"));
        if (!pSemantic)
            return;
        // The caret check waits for the end of the document's parse: the first semantic parser
        // of a page is its style sheet's, and a parser tells of its tree before its calls are
        // stored. The parse may end on the parser's thread: the check runs on ours.
        std::weak_ptr<CToolTipManager*> pSelf = m_pSelf;
        m_viewLinks.Add(pDocument->sigParsed.connect(
            [pSelf](QM::SyntaxParser::ISynxDocument*)
            {
                Win::PostToUIThread(
                    [pSelf]
                    {
                        if (auto p = pSelf.lock(); p && *p)
                            (*p)->OnSemanticParseDone();
                    });
            }));
    }
    catch (...)
    {
        // A document without a semantic parser has no caret help.
    }
}

void CToolTipManager::OnMouseMove(int x, int y, int)
{
    if (!IsEnabled())
        return;
    if (x == m_ptMouse.x && y == m_ptMouse.y)
        return;
    if (m_pTimers)
        m_pTimers->AddTimer(this);
    m_ptMouse = Win::POINT{x, y};
    if (m_pToolTip->IsVisible() && m_pToolTip->GetType() == QM::SDK::kToolTipMouse)
        m_pToolTip->Hide();
}

void CToolTipManager::OnButtonDown(int, int, int)
{
    Hide();
    m_bKeyboard = false;
    m_ptCallTyped.reset();
}

bool CToolTipManager::OnKeyDown(QM::Base::VK key)
{
    if (key.vk == 27)
    {
        Hide();
        m_bKeyboard = false;
        m_ptCallTyped.reset();
    }
    return false;
}

void CToolTipManager::OnSelectionChanged()
{
    if (!m_pToolTip->IsVisible())
    {
        try
        {
            QM::Editor::IViewEdit* pView = m_pApp->FindActiveViewEdit();
            if (!pView || !IsEnabled())
                return;
            QM::Editor::CTextIterator pos = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin;
            if (pos.GetPos() == QM::Base::CTextPoint(0, 0))
                return;
            --pos;
            if ((*pos).ch == L'(' || (*pos).ch == L',')
                m_ptCallTyped = pos.GetPos();
        }
        catch (...)
        {
        }
        return;
    }
    if (m_pToolTip->GetType() == QM::SDK::kToolTipMouse)
        m_pToolTip->Hide();
    else if (m_pToolTip->GetType() == QM::SDK::kToolTipKeyboard)
    {
        m_bKeyboard = true;
        UpdateKeyboardToolTip();
    }
}

void CToolTipManager::OnUndoRedo()
{
    if (m_pToolTip->IsVisible())
    {
        if (m_pToolTip->GetType() == QM::SDK::kToolTipKeyboard)
            m_bKeyboard = true;
        else if (m_pToolTip->GetType() == QM::SDK::kToolTipMouse)
            m_pToolTip->Hide();
    }
    UpdateKeyboardToolTip();
}

void CToolTipManager::OnSemanticParseDone()
{
    UpdateKeyboardToolTip();
}

HandlerPtr CToolTipManager::FindHoverHandler()
{
    // A copy: a handler may add or remove handlers while it is asked.
    const std::vector<HandlerPtr> aHandlers = m_aHandlers;
    for (const HandlerPtr& pHandler : aHandlers)
        if (pHandler->CheckPosition(m_ptMouse.x, m_ptMouse.y))
            return pHandler;
    return nullptr;
}

HandlerPtr CToolTipManager::FindCaretHandler()
{
    const std::vector<HandlerPtr> aHandlers = m_aHandlers;
    for (const HandlerPtr& pHandler : aHandlers)
        if (pHandler->CheckCaret())
            return pHandler;
    return nullptr;
}

void CToolTipManager::OnTimer()
{
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    try
    {
        if (!IsEnabled())
            return;
        QM::Editor::IViewEdit* pView = m_pApp->FindActiveViewEdit();
        if (!pView)
            return;
        if (QM::Editor::ISelection* pClick = pView->GetTextProcessor()->GetLinkSelection();
            pClick && pClick->m_nShown)
            return;
        Win::CWnd* pWnd = pView->GetWnd()->GetCWnd();
        if (!pWnd || Win::CWnd::GetFocus() != pWnd)
            return;
        const Win::RECT rc = pWnd->GetWindowRect();
        const Win::POINT ptCursor = Win::GetCursorPos();
        if (ptCursor.x < rc.left || ptCursor.x >= rc.right || ptCursor.y < rc.top || ptCursor.y >= rc.bottom)
            return;
        if (m_pToolTip->IsVisible())
            return;
        HandlerPtr pHandler = FindHoverHandler();
        if (!pHandler)
            return;
        Hide();
        Win::POINT pt = pHandler->GetScreenPoint();
        int nLineTop = CToolTip::kNoLine;
        if (pt.x == 0 && pt.y == 0)
        {
            pt = Win::GetCursorPos();
            pt.y -= 9;
        }
        else if (pt.y > ptCursor.y)
            // A tip placed below the row under the mouse goes above that row when there is no
            // room below it: never over the text the mouse rests on.
            nLineTop = RowTopAt(pView, ptCursor);
        m_pToolTip->SetDrawer(DrawerOf(pHandler.get()));
        m_pToolTip->ShowOffLine(pt.x, pt.y, nLineTop, pHandler->GetText(), QM::SDK::kToolTipMouse);
    }
    catch (...)
    {
    }
}

void CToolTipManager::UpdateKeyboardToolTip()
{
    try
    {
        if (!m_bKeyboard && !IsEnabled())
            return;
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        if (!pView)
            return;
        bool bTyped = false;
        if (!m_bKeyboard)
        {
            QM::Editor::CTextIterator pos =
                pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin;
            const QM::Base::CTextPoint caret = pos.GetPos();
            // A "(" typed before the caret on its line still waits; once the caret left it, no more.
            bTyped = m_ptCallTyped && m_ptCallTyped->y == caret.y && m_ptCallTyped->x < caret.x;
            if (!bTyped)
                m_ptCallTyped.reset();
            if (caret.x == 0 && caret.y == 0)
                return;
            --pos;
            const wchar_t ch = (*pos).ch;
            if (ch != L'(' && ch != L',' && !bTyped)
                return;
            if (pos.GetPos().x == 0 && pos.GetPos().y == 0)
                return;
        }
        m_bAskingTyped = bTyped;
        HandlerPtr pHandler = FindCaretHandler();
        m_bAskingTyped = false;
        if (!pHandler)
        {
            m_bKeyboard = false;
            m_pToolTip->Hide();
            return;
        }
        m_ptCallTyped.reset();
        m_bKeyboard = true;
        const QM::Editor::CTextIterator anchor = pHandler->GetTextPosition();
        Win::POINT pt = anchor == pView->GetDocBuffer()->Begin() ? Win::GetCursorPos() : TextPositionToScreen(anchor);
        m_pToolTip->SetDrawer(DrawerOf(pHandler.get()));
        m_pToolTip->Show(pt.x, pt.y, pHandler->GetText(), QM::SDK::kToolTipKeyboard);
    }
    catch (...)
    {
        m_bAskingTyped = false;
    }
}

int CToolTipManager::RowTopAt(QM::Editor::IViewEdit* pView, Win::POINT ptScreen)
{
    // The row of the view under the point, as the handlers find it: a point below the text
    // counts as its last line.
    QM::Editor::IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    const Win::POINT ptClient = pView->GetWnd()->ScreenToClient(ptScreen);
    const Win::POINT ptText = pVisible->ClientToText(ptClient.x, ptClient.y);
    QM::Editor::CViewTextIterator at = pView->GetViewBuffer()->Begin();
    at.SetPosByPoint(std::max(0, int(ptText.x)), std::max(0, int(ptText.y)), false, false);
    const Win::RECT rc = (*at).rc;
    return pView->GetWnd()->ClientToScreen(pVisible->TextToClient(rc.left, rc.top)).y;
}

Win::POINT CToolTipManager::TextPositionToScreen(const QM::Editor::CTextIterator& pos)
{
    QM::Editor::IViewEdit* pView = m_pApp->FindActiveViewEdit();
    if (!pView)
        return Win::POINT{0, 0};
    QM::Editor::CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetDocPos(pos);
    const QM::Editor::SViewCharData& cell = *it;
    const Win::POINT ptClient = pView->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top);
    return pView->GetWnd()->ClientToScreen(ptClient);
}
