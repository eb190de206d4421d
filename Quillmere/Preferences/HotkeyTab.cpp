#include "Quillmere/Preferences/HotkeyTab.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwctype>

namespace QM::SDK
{

using QM::Polyglot::CPolyglot;

namespace
{

std::wstring WithoutAmpersands(std::wstring s)
{
    s.erase(std::remove(s.begin(), s.end(), L'&'), s.end());
    return s;
}

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring CaptionOf(ICommand* pCommand)
{
    return WithoutAmpersands(CPolyglot::LoadStr(pCommand->GetCaption()));
}

} // namespace

bool operator<(const CHotkeyItem& a, const CHotkeyItem& b)
{
    const bool bFolderA = a.m_pCommand == nullptr;
    const bool bFolderB = b.m_pCommand == nullptr;
    if (bFolderA != bFolderB)
        return bFolderA;
    return CompareNoCase(a.m_sText, b.m_sText) < 0;
}

void CHotkeyAdapter::OnItemClick(const CHotkeyItem& item, int)
{
    if (item.m_pOwner)
        item.m_pOwner->ShowHotKey(item.m_pCommand);
}

void CHotkeyAdapter::OnSelChanged(const CHotkeyItem& item)
{
    if (item.m_pOwner)
        item.m_pOwner->ShowHotKey(item.m_pCommand);
}

// --- Key capture ----------------------------------------------------------------

bool CKeyAssign::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN || pMsg->message == Win::WM_SYSKEYDOWN)
    {
        const Win::UINT nVk = Win::UINT(pMsg->wParam);
        // A modifier alone is no combination yet.
        if (nVk == Win::VK_SHIFT || nVk == Win::VK_CONTROL || nVk == Win::VK_MENU)
            return true;
        const bool bShift = Win::GetKeyState(Win::VK_SHIFT) < 0;
        const bool bCtrl = Win::GetKeyState(Win::VK_CONTROL) < 0;
        const bool bAlt = Win::GetKeyState(Win::VK_MENU) < 0 || pMsg->message == Win::WM_SYSKEYDOWN;
        // Plain Tab still moves between the page's controls.
        if (nVk == Win::VK_TAB && !bShift && !bCtrl && !bAlt)
            return Win::CEdit::PreTranslateMessage(pMsg);
        SetKey(nVk, (bShift ? FSHIFT : 0) | (bCtrl ? FCONTROL : 0) | (bAlt ? FALT : 0));
        return true;
    }
    if (pMsg->message == Win::WM_CHAR || pMsg->message == Win::WM_SYSCHAR)
        return true;
    return Win::CEdit::PreTranslateMessage(pMsg);
}

void CKeyAssign::SetKey(Win::UINT nVk, Win::UINT nFlags)
{
    m_nVk = nVk;
    m_nFlags = nFlags;
    const int nModifiers = ((nFlags & FALT) ? 4 : 0) | ((nFlags & FSHIFT) ? 1 : 0) | ((nFlags & FCONTROL) ? 2 : 0);
    SetWindowText(CHotkeyTab::KeyName(int(nVk), nModifiers));
}

// --- The page ---------------------------------------------------------------------

CHotkeyTab::CHotkeyTab(CommandsFn fnCommands, HotKeysFn fnHotKeys, OwnerFn fnOwner)
    : m_fnCommands(std::move(fnCommands)), m_fnHotKeys(std::move(fnHotKeys)), m_fnOwner(std::move(fnOwner))
{
    m_btnAssign.m_sigClicked.connect(boost::bind(&CHotkeyTab::OnAssign, this));
    m_btnUnassign.m_sigClicked.connect(boost::bind(&CHotkeyTab::OnUnassign, this));
    m_btnReset.m_sigClicked.connect(boost::bind(&CHotkeyTab::OnReset, this));
}

CHotkeyTab::~CHotkeyTab()
{
    for (CPFControl* pFrame : m_vFrames)
        pFrame->Release();
}

std::wstring CHotkeyTab::GetName() const
{
    return CPolyglot::LoadStr(L"IDE/HotKeys");
}

void CHotkeyTab::AddVariable(IPreferenceVariable*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, "Components\\QMPreferences\\HotKeyTab");
}

void CHotkeyTab::AddGroup(int, const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, "Components\\QMPreferences\\HotKeyTab");
}

void CHotkeyTab::AddCustomControl(IPFCustomControl*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, "Components\\QMPreferences\\HotKeyTab");
}

void CHotkeyTab::AddLabel(const Win::RECT&, const std::wstring&, int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, "Components\\QMPreferences\\HotKeyTab");
}

Win::CWnd* CHotkeyTab::Owner() const
{
    return m_fnOwner ? m_fnOwner() : nullptr;
}

void CHotkeyTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>&)
{
    m_pHotKeyManager = m_fnHotKeys ? m_fnHotKeys() : nullptr;
    // The frame of the previous showing went with its window.
    for (CPFControl* pFrame : m_vFrames)
        pFrame->Release();
    m_vFrames.clear();

    const Win::RECT rc = pParent->GetClientRect();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    CreateGroupFrame(pParent, Win::RECT{0, 0, w, h - 10}, L"Settings:", m_vFrames);

    m_items.Clear();
    m_mapFolders.clear();
    m_tree.Create(&m_items, {L""}, TCF_NOHEADER | TCF_BORDER, 0x50810027, Win::RECT{10, 30, 200, h - 20}, pParent);
    m_staticCurrent.Create(CPolyglot::LoadStr(L"Current hotkey") + L":", 0x50000000, Win::RECT{225, 30, 400, 45},
                           pParent, 2);
    m_editCurrent.Create(0x50010000 | Win::ES_READONLY, Win::RECT{225, 50, 430, 65}, pParent, 3);
    m_staticCapture.Create(CPolyglot::LoadStr(L"Set hotkey here") + L":", 0x50000000, Win::RECT{225, 75, 400, 90},
                           pParent, 4);
    m_editCapture.Create(0x50010000 | Win::ES_READONLY, Win::RECT{225, 95, 430, 110}, pParent, 5);
    m_btnAssign.Create(CPolyglot::LoadStr(L"Assign"), 0x50010000, Win::RECT{225, 120, 290, 145}, pParent, 6);
    m_btnUnassign.Create(CPolyglot::LoadStr(L"Unassign"), 0x50010000, Win::RECT{295, 120, 360, 145}, pParent, 7);
    m_btnReset.Create(CPolyglot::LoadStr(L"Reset"), 0x50010000, Win::RECT{365, 120, 430, 145}, pParent, 8);
    if (Win::CFont* pFont = GetPageControlFont())
        for (Win::CWnd* pWnd : std::initializer_list<Win::CWnd*>{&m_staticCurrent, &m_editCurrent, &m_staticCapture,
                                                                  &m_editCapture, &m_btnAssign, &m_btnUnassign,
                                                                  &m_btnReset})
            pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(pFont->GetSafeHandle()), 1);

    if (m_fnCommands)
        for (ICommand* pCommand : m_fnCommands())
            AddCommand(pCommand);
    ShowHotKey(m_pCurCommand);
}

void CHotkeyTab::AddCommand(ICommand* pCommand)
{
    const std::wstring sCategory = pCommand->GetCategory();
    if (sCategory == L"-")
        return;
    AddToTree(pCommand, CPolyglot::LoadStr(sCategory.empty() ? std::wstring(L"Unsorted") : sCategory));
}

void CHotkeyTab::AddToTree(ICommand* pCommand, const std::wstring& sPath)
{
    sigtree<CHotkeyItem>::iterator parent;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nColon = sPath.find(L':', nStart);
        const std::wstring sPart =
            sPath.substr(nStart, nColon == std::wstring::npos ? std::wstring::npos : nColon - nStart);
        // Keyed by the component alone: a name met again under another parent reuses the first.
        if (const auto it = m_mapFolders.find(sPart); it != m_mapFolders.end())
            parent = it->second;
        else
        {
            parent = m_items.AppendSorted(parent, CHotkeyItem{sPart, nullptr, this});
            m_mapFolders.emplace(sPart, parent);
        }
        if (nColon == std::wstring::npos)
            break;
        nStart = nColon + 1;
    }
    m_items.AppendSorted(parent, CHotkeyItem{CaptionOf(pCommand), pCommand, this});
}

std::wstring CHotkeyTab::KeyName(int nKey, int nModifiers)
{
    std::wstring sName;
    if (nModifiers & 2)
        sName += L"Ctrl+";
    if (nModifiers & 1)
        sName += L"Shift+";
    if (nModifiers & 4)
        sName += L"Alt+";
    static const std::map<int, const wchar_t*> kNames = {
        {8, L"Backspace"}, {13, L"Enter"}, {32, L"Space"}, {33, L"Page Up"}, {34, L"Page Down"}, {35, L"End"},
        {36, L"Home"},     {37, L"Left"},  {38, L"Up"},    {39, L"Right"},   {40, L"Down"},      {45, L"Insert"},
        {46, L"Del"},      {106, L"*"},    {107, L"+"},    {109, L"-"},      {111, L"/"},        {188, L","},
        {190, L"."},       {219, L"["},    {221, L"]"}};
    if (const auto it = kNames.find(nKey); it != kNames.end())
        return sName + it->second;
    if (nKey >= 112 && nKey <= 123)
        return sName + L"F" + std::to_wstring(nKey - 111);
    // Any other key reads as the character of its code in the ANSI code page.
    return sName + Win::MultiByteToWide(Win::CP_ACP, std::string(1, char(nKey & 0xFF)));
}

void CHotkeyTab::ShowHotKey(ICommand* pCommand)
{
    m_pCurCommand = pCommand;
    std::vector<std::pair<int, int>> aKeys;
    if (m_pHotKeyManager && pCommand)
        aKeys = m_pHotKeyManager->GetHotKeys(pCommand);
    const std::wstring sText = aKeys.empty() ? L"[" + CPolyglot::LoadStr(L"Not assigned") + L"]"
                                             : KeyName(aKeys.back().first, aKeys.back().second);
    if (m_editCurrent.IsWindow())
        m_editCurrent.SetWindowText(sText);
}

bool CHotkeyTab::AskReassign(ICommand* pOwner)
{
    const std::wstring sText = WithoutAmpersands(
        CPolyglot::LoadStr(L"The hot key is already assigned to") + L": '" + CPolyglot::LoadStr(pOwner->GetCategory()) +
        L"->" + CPolyglot::LoadStr(pOwner->GetCaption()) + L"', " + CPolyglot::LoadStr(L"reassign") + L"?");
    return Win::MessageBox(Owner(), sText, CPolyglot::LoadStr(L"Confirm assignment"), Win::MB_YESNO) == Win::IDYES;
}

void CHotkeyTab::OnAssign()
{
    if (!m_pCurCommand || !m_pHotKeyManager)
        return;
    const Win::UINT nFlags = m_editCapture.GetFlags();
    const int nKey = int(m_editCapture.GetKey());
    // Nothing typed yet: there is nothing to assign.
    if (nKey == 0)
        return;
    const int nModifiers = ((nFlags & CKeyAssign::FALT) ? 4 : 0) + ((nFlags & CKeyAssign::FSHIFT) ? 1 : 0) +
                           ((nFlags & CKeyAssign::FCONTROL) ? 2 : 0);
    ICommand* pOwner = m_pHotKeyManager->FindCommand(nKey, nModifiers);
    if (pOwner == m_pCurCommand)
        return;
    if (pOwner && pOwner->GetCommandName() == L"CUnSpecifycalMenuEditCmd")
    {
        Win::MessageBox(Owner(), CPolyglot::LoadStr(L"Typed hot key can not be used"),
                        CPolyglot::LoadStr(L"Assignment error"), Win::MB_OK);
        return;
    }
    if (pOwner)
    {
        if (!AskReassign(pOwner))
            return;
        m_pHotKeyManager->RemoveHotKeys(pOwner);
    }
    m_pHotKeyManager->AssignHotKey(m_pCurCommand, nKey, nModifiers);
    ShowHotKey(m_pCurCommand);
}

void CHotkeyTab::OnUnassign()
{
    if (!m_pCurCommand || !m_pHotKeyManager)
        return;
    m_pHotKeyManager->RemoveHotKeys(m_pCurCommand);
    ShowHotKey(m_pCurCommand);
}

void CHotkeyTab::OnReset()
{
    if (!m_pCurCommand || !m_pHotKeyManager)
        return;
    const std::vector<SHotKey> aDefaults = m_pCurCommand->GetDefaultHotKeys();
    if (!aDefaults.empty())
    {
        ICommand* pOwner = m_pHotKeyManager->FindCommand(aDefaults.back().m_nKey, aDefaults.back().m_nModifiers);
        if (pOwner && pOwner != m_pCurCommand)
        {
            if (!AskReassign(pOwner))
                return;
            m_pHotKeyManager->RemoveHotKeys(pOwner);
        }
    }
    m_pHotKeyManager->ResetToDefault(m_pCurCommand);
    ShowHotKey(m_pCurCommand);
}

void CHotkeyTab::SetDefaults()
{
    if (!m_pHotKeyManager && m_fnHotKeys)
        m_pHotKeyManager = m_fnHotKeys();
    if (m_pHotKeyManager)
        m_pHotKeyManager->ResetAll();
    ShowHotKey(m_pCurCommand);
}

} // namespace QM::SDK
