#include "Editor/Components/AcCtrl/AcListBox.h"

#include "Editor/Components/View/TextHelper.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>

namespace QM::Editor
{

namespace
{

constexpr const char* kListBoxSource = "Components\\AcCtrl\\AcListBox";
// The popup's first size and its largest height.
constexpr int kSizeLimit = 200;

bool KeyDown(int nKey)
{
    return Win::GetKeyState(nKey) < 0;
}

// The rows sit inside a one-pixel frame, which keeps the list apart from
// the text under it.
Win::RECT InsideFrame(Win::RECT rc)
{
    return Win::RECT{rc.left + 1, rc.top + 1, std::max(rc.left + 1, rc.right - 1),
                     std::max(rc.top + 1, rc.bottom - 1)};
}

// The keys that move in a list of two or more rows.
bool IsMoveKey(int nKey)
{
    return nKey == Win::VK_PRIOR || nKey == Win::VK_NEXT || nKey == Win::VK_END || nKey == Win::VK_HOME ||
           nKey == Win::VK_UP || nKey == Win::VK_DOWN;
}

bool Contains(const Win::RECT& rc, Win::POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

} // namespace

CACListBox::CACListBox() = default;

CACListBox::~CACListBox()
{
    m_aConnections.clear();
    if (IsWindow())
        DestroyWindow();
    m_nValid = QM::Base::kValidDestroyed;
}

void CACListBox::CreateFor(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 212, kListBoxSource);
    IWnd* pWnd = pView->GetWnd();
    QM::Base::CheckAlive(QM::Base::IsAlive(pWnd), 213, kListBoxSource);
    m_pView = pView;
    m_pViewWnd = pWnd->GetCWnd();
    m_aConnections.emplace_back(
        pView->GetUndoRedo()->sigModified.connect([this](bool) { OnUndoRecordAdded(); }));
    m_aConnections.emplace_back(
        pWnd->sigPreTranslate.connect([this](Win::MSG* pMsg, Win::CWnd*) { return HookViewMessage(pMsg); }));
    m_aConnections.emplace_back(
        pWnd->sigKillFocus.connect([this](Win::CWnd* pNew) { OnViewKillFocus(pNew); }));
    // A popup that never becomes the active window: the view keeps the keyboard.
    if (!Create(m_pViewWnd, 0, Win::RECT{0, 0, kSizeLimit, kSizeLimit}, Win::WS_POPUP | Win::WS_THICKFRAME,
                std::wstring(), Win::WS_EX_NOACTIVATE))
        throw QM::Base::CWorkError(std::string("Can't show AC ListBox"), 227, kListBoxSource);
    m_list.CreateList(this);
    ShowWindow(Win::SW_HIDE);
}

bool CACListBox::IsShown() const
{
    return IsWindow() && IsWindowVisible();
}

void CACListBox::OnPaint()
{
    Win::CPaintDC dc(this);
    dc.FillSolidRect(GetClientRect(), Win::GetSysColor(Win::COLOR_BTNSHADOW));
}

void CACListBox::OnSize(Win::UINT, int, int)
{
    if (!m_list.IsWindow())
        return;
    m_list.MoveWindow(InsideFrame(GetClientRect()));
    m_list.SelectItem(m_list.GetSelected());
}

std::wstring CACListBox::GetExtraWordChars()
{
    try
    {
        QM::SDK::IApplication* pApp = m_pView->GetApplication();
        QM::SDK::IDocManager* pDocs = pApp ? pApp->GetDocManager() : nullptr;
        auto* pDocument =
            dynamic_cast<QM::SDK::IStandartDocument*>(pDocs ? pDocs->GetActiveDocument() : nullptr);
        if (!pDocument)
            return {};
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            pApp->GetComponent(L"IParserComponent"));
        QM::SyntaxParser::ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx =
            pManager ? pManager->GetDocument(pDocument) : nullptr;
        if (!pSynx)
            return {};
        const QM::Base::CTextPoint caret =
            m_pView->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
        std::unique_ptr<QM::SyntaxParser::ICodeArea> pArea =
            pSynx->GetStructuresKeeper()->GetCodeAreaAt(caret.x, caret.y);
        return pArea ? pArea->GetWordChars() : std::wstring();
    }
    catch (const QM::Base::CException&)
    {
        // No document, no parser document or a parser error: the delimiters alone decide.
        return {};
    }
}

std::wstring CACListBox::ComputePrefix()
{
    return TextHelper::GetACPrefix(m_pView, GetExtraWordChars());
}

void CACListBox::ShowItems(Win::POINT ptScreen, const std::vector<std::shared_ptr<IACItem>>& aItems)
{
    m_list.Items().SetItems(aItems);
    m_sPrefix = ComputePrefix();
    m_list.Items().Filter(m_sPrefix);
    m_list.ItemsChanged();
    if (m_list.Items().GetVisibleCount() == 0)
    {
        HideList();
        return;
    }
    const Win::RECT rcWindow = GetWindowRect();
    Win::RECT rc{ptScreen.x, ptScreen.y, ptScreen.x + (rcWindow.right - rcWindow.left),
                 ptScreen.y + (rcWindow.bottom - rcWindow.top)};
    MoveWindow(PlaceAtCaret(rc));
    ShowWindow(Win::SW_SHOWNOACTIVATE);
    m_list.MoveWindow(InsideFrame(GetClientRect()));
    m_list.ShowWindow(Win::SW_SHOWNOACTIVATE);
    m_list.ScrollToTop();
    m_bShown = true;
    // The view sets it again once the focus is back where it was.
    m_bCloseOnFocusLoss = false;
    m_list.SelectItem(m_list.Items().FindFirstMatch(m_sPrefix));
}

Win::RECT CACListBox::PlaceAtCaret(Win::RECT rc)
{
    IWnd* pWnd = m_pView->GetWnd();
    const int nLine = m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    Win::POINT pt = pWnd->ClientToScreen(m_pView->GetTextProcessor()->GetVisible()->GetCaretClientPos());
    pt.y += nLine;
    const int nWidth = rc.right - rc.left;
    const int nHeight = std::min(kSizeLimit, m_list.GetRowHeight() * (m_list.Items().GetVisibleCount() + 1));
    rc = Win::RECT{pt.x, pt.y, pt.x + nWidth, pt.y + nHeight};
    Win::RECT rcView{};
    pWnd->GetClientRect(&rcView);
    const Win::POINT viewBottomRight = pWnd->ClientToScreen(Win::POINT{rcView.right, rcView.bottom});
    if (rc.bottom > viewBottomRight.y)
    {
        // Above the caret's line instead.
        rc.bottom = pt.y - nLine;
        rc.top = rc.bottom - nHeight;
    }
    if (rc.right > viewBottomRight.x)
    {
        rc.left -= rc.right - viewBottomRight.x;
        rc.right = viewBottomRight.x;
    }
    return rc;
}

void CACListBox::Refilter()
{
    m_sPrefix = ComputePrefix();
    if (m_sPrefix.empty())
    {
        HideList();
        return;
    }
    m_list.Items().Filter(m_sPrefix);
    m_list.ItemsChanged();
    const int nFirst = m_list.Items().FindFirstMatch(m_sPrefix);
    if (nFirst < 0)
    {
        // Out of sight, not closed: a later keystroke may match again.
        ShowWindow(Win::SW_HIDE);
        m_list.ShowWindow(Win::SW_HIDE);
        return;
    }
    MoveWindow(PlaceAtCaret(GetWindowRect()));
    if (!IsWindowVisible())
    {
        ShowWindow(Win::SW_SHOWNOACTIVATE);
        m_list.ShowWindow(Win::SW_SHOWNOACTIVATE);
    }
    m_list.Invalidate(true);
    m_list.UpdateWindow();
    m_list.SelectItem(nFirst);
}

void CACListBox::HideList()
{
    if (IsWindow())
        ShowWindow(Win::SW_HIDE);
    // A description goes with its list.
    if (m_bDescriptionShown)
    {
        m_bDescriptionShown = false;
        try
        {
            if (QM::SDK::IApplication* pApp = m_pView ? m_pView->GetApplication() : nullptr)
                if (QM::SDK::IToolTipManager* pTips = pApp->GetMainFrame()->GetToolTipManager())
                    pTips->Hide();
        }
        catch (const QM::Base::CException&)
        {
        }
    }
    m_bCloseOnFocusLoss = false;
    m_bShown = false;
}

void CACListBox::OnUndoRecordAdded()
{
    if (m_bShown)
        Refilter();
}

bool CACListBox::IsListKey(int nKey) const
{
    if (KeyDown(Win::VK_SHIFT) || KeyDown(Win::VK_CONTROL))
        return false;
    if (nKey == Win::VK_TAB || nKey == Win::VK_RETURN || nKey == Win::VK_ESCAPE)
        return true;
    return IsMoveKey(nKey) && m_list.Items().GetVisibleCount() > 1;
}

bool CACListBox::IsCloseKey(int nKey) const
{
    switch (nKey)
    {
    case Win::VK_TAB: // here only with Shift or Ctrl held
    case Win::VK_CONTROL:
    case Win::VK_MENU:
    case Win::VK_SPACE:
    case Win::VK_LEFT:
    case Win::VK_RIGHT:
    case 106: // keypad multiply, add, separator
    case 107:
    case 108:
    case 186: // ; = , on a US layout
    case 187:
    case 188:
    case 192: // `
    case 219: // [
    case 221: // ] ' and OEM 8
    case 222:
    case 223:
        return true;
    default:
        break;
    }
    if (m_list.Items().GetVisibleCount() == 1 && IsMoveKey(nKey))
        return true;
    if (!KeyDown(Win::VK_SHIFT))
        return nKey == 189; // minus
    // The shifted digit row and ">".
    return (nKey >= '0' && nKey <= '9') || nKey == 190;
}

bool CACListBox::HookViewMessage(Win::MSG* pMsg)
{
    if (!pMsg || !IsShown())
        return false;
    // A message of the popup or its rows (the view's window owns the popup,
    // so their input passes here too), or one whose point lies on the popup.
    const bool bOnList = pMsg->hwnd == GetSafeHwnd() || pMsg->hwnd == m_list.GetSafeHwnd() ||
                         Contains(GetWindowRect(), pMsg->pt);
    switch (pMsg->message)
    {
    case Win::WM_MOUSEWHEEL:
        if (bOnList)
        {
            m_list.SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
            return true;
        }
        HideList();
        return false;
    case Win::WM_LBUTTONDOWN:
    case Win::WM_RBUTTONDOWN:
    case Win::WM_MBUTTONDOWN:
        if (!bOnList)
            HideList();
        return false;
    case Win::WM_KEYDOWN:
        break;
    default:
        return false;
    }
    const int nKey = static_cast<int>(pMsg->wParam);
    if (nKey == Win::VK_BACK)
    {
        // The character is not deleted yet: the list stays only when a word
        // remains before the caret, and refilters after the deletion.
        if (m_sPrefix.empty() || !TextHelper::IsACWordChar(m_sPrefix.back(), {}))
            HideList();
        else
        {
            const std::wstring sExtra = GetExtraWordChars();
            const std::wstring sWord = TextHelper::GetACPrefix(m_pView, sExtra);
            if (sWord.empty() || !TextHelper::IsACWordChar(sWord.back(), sExtra))
                HideList();
        }
        return false;
    }
    if (IsListKey(nKey))
    {
        m_list.SendMessage(Win::WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return true;
    }
    if (IsCloseKey(nKey))
        HideList();
    return false;
}

void CACListBox::OnViewKillFocus(Win::CWnd* pNewFocus)
{
    if (m_bSkipFocusLoss)
    {
        m_bSkipFocusLoss = false;
        return;
    }
    if (m_bCloseOnFocusLoss && pNewFocus != this && pNewFocus != &m_list)
        HideList();
}

void CACListBox::FocusView()
{
    m_bSkipFocusLoss = true;
    if (m_pViewWnd && m_pViewWnd->IsWindow())
        m_pViewWnd->SetFocus();
}

void CACListBox::ApplySelected()
{
    HideList();
    try
    {
        const int nSelected = std::max(0, m_list.GetSelected());
        const auto& aVisible = m_list.Items().GetVisible();
        if (nSelected >= static_cast<int>(aVisible.size()))
            return;
        // The item may change the text, which refilters a shown list: hold it.
        const std::shared_ptr<IACItem> pItem = aVisible[static_cast<size_t>(nSelected)];
        pItem->Apply();
        m_pView->sigACItemApplied(pItem);
    }
    catch (...)
    {
        // Notably no active edit view: the list simply closes.
        HideList();
    }
}

void CACListBox::ShowDescription()
{
    try
    {
        QM::SDK::IApplication* pApp = m_pView ? m_pView->GetApplication() : nullptr;
        QM::SDK::IToolTipManager* pTips = pApp ? pApp->GetMainFrame()->GetToolTipManager() : nullptr;
        const auto& aItems = m_list.Items().GetVisible();
        if (!pTips || aItems.empty() || !m_list.IsWindow())
            return;
        const int nRow = std::clamp(m_list.GetSelected(), 0, int(aItems.size()) - 1);
        const std::shared_ptr<IACItem>& pItem = aItems[size_t(nRow)];
        const std::wstring sText = pItem->GetDescription();
        if (sText.empty())
        {
            pTips->Hide();
            return;
        }
        // Beside the row: its lower-right corner on the screen.
        const Win::RECT rc = m_list.GetRowRect(nRow);
        Win::POINT pt{rc.right, rc.bottom};
        m_list.ClientToScreen(&pt);
        pTips->ShowToolTip(sText, pItem->GetToolTipPainter(), pt.x, pt.y, QM::SDK::kToolTipKeyboard);
        m_bDescriptionShown = true;
    }
    catch (const QM::Base::CException&)
    {
        // No frame or no manager: no description.
    }
}

} // namespace QM::Editor
