#include "PagePeek/components/Ui/FrameToolBar.h"

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Checks.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/localserver/LocalPhpServer.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "Kit/ToolBar.h"
#include "Win/Color.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

namespace
{

constexpr Win::RECT kHidden{-1, -1, -1, -1};
// Combo box notification: a choice from the list is complete.
constexpr int kCbnSelEndOk = 9;
constexpr Win::UINT kCbsDropDown = 2;

std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return s;
}

bool IsRightAlignedButton(const SButtonInfo& record)
{
    return record.m_pCommand && record.m_pCommand->IsRightAligned();
}

} // namespace

SToolBarLayout LayOutButtons(const std::vector<SButtonInfo>& vRecords, int cxClient, int cyClient)
{
    SToolBarLayout layout;
    layout.vRects.assign(vRecords.size(), kHidden);
    // Left sweep: every record but a combo box that asks for the right side; a right-aligned
    // button takes part too, so the free area starts after its width as well.
    int x = 0;
    for (std::size_t i = 0; i < vRecords.size(); ++i)
    {
        const SButtonInfo& record = vRecords[i];
        if (record.m_nRightAligned && (!record.m_pCommand || record.m_pCommand->IsRightAligned()))
            continue;
        if (!record.m_nShown)
        {
            layout.vRects[i] = kHidden;
            continue;
        }
        layout.vRects[i] = Win::RECT{x + 2, 2, x + 2 + record.m_nWidth, record.m_nHeight};
        x += 2 + record.m_nWidth + 2;
    }
    // Right sweep, last to first.
    int r = cxClient;
    for (std::size_t i = vRecords.size(); i-- > 0;)
    {
        const SButtonInfo& record = vRecords[i];
        if (!IsRightAlignedButton(record) && !record.m_nRightAligned)
            continue;
        if (!record.m_nShown)
        {
            layout.vRects[i] = kHidden;
            continue;
        }
        layout.vRects[i] = Win::RECT{r - record.m_nWidth - 2, 2, r - 2, record.m_nHeight};
        r -= record.m_nWidth + 4;
    }
    layout.rcFree = Win::RECT{x, 0, r, cyClient};
    return layout;
}

// ---- CFrameToolBar -------------------------------------------------------------------------------

CFrameToolBar::CFrameToolBar(CFrameStorage* pFrameStorage, std::wstring sName, int nDockStyle)
    : m_nDockStyle(nDockStyle), m_pFrameStorage(pFrameStorage),
      m_pUIManager(pFrameStorage ? pFrameStorage->GetUIManager() : nullptr), m_sName(std::move(sName))
{
}

CFrameToolBar::~CFrameToolBar()
{
    // A multi-command forgets a frame's buttons only when the frame is destroyed, which may come
    // after this toolbar went (its frame storage goes first): those buttons wait for it.
    for (std::unique_ptr<CToolBarButton>& pButton : m_vOwned)
        if (pButton && pButton->Orphan())
            (void)pButton.release();
}

Win::SIZE CFrameToolBar::GetClientSize() const
{
    auto* pWnd = dynamic_cast<Win::CWnd*>(m_pToolBar);
    if (!pWnd || !pWnd->IsWindow())
        return Win::SIZE{0, 0};
    const Win::RECT rc = pWnd->GetClientRect();
    return Win::SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CFrameToolBar::Create()
{
    std::erase(m_vCommands, nullptr);
    QM::SDK::IChildFrame* pFrame = m_pFrameStorage->GetFrame();
    m_pToolBar = pFrame ? pFrame->AddToolBar(m_nDockStyle, m_sName) : nullptr;
    m_pFrameStorage->FillToolBar(this);
    if (pFrame)
        pFrame->RecalcLayout();
}

void RegisterToolBarResources()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    const Win::COLORREF crMask = Win::RGB(192, 192, 192);
    Kit::SToolBarResource modes;
    modes.cxImage = 67;
    modes.cyImage = 16;
    modes.cxButton = 67 + 4;
    modes.cyButton = 20;
    modes.aIDs = {30518, 30519, 30520, 30532, 30533, 30536};
    modes.crMask = crMask;
    Kit::SToolBarResource navigation;
    navigation.cxImage = 16;
    navigation.cyImage = 16;
    navigation.aIDs = {30523, 30524, 30525, 30526, 30527, 30530, 30531};
    navigation.crMask = crMask;
    if (!modes.bmImages.LoadBitmap(CModeSelectToolBar::kBitmapId, kModuleName) ||
        !navigation.bmImages.LoadBitmap(CNavigateToolBar::kBitmapId, kModuleName))
        return;
    Kit::RegisterToolBarResource(CModeSelectToolBar::kBitmapId, std::move(modes), kModuleName);
    Kit::RegisterToolBarResource(CNavigateToolBar::kBitmapId, std::move(navigation), kModuleName);
    s_bDone = true;
}

void CFrameToolBar::LoadImages(unsigned nBitmapId, int nCheckLine)
{
    // The pictures are the library's own resources, registered with the library.
    RegisterToolBarResources();
    Check(Kit::FindToolBarResource(nBitmapId, kModuleName) != nullptr, "hInstModule != NULL", nCheckLine, kSource);
    if (!m_pToolBar)
        return;
    m_pToolBar->LoadButtons(nBitmapId, m_vImageList, kModuleName);
    m_vUnclaimed.clear();
    for (int i = int(m_vImageList.size()); i < m_pToolBar->GetButtonCount(); ++i)
        m_vUnclaimed.push_back(i);
}

void CFrameToolBar::OnItemInserted(int nPosition)
{
    for (int& nIndex : m_vUnclaimed)
        if (nIndex >= nPosition)
            ++nIndex;
}

void CFrameToolBar::AddFrameCommand(CToolBarButton* pCmd, int nPosition, int nCommandId, const std::wstring& sCaption)
{
    if (!pCmd)
        return;
    m_vOwned.emplace_back(pCmd);
    SButtonInfo record;
    record.m_pCommand = pCmd;
    record.m_nWidth = 18;
    record.m_nHeight = 18;
    record.m_nIndex = nPosition;
    m_vButtonsInfo.push_back(record);
    m_vImageList.emplace_back(Win::UINT(nCommandId), sCaption);

    SMultiCommandInfo info;
    info.m_sCommandName = pCmd->GetName();
    info.m_nCommandId = nCommandId;
    info.m_sCaption = pCmd->GetCaption();
    info.m_vHotKeys = pCmd->GetDefaultHotKeys();
    // The frame of this toolbar (the one being built is the current one).
    if (QM::SDK::IMultiCommandManager* pMulti = m_pUIManager ? m_pUIManager->GetMultiCommand(info) : nullptr)
    {
        pMulti->AddHandler(m_pFrameStorage->GetFrame(), pCmd);
        pCmd->SetBound();
    }

    if (pCmd->IsEnabledWord())
        m_vCommands.push_back(pCmd);
    else
        m_vHiddenCommands.push_back(record);
}

int CFrameToolBar::AddButton(QM::SDK::ICommand* pCmd, std::shared_ptr<void> pOwner, int nRightAligned)
{
    if (!pCmd || !m_pToolBar)
        return 0;
    // The host's command storage owns the button from here on, as every command it holds.
    auto* pButton =
        new CCustomButton(m_pUIManager, pCmd, std::move(pOwner), nRightAligned != 0, m_pFrameStorage->GetFrame());
    QM::SDK::ICommand* pFace = pButton;
    const Win::HICON hIcon = pCmd->GetImageResourceId();
    // A picture and its caption beside it; a caption alone without one.
    m_pToolBar->AddButton(pFace, -1, Win::RECT{}, hIcon ? 1 : 0);
    const std::wstring sCaption = pCmd->GetCaption();
    for (int i = 0; i < m_pToolBar->GetButtonCount(); ++i)
        if (m_pToolBar->GetButtonText(i) == sCaption)
        {
            if (hIcon)
                m_pToolBar->SetButtonImage(i, hIcon);
            SButtonInfo record;
            record.m_pCommand = pButton;
            // As wide as a mode button, or as its picture and caption need: a narrower place
            // showed the caption cut at both ends.
            record.m_nWidth = 67;
            if (auto* pKit = dynamic_cast<Kit::CToolBar*>(m_pToolBar))
                if (const Kit::CToolBarButton* pShown = pKit->GetButton(i))
                    record.m_nWidth = std::max(record.m_nWidth, int(pShown->GetNeededSize().cx));
            record.m_nHeight = 18;
            record.m_nIndex = i;
            m_vButtonsInfo.push_back(record);
            break;
        }
    return 0;
}

int CFrameToolBar::FindButton(const std::wstring& sCaption)
{
    if (!m_pToolBar)
        return 0;
    for (int i = 0; i < m_pToolBar->GetButtonCount(); ++i)
        if (m_pToolBar->GetButtonText(i) == sCaption)
            return i;
    return 0;
}

void CFrameToolBar::SetButtonInfo(int nWidth, int nHeight, unsigned nPosition)
{
    Check(nPosition < m_vButtonsInfo.size(), "nPos < m_vButtonsInfo.size()", 297, CFrameToolBar::kSource);
    m_vButtonsInfo[nPosition].m_nWidth = nWidth;
    m_vButtonsInfo[nPosition].m_nHeight = nHeight;
    RecalcLayout(GetClientSize().cx);
}

QM::IBCG::IBCGComboBoxHL* CFrameToolBar::AddComboBox(int nId, int nWidth, int nHeight, int nRightAligned, int nStyle,
                                                     int nExtra)
{
    if (!m_pToolBar)
        return nullptr;
    QM::IBCG::IBCGComboBoxHL* pControl =
        m_pToolBar->AddComboBox(Win::UINT(nId), Win::RECT{}, -1, -1, Win::DWORD(nStyle), 150);
    SButtonInfo record;
    record.m_nWidth = nWidth;
    record.m_nHeight = nHeight;
    record.m_nIndex = m_pToolBar->FindControlButton(pControl);
    record.m_nRightAligned = nRightAligned;
    m_vButtonsInfo.push_back(record);
    return pControl;
}

int CFrameToolBar::GetButtonIndex(QM::SDK::IMultiCommandHandler* pCmd)
{
    for (const SButtonInfo& record : m_vButtonsInfo)
        if (record.m_pCommand && static_cast<QM::SDK::IMultiCommandHandler*>(record.m_pCommand) == pCmd)
            return record.m_nIndex;
    return -1;
}

void CFrameToolBar::ShowItem(int nItemIndex, bool bShow)
{
    auto itRecord = std::find_if(m_vButtonsInfo.begin(), m_vButtonsInfo.end(),
                                 [nItemIndex](const SButtonInfo& r) { return r.m_nIndex == nItemIndex; });
    if (itRecord != m_vButtonsInfo.end())
        itRecord->m_nShown = bShow ? 1 : 0;
    else
    {
        auto itHidden = std::find_if(m_vHiddenCommands.begin(), m_vHiddenCommands.end(),
                                     [nItemIndex](const SButtonInfo& r) { return r.m_nIndex == nItemIndex; });
        if (itHidden != m_vHiddenCommands.end())
            itHidden->m_nShown = bShow ? 1 : 0;
    }
    RecalcLayout(GetClientSize().cx);
}

void CFrameToolBar::ShowModeItems(bool bShow)
{
    for (int nIndex : m_vModeItems)
        ShowItem(nIndex, bShow);
}

void CFrameToolBar::RecalcLayout(int)
{
    auto* pWnd = dynamic_cast<Win::CWnd*>(m_pToolBar);
    if (!pWnd || !pWnd->IsWindow())
        return;
    const Win::SIZE size = GetClientSize();
    const SToolBarLayout layout = LayOutButtons(m_vButtonsInfo, size.cx, size.cy);
    for (std::size_t i = 0; i < m_vButtonsInfo.size(); ++i)
        m_pToolBar->SetButtonRect(layout.vRects[i], m_vButtonsInfo[i].m_nIndex);
    // The resource's placeholders that no command took stay off the bar.
    for (int nIndex : m_vUnclaimed)
        m_pToolBar->SetButtonRect(kHidden, nIndex);
    m_rcFree = layout.rcFree;
}

// ---- CModeSelectToolBar --------------------------------------------------------------------------

CModeSelectToolBar::CModeSelectToolBar(CFrameStorage* pFrameStorage)
    : CFrameToolBar(pFrameStorage, L"Html toolbar", 0x8000)
{
}

void CModeSelectToolBar::Create()
{
    CFrameToolBar::Create();
    LoadImages(kBitmapId, 510);
}

void CModeSelectToolBar::FitToWindow()
{
    RecalcLayout(GetClientSize().cx);
}

// ---- CNavigateToolBar ----------------------------------------------------------------------------

CNavigateToolBar::CNavigateToolBar(CFrameStorage* pFrameStorage)
    : CFrameToolBar(pFrameStorage, L"Navigate toolbar", 0x2820)
{
}

CNavigateToolBar::~CNavigateToolBar() = default;

void CNavigateToolBar::Create()
{
    CFrameToolBar::Create();
    Win::SIZE size = GetClientSize();
    m_rcFree = Win::RECT{int(m_vButtonsInfo.size()) * 16, 0, size.cx, size.cy};
    LoadImages(kBitmapId, 483);
    CreateUrlBox(kUrlBoxPosition);
    RecalcLayout(size.cx);
    size = GetClientSize();
    RecalcLayout(size.cx);
}

void CNavigateToolBar::CreateUrlBox(int nPosition)
{
    m_pUrlBox = std::make_unique<CUrlComboBox>();
    if (!m_pToolBar || !m_pUrlBox->Create(int(kCbsDropDown), Win::RECT{1, 1, 30, 30}, m_pToolBar, nPosition))
        m_pUrlBox.reset();
    else
        OnItemInserted(nPosition);
}

void CNavigateToolBar::RecalcLayout(int nWidth)
{
    CFrameToolBar::RecalcLayout(nWidth);
    if (!m_pUrlBox)
        return;
    if (m_bUrlBoxShown)
        m_pUrlBox->Move(m_rcFree.left, m_rcFree.top, m_rcFree.right, m_rcFree.bottom);
    else
        m_pUrlBox->Move(-1, -1, -1, -1);
}

void CNavigateToolBar::ShowUrlBox(bool bShow)
{
    m_bUrlBoxShown = bShow;
    RecalcLayout(GetClientSize().cx);
}

std::wstring CNavigateToolBar::BuildUrl(const std::wstring& sPath)
{
    if (!m_nViaWebServer)
        return sPath;
    QM::SDK::IApplication* pApp = m_pUIManager ? m_pUIManager->GetApplication() : nullptr;
    return QM::Base::ServedAddress(sPath, pApp, m_pUIManager ? m_pUIManager->GetLocalServers() : nullptr);
}

void CNavigateToolBar::SetUrl(const std::wstring& sPath, bool bForce)
{
    if (sPath.empty() || !m_pUrlBox)
        return;
    const std::wstring sUrl = BuildUrl(sPath);
    if (Lower(m_pUrlBox->GetText()).find(Lower(sUrl)) == std::wstring::npos)
        m_pUrlBox->ShowUrl(sUrl);
    m_pUrlBox->Go(bForce);
}

// ---- CUrlComboBox --------------------------------------------------------------------------------

CUrlComboBox::~CUrlComboBox()
{
    if (m_pControl)
        m_pControl->Release();
}

bool CUrlComboBox::Create(int nStyle, const Win::RECT& rect, QM::SDK::IToolBar* pToolBar, int nPosition)
{
    m_pToolBar = pToolBar;
    m_nPosition = nPosition;
    m_pControl = pToolBar ? pToolBar->AddComboBox(kControlId, rect, nPosition, -1, Win::DWORD(nStyle), 150) : nullptr;
    if (!m_pControl)
        return false;
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    using boost::placeholders::_3;
    m_pControl->sigControlMessage.connect(boost::bind(&CUrlComboBox::OnControlMessage, this, _1, _2, _3));
    m_pControl->sigControlNotify.connect(boost::bind(&CUrlComboBox::OnControlNotify, this, _1));
    return true;
}

std::wstring CUrlComboBox::GetText()
{
    return m_pControl ? m_pControl->GetText() : std::wstring();
}

bool CUrlComboBox::IsEditFocused()
{
    return m_pControl && m_pControl->EditHasFocus();
}

void CUrlComboBox::OnControlMessage(Win::UINT nMessage, Win::LPARAM, Win::WPARAM wParam)
{
    if (nMessage == Win::WM_KEYDOWN && wParam == Win::VK_RETURN)
        Go(true);
}

void CUrlComboBox::OnControlNotify(int nCode)
{
    if (nCode == kCbnSelEndOk)
        Go(true);
}

void CUrlComboBox::Remember(const std::wstring& sText)
{
    if (m_pControl && !sText.empty() && m_pControl->FindItem(sText.c_str()) < 0)
        m_pControl->InsertItem(0, sText.c_str(), 0);
}

void CUrlComboBox::Go(bool bForce)
{
    const std::wstring sText = GetText();
    Remember(sText);
    if (m_pTarget)
        m_pTarget->NavigateTo(sText, bForce);
}

void CUrlComboBox::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    if (m_pToolBar)
        m_pToolBar->SetButtonRect(Win::RECT{nLeft, nTop, nRight, nBottom}, m_pToolBar->FindControlButton(m_pControl));
}

void CUrlComboBox::ShowUrl(const std::wstring& sUrl)
{
    if (Lower(sUrl) == L"about:blank" || !m_pControl)
        return;
    m_pControl->SetText(sUrl, 0);
    Remember(sUrl);
}

} // namespace QM::PagePeek
