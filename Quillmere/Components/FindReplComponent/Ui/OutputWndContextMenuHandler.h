#pragma once
// The context commands of a results window ("Copy Selected", "Copy Line", "Clear All", "Go To",
// "Stop Find All"), and the extension through which the frame's "Output" bar gets its results
// handling and the three copy and clear commands.

#include "Interface/SDK/ICommand.h"
#include "Quillmere/DocBars/OutputBar.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CFindOutputMgr;
class CFinder;

class CBaseFindOutputCmd : public QM::SDK::ICommand
{
public:
    // CAccessViolation when the manager is not alive.
    CBaseFindOutputCmd(CFindOutputMgr* pOutput, int nImageId);
    // With the picture its menu entry shows (not owned: it stays its icon list's).
    CBaseFindOutputCmd(CFindOutputMgr* pOutput, Win::HICON hImage);
    void Release() override { delete this; }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {}; }
    Win::HICON GetImageResourceId() override { return m_hImage; }
    Win::CBitmap* GetIcon() override { return nullptr; }
    void UpdateUI(Win::CCmdUI*) override {}
    std::wstring GetCommandName() override { return L"CBaseFindOutputCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    std::intptr_t GetOwnerFrame() override { return 0; }
    int GetExtraData() override { return -1; }
    int SetId(int nId) override { return m_nId = nId; }
    int GetId() override { return m_nId; }

protected:
    CFindOutputMgr* m_pOutput;
    int m_nImageId = 0;
    Win::HICON m_hImage = nullptr;
    int m_nId = 0;
};

class CFindOutputCopySelCmd : public CBaseFindOutputCmd
{
public:
    using CBaseFindOutputCmd::CBaseFindOutputCmd;
    std::wstring GetCaption() override { return L"Copy Selected"; }
    std::wstring GetCommandName() override { return L"CFindOutputCopySelCmd"; }
    void Execute(int) override;
};

class CFindOutputCopyCmd : public CBaseFindOutputCmd
{
public:
    using CBaseFindOutputCmd::CBaseFindOutputCmd;
    std::wstring GetCaption() override { return L"Copy Line"; }
    std::wstring GetCommandName() override { return L"CFindOutputCopyCmd"; }
    void Execute(int) override;
};

class CFindOutputClearAllCmd : public CBaseFindOutputCmd
{
public:
    using CBaseFindOutputCmd::CBaseFindOutputCmd;
    std::wstring GetCaption() override { return L"Clear All"; }
    std::wstring GetCommandName() override { return L"CFindOutputClearAllCmd"; }
    void Execute(int) override;
};

class CFindOutputGotoTagCmd : public CBaseFindOutputCmd
{
public:
    using CBaseFindOutputCmd::CBaseFindOutputCmd;
    std::wstring GetCaption() override { return L"Go To"; }
    std::wstring GetCommandName() override { return L"CFindOutputGotoTagCmd"; }
    void Execute(int) override;
    // Enabled when the window holds more than one line.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
};

class CFindOutputStopFindAllCmd : public QM::SDK::CEmptyCmd
{
public:
    // CAccessViolation when the finder is not alive.
    CFindOutputStopFindAllCmd(CFinder* pFinder, int nImageId);
    // With the picture its menu entry shows (not owned).
    CFindOutputStopFindAllCmd(CFinder* pFinder, Win::HICON hImage);
    std::wstring GetCommandName() override { return L"CFindOutputStopFindAllCmd"; }
    void Execute(int) override;
    // Enabled while a find all runs.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    CFinder* m_pFinder;
    int m_nImageId = 0;
};

// The "Output" bar's results handling: a find-output manager over the bar's window, and the
// bar's context menu with "Copy Selected", "Copy Line" and "Clear All".
class CFindOutputBarExtension : public IOutputBarExtension
{
public:
    explicit CFindOutputBarExtension(QM::SDK::IApplication* pApplication);
    ~CFindOutputBarExtension() override;
    void Init(QM::SDK::IOutputWnd* pOutput) override;
    void FillContextMenu(QM::SDK::IContextMenu* pMenu) override;
    CFindOutputMgr* GetOutputManager() { return m_pOutput.get(); }

private:
    QM::SDK::IApplication* m_pApplication;
    std::unique_ptr<CFindOutputMgr> m_pOutput;
};

} // namespace QM::Find
