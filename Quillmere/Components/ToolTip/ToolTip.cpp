#include "Quillmere/Components/ToolTip/ToolTip.h"

#include "Interface/SDK/IToolTipManager.h"
#include "Lib/helpers/HtmlText.h"
#include "Win/Gui/Messages.h"

using namespace Win;
using QM::Base::ReplaceAll;

class CToolTip::CDrawerAdapter : public Kit::IToolTipPainter
{
public:
    explicit CDrawerAdapter(QM::SDK::ICustomToolTipDrawer* pDrawer) : m_pDrawer(pDrawer) {}
    virtual ~CDrawerAdapter() = default;
    void AdjustSize(SIZE& size) override { m_pDrawer->AdjustSize(size); }
    void Draw(CDC* pDC, const RECT& rcClient) override { m_pDrawer->Draw(pDC, rcClient); }
    QM::SDK::ICustomToolTipDrawer* m_pDrawer;
};

CToolTip::CToolTip()
{
    SetEscapeSequences(true);
}

CToolTip::~CToolTip()
{
    SetPainter(nullptr);
}

bool CToolTip::Create(CWnd* pParent, bool bBalloon)
{
    m_pParent = pParent;
    return CPPToolTip::Create(pParent, bBalloon);
}

void CToolTip::SetDrawer(QM::SDK::ICustomToolTipDrawer* pDrawer)
{
    if (m_pAdapter && m_pAdapter->m_pDrawer == pDrawer)
        return;
    SetPainter(nullptr);
    m_pAdapter = pDrawer ? std::make_unique<CDrawerAdapter>(pDrawer) : nullptr;
    SetPainter(m_pAdapter.get());
}

void CToolTip::PrepareText(std::wstring& sText)
{
    sText = QM::Base::PlainToHtml(sText);
}

void CToolTip::ShowAt(int x, int y, const std::wstring& sText, int nLineTop)
{
    if (sText.empty())
    {
        HideToolTip();
        return;
    }
    if (m_pParent && m_pParent->IsWindow())
        SetMaxWidth(int(m_pParent->GetClientRect().right - m_pParent->GetClientRect().left));
    ShowToolTip(POINT{x, y}, sText, nLineTop);
    // The move that led to the tip is spent: drop those still queued for the parent, and
    // remember where the cursor is so a report of that same place does not hide the tip.
    if (m_pParent && m_pParent->IsWindow())
        RemovePendingMessages(m_pParent->GetSafeHwnd(), WM_MOUSEMOVE, WM_MOUSEMOVE);
    m_ptCursorAtShow = GetCursorPos();
}

bool CToolTip::IsShown()
{
    return IsWindow() && IsWindowVisible();
}

bool CToolTip::IsMoveSinceShow(const MSG* pMsg) const
{
    const POINT pt = GetCursorPos();
    return !(pt.x == m_ptCursorAtShow.x && pt.y == m_ptCursorAtShow.y) || pMsg->message == WM_MOUSEWHEEL;
}

bool CToolTip::RelayEvent(MSG* pMsg)
{
    if (!pMsg)
        return false;
    // The parent is the main frame: the focus is in its window when it is the frame or any
    // window inside it (a text view).
    CWnd* pFocus = CWnd::GetFocus();
    const bool bOurs = pFocus && (pFocus == this || pFocus == m_pParent ||
                                  (m_pParent && m_pParent->IsChild(pFocus)));
    if (bOurs)
        return FilterMessage(pMsg);
    HideToolTip();
    return false;
}

bool CACKeyboardToolTip::FilterMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
    {
        HideToolTip();
        return true;
    }
    return false;
}

namespace
{

// Non-client mouse messages, which the layer does not name.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;

// What the mouse and block tips do with a relayed message: moves hide a shown tip, keys and
// clicks hide it; nothing is consumed.
bool HidesLikeMouseTip(CToolTip& tip, MSG* pMsg, bool bMovedSinceShow)
{
    switch (pMsg->message)
    {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_MOUSEWHEEL:
        if (tip.IsShown() && bMovedSinceShow)
            tip.HideToolTip();
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        tip.HideToolTip();
        break;
    default:
        break;
    }
    return false;
}

} // namespace

bool CACMouseToolTip::FilterMessage(MSG* pMsg)
{
    return HidesLikeMouseTip(*this, pMsg, IsMoveSinceShow(pMsg));
}

bool CCollapseBlockToolTip::FilterMessage(MSG* pMsg)
{
    return HidesLikeMouseTip(*this, pMsg, IsMoveSinceShow(pMsg));
}

void CCollapseBlockToolTip::PrepareText(std::wstring& sText)
{
    sText = QM::Base::EscapeEntities(sText);
    ReplaceAll(sText, L"\r\n", L"<br>");
    ReplaceAll(sText, L"\t", L"    ");
    ReplaceAll(sText, L"\n", L"<br>");
}
