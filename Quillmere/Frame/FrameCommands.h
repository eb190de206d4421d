#pragma once
// The main frame's own commands for its document tabs: moving or cloning the active document
// into the other tab group, choosing a document from the window list, and full screen.

#include "Interface/SDK/ICommand.h"

#include <string>

class CMainFrame;
namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

class CMoveToOtherViewCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CMoveToOtherViewCmd(CMainFrame* pFrame) : CEmptyCmd(L"Move to other view"), m_pFrame(pFrame) {}
    void Execute(int) override;
    // Enabled with more than one open document.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CMoveToOtherViewCmd"; }

private:
    CMainFrame* m_pFrame;
};

class CCloneToOtherViewCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CCloneToOtherViewCmd(CMainFrame* pFrame) : CEmptyCmd(L"Clone to other view"), m_pFrame(pFrame) {}
    void Execute(int) override;
    // Enabled with at least one open document.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CCloneToOtherViewCmd"; }

private:
    CMainFrame* m_pFrame;
};

// One entry of the window list: activates the document's active view.
class CSelectTabCmd : public QM::SDK::CEmptyCmd
{
public:
    CSelectTabCmd(const std::wstring& sCaption, QM::SDK::IDocument* pDocument)
        : CEmptyCmd(sCaption), m_pDocument(pDocument)
    {
    }
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CSelectTabCmd"; }
    QM::SDK::IDocument* GetDocument() const { return m_pDocument; }

private:
    QM::SDK::IDocument* m_pDocument;
};

namespace QM::SDK
{

// "Full Screen" (Alt+Enter): toggles the main frame's full-screen mode; enabled while there is
// an active edit view.
class CFullScreenCmd : public CEmptyCmd
{
public:
    CFullScreenCmd(IApplication* pApp, Win::HICON hImage) : CEmptyCmd(L"Full Screen", hImage), m_pApp(pApp) {}
    std::vector<SHotKey> GetDefaultHotKeys() override { return {SHotKey{13, kHotKeyAlt}}; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CFullScreenCmd"; }
    std::wstring GetCategory() override { return L"View"; }

private:
    IApplication* m_pApp;
};

} // namespace QM::SDK
