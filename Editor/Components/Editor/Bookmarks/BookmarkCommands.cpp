#include "Editor/Components/Editor/Bookmarks/BookmarkCommands.h"

#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"

namespace QM::Editor
{

using QM::SDK::kHotKeyAlt;
using QM::SDK::kHotKeyCtrl;
using QM::SDK::kHotKeyShift;
using QM::SDK::SHotKey;

CBookmarkCmd::CBookmarkCmd(const std::wstring& sCaption, CBookmarkManager& manager,
                           CBookmarkNavigator& navigator, Win::HICON hIcon)
    : CEmptyCmd(sCaption, hIcon), m_manager(manager), m_navigator(navigator)
{
}

std::vector<SHotKey> CToggleBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'B', kHotKeyCtrl}};
}

void CToggleBkmkCmd::Execute(int)
{
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    if (m_navigator.GetActiveDocumentLine(pDoc, nLine))
        m_manager.ToggleBookmark(pDoc, nLine);
}

std::vector<SHotKey> CNextBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'N', kHotKeyCtrl | kHotKeyShift}};
}

void CNextBkmkCmd::Execute(int)
{
    m_navigator.Walk(true);
}

void CNextBkmkCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_manager.HasAny() ? 1 : 0);
}

std::vector<SHotKey> CPrevBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'P', kHotKeyCtrl | kHotKeyShift}};
}

void CPrevBkmkCmd::Execute(int)
{
    m_navigator.Walk(false);
}

std::vector<SHotKey> CClearBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'C', kHotKeyCtrl | kHotKeyAlt}};
}

void CClearBkmkCmd::Execute(int)
{
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    if (m_navigator.GetActiveDocumentLine(pDoc, nLine))
        m_manager.ClearFile(CBookmarkManager::DocumentKey(pDoc));
}

CToggleNamedBkmkCmd::CToggleNamedBkmkCmd(CBookmarkManager& manager, CBookmarkNavigator& navigator, int nNumber)
    : CBookmarkCmd(L"Toggle bookmark " + std::to_wstring(nNumber), manager, navigator), m_nNumber(nNumber)
{
}

std::vector<SHotKey> CToggleNamedBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'0' + m_nNumber, kHotKeyCtrl}};
}

void CToggleNamedBkmkCmd::Execute(int)
{
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    if (m_navigator.GetActiveDocumentLine(pDoc, nLine))
        m_manager.ToggleNamedBookmark(pDoc, nLine, m_nNumber);
}

void CToggleNamedBkmkCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    const bool bDocument = m_navigator.GetActiveDocumentLine(pDoc, nLine);
    pCmdUI->Enable(bDocument ? 1 : 0);
    pCmdUI->SetCheck(bDocument && m_manager.HasNamed(m_nNumber) ? 1 : 0);
}

CGoToNamedBkmkCmd::CGoToNamedBkmkCmd(CBookmarkManager& manager, CBookmarkNavigator& navigator, int nNumber)
    : CBookmarkCmd(L"Go to bookmark " + std::to_wstring(nNumber), manager, navigator), m_nNumber(nNumber)
{
}

std::vector<SHotKey> CGoToNamedBkmkCmd::GetDefaultHotKeys()
{
    return {SHotKey{'0' + m_nNumber, kHotKeyAlt}};
}

void CGoToNamedBkmkCmd::Execute(int)
{
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    if (m_navigator.GetActiveDocumentLine(pDoc, nLine))
        m_navigator.GoTo(m_manager.FindNamed(m_nNumber), true);
}

void CGoToNamedBkmkCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    pCmdUI->Enable(m_navigator.GetActiveDocumentLine(pDoc, nLine) && m_manager.HasNamed(m_nNumber) ? 1 : 0);
}

} // namespace QM::Editor
