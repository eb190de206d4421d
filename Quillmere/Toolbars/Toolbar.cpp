#include "Quillmere/Toolbars/Toolbar.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Toolbars/MenuToolbarButton.h"
#include "Quillmere/Toolbars/ToolbarHandlers.h"
#include "Quillmere/Toolbars/ToolbarResources.h"
#include "Win/Gui/Dialog.h"

using QM::Polyglot::CPolyglot;
using namespace Win;

namespace
{

int g_nToolbarNumber = 0;

constexpr DWORD kMainFrameBarStyle = WS_CHILD | WS_VISIBLE | Kit::CBRS_TOP | Kit::CBRS_GRIPPER |
                                     Kit::CBRS_TOOLTIPS | Kit::CBRS_FLYBY | Kit::CBRS_SIZE_DYNAMIC;

bool HasSize(const RECT& rc)
{
    return rc.right - rc.left != 0 && rc.bottom - rc.top != 0;
}

} // namespace

// ---- CToolbar ----------------------------------------------------------------------------------

int CToolbar::TakeToolbarNumber()
{
    return g_nToolbarNumber++;
}

void CToolbar::ResetToolbarNumbers()
{
    g_nToolbarNumber = 0;
}

CToolbar::~CToolbar()
{
    // The buttons' commands stay registered (identifiers are never reused) but act no more.
    auto* pStorage = QM::Base::IsAlive(m_pStorage) ? dynamic_cast<CCommandsStorage*>(m_pStorage) : nullptr;
    for (QM::SDK::ICommand* pCmd : m_aCommands)
    {
        if (pStorage)
            pStorage->WithdrawCommand(pCmd);
        else if (QM::Base::IsAlive(pCmd))
            pCmd->SetId(1); // another storage: the command's own withdrawn mark
    }
    if (IsWindow())
        DestroyWindow();
}

void CToolbar::CheckFrameAlive(CWnd* pParent)
{
    auto* pFrame = dynamic_cast<QM::SDK::IMainFrame*>(pParent);
    QM_CHECK_ALIVE(pFrame);
}

bool CToolbar::CreateBar(CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, DWORD dwStyle, UINT nID)
{
    QM_CHECK_ALIVE(pStorage);
    m_pStorage = pStorage;
    m_pParentWnd = pParent;
    return CreateEx(pParent, Kit::TBSTYLE_FLAT, dwStyle, RECT{1, 1, 1, 1}, nID);
}

void CToolbar::CheckChange()
{
    if (m_fnGuard)
        m_fnGuard();
}

int CToolbar::InsertOrThrow(const Kit::CToolBarButton& button, int nPosition)
{
    const int nIndex = InsertButton(button, nPosition);
    if (nIndex < 0)
        throw QM::SDK::CMenuException(L"Can't add Button to Toolbar!!!", __FILE__, __LINE__);
    return nIndex;
}

void CToolbar::AddButton(QM::SDK::ICommand* pCmd, int nPosition, RECT rect, BOOL bShowText)
{
    CheckCreated();
    CheckChange();
    QM_CHECK_ALIVE(m_pStorage);
    // The storage may hand back an equal command it holds already (and release this one); the
    // toolbar keeps the one that stays.
    const QM::SDK::SCommandRecord record = m_pStorage->AddCommand(pCmd, 0);
    m_aCommands.push_back(pCmd);
    Kit::CToolBarButton button(UINT(record.m_nId), record.m_nImage, CPolyglot::LoadStr(pCmd->GetCaption()));
    button.ShowText(bShowText != 0);
    if (const int nMask = pCmd->GetExtraData(); nMask != -1)
        button.SetTransparentColor(COLORREF(nMask));
    InsertOrThrow(button, nPosition);
    if (HasSize(rect))
        SetButtonRect(rect, nPosition);
}

void CToolbar::SetButtonStyle(int nIndex, UINT nStyle)
{
    Kit::CToolBar::SetButtonStyle(nIndex, nStyle);
}

template <class THandler>
THandler* CToolbar::InsertControl(Kit::CToolBarButton& button, THandler* pHandler, int nPosition,
                                  const RECT& rect)
{
    button.SetHandler(pHandler);
    try
    {
        InsertOrThrow(button, nPosition);
    }
    catch (...)
    {
        if (pHandler)
            pHandler->Release(); // it lets go of the button as it goes
        throw;
    }
    SetButtonRect(rect, nPosition);
    return pHandler;
}

QM::IBCG::IBCGComboBoxHL* CToolbar::AddComboBox(UINT nID, RECT rect, int nPosition, int nImage, DWORD dwStyle,
                                                int nDropDownHeight)
{
    CheckCreated();
    CheckChange();
    Kit::CToolBarComboBoxButton combo(nID, nImage, dwStyle, rect.right - rect.left);
    combo.SetDropDownHeight(nDropDownHeight);
    return InsertControl(combo, new CBCGComboBoxHandler, nPosition, rect);
}

QM::IBCG::IBCGEditBoxHL* CToolbar::AddEditBox(UINT nID, RECT rect, int nPosition, int nImage, DWORD dwStyle)
{
    CheckCreated();
    CheckChange();
    const int nWidth = rect.right - rect.left;
    Kit::CToolBarEditBoxButton edit(nID, nImage, dwStyle | WS_CHILD | WS_VISIBLE,
                                    nWidth != 0 ? nWidth : kDefaultEditWidth);
    return InsertControl(edit, new CBCGEditHandler, nPosition, rect);
}

QM::IBCG::IBCGStaticHL* CToolbar::AddStatic(UINT nID, RECT rect, std::wstring sText, int nPosition,
                                            bool bWantHandler)
{
    CheckCreated();
    CheckChange();
    Kit::CToolBarLabel label(nID, sText);
    return InsertControl(label, bWantHandler ? new CBCGStaticHandler : nullptr, nPosition, rect);
}

QM::SDK::IMenuItem* CToolbar::AddMenuButton(QM::SDK::ICommand* pCmd, int nPosition)
{
    CheckCreated();
    CheckChange();
    const CMenuToolbarButton button(m_pStorage, pCmd, true);
    const int nIndex = InsertOrThrow(button, nPosition);
    auto* pInserted = dynamic_cast<CMenuToolbarButton*>(GetButton(nIndex));
    QM_CHECK_ALIVE(pInserted);
    return pInserted;
}

void CToolbar::LoadButtons(UINT, const std::vector<std::pair<UINT, std::wstring>>&, const wchar_t*)
{
    // Only toolbars of child frames load resources.
}

void CToolbar::ReservedOperation()
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

int CToolbar::InsertSeparator(int nPosition)
{
    CheckChange();
    const int nIndex = Kit::CToolBar::InsertSeparator(nPosition);
    if (nIndex < 0)
        throw QM::SDK::CMenuException(L"Can't add Button to Toolbar!!!", __FILE__, __LINE__);
    return nIndex;
}

QM::SDK::IMenuItem* CToolbar::FindMenuButton(std::wstring sCaption)
{
    const std::wstring sText = CPolyglot::LoadStr(sCaption);
    for (int i = 0; i < GetCount(); ++i)
        if (auto* pButton = dynamic_cast<CMenuToolbarButton*>(GetButton(i));
            pButton && pButton->GetText() == sText)
            return pButton;
    return nullptr;
}

void CToolbar::SetButtonRect(RECT rect, int nIndex)
{
    if (nIndex == -1)
        nIndex = GetCount() - 1;
    Kit::CToolBar::SetButtonRect(nIndex, rect);
}

void CToolbar::GetButtonRect(RECT* pRect, int nIndex)
{
    // Every button, the first one too.
    if (pRect && nIndex >= 0 && nIndex < GetCount())
        *pRect = GetItemRect(nIndex);
}

void CToolbar::AdjustLayout()
{
    Kit::CToolBar::AdjustLayout();
}

void CToolbar::Show(BOOL bShow)
{
    if (IsWindow())
        ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CToolbar::Redraw()
{
    RedrawNow();
}

void CToolbar::FitToWidth(RECT* pRect)
{
    if (!IsWindow() || !pRect)
        return;
    const int nHeight = CalcFixedHeight();
    MoveWindow(0, 0, pRect->right - pRect->left, nHeight);
    pRect->top = 0;
    pRect->bottom = nHeight;
}

std::wstring CToolbar::GetButtonText(int nIndex)
{
    const Kit::CToolBarButton* pButton = GetButton(nIndex);
    return pButton ? pButton->GetText() : std::wstring();
}

int CToolbar::FindControlButton(QM::IBCG::IBCGControlHandler* pHandler)
{
    return HandlerToIndex(dynamic_cast<Kit::IToolBarControlHandler*>(pHandler));
}

void CToolbar::SetButtonImage(int nIndex, HICON hIcon)
{
    SetButtonIcon(nIndex, hIcon);
}

void CToolbar::OnSize(UINT nType, int cx, int cy)
{
    Kit::CToolBar::OnSize(nType, cx, cy);
    sigToolBarResized(this);
}

// ---- CMainToolbar --------------------------------------------------------------------------------

bool CMainToolbar::Create(CWnd* pParent, QM::SDK::ICommandsStorage* pStorage)
{
    CheckFrameAlive(pParent);
    RegisterHostToolbarResources();
    if (!CreateBar(pParent, pStorage, kMainFrameBarStyle, kMainToolbarId))
        return false;
    // Every screen here has more than 8 bits per pixel, so the hot images are always asked for.
    LoadToolBar(kResourceId, kHotBitmapId);
    for (int i = 0; i < GetCount(); ++i)
        if (GetButton(i)->GetID() == kAboutCommand)
            GetButton(i)->SetText(CPolyglot::LoadStr(L"&About"));
    Kit::CToolBar::AdjustLayout();
    m_bCreated = true;
    return true;
}

void CMainToolbar::CheckCreated()
{
    if (!m_bCreated)
        throw QM::SDK::CNotInitializeError(GetName(), __LINE__, __FILE__);
}

// ---- CMainFrameDynamicToolBar --------------------------------------------------------------------

bool CMainFrameDynamicToolBar::Create(CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, std::wstring sName)
{
    CheckFrameAlive(pParent);
    QM_CHECK_ALIVE(pStorage);
    m_sName = std::move(sName);
    if (!CreateBar(pParent, pStorage, kMainFrameBarStyle, kFirstDynamicId + UINT(TakeToolbarNumber())))
        return false;
    m_bCreated = true;
    return true;
}

void CMainFrameDynamicToolBar::CheckCreated()
{
    if (!m_bCreated)
        throw QM::SDK::CNotInitializeError(GetName(), __LINE__, __FILE__);
}

// ---- CSimpleToolbar ----------------------------------------------------------------------------

bool CSimpleToolbar::Create(CWnd* pParent, QM::SDK::ICommandsStorage* pStorage)
{
    QM_CHECK_ALIVE(pStorage);
    // Every screen here has more than 8 bits per pixel.
    const UINT nID = UINT(TakeToolbarNumber()) + kDeepColourOffset;
    return CreateBar(pParent, pStorage,
                     m_dwExtraStyle | WS_CHILD | WS_VISIBLE | Kit::CBRS_GRIPPER | Kit::CBRS_HIDE_INPLACE,
                     nID);
}

// ---- CResourceToolBar ----------------------------------------------------------------------------

bool CResourceToolBar::Create(CWnd* pParent, QM::SDK::ICommandsStorage* pStorage, std::wstring sName)
{
    QM_CHECK_ALIVE(pStorage);
    m_sName = std::move(sName);
    const DWORD dwStyle = m_dwExtraStyle | WS_CHILD | WS_VISIBLE | Kit::CBRS_GRIPPER | Kit::CBRS_BORDER_ANY |
                          Kit::CBRS_TOOLTIPS | Kit::CBRS_SIZE_DYNAMIC;
    return CreateBar(pParent, pStorage, dwStyle, kFirstResourceId + UINT(TakeToolbarNumber()));
}

void CResourceToolBar::LoadButtons(UINT nResourceId,
                                   const std::vector<std::pair<UINT, std::wstring>>& buttons,
                                   const wchar_t* pszModule)
{
    m_sModule = pszModule ? pszModule : L"";
    // The images stay the toolbar's own: the identifiers below are not the resource's.
    if (!LoadToolBar(nResourceId, 0, true, m_sModule))
        return;
    std::size_t k = 0;
    for (int i = 0; i < GetCount() && k < buttons.size(); ++i)
    {
        Kit::CToolBarButton* pButton = GetButton(i);
        if (pButton->IsSeparator() || pButton->GetID() == 0)
            continue;
        pButton->SetID(buttons[k].first);
        pButton->SetText(buttons[k].second);
        ++k;
    }
}
