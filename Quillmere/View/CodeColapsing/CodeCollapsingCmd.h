#pragma once
// The four folding commands of "&Edit" > "Code collapsing": collapse or expand the innermost
// block around the caret, collapse every outer block, expand everything. They act on the
// active text view and are enabled while the editor's "Code folding" setting is on.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}
class CCodeColapsingManager;

class CCodeCollapsingCmd : public QM::SDK::CEmptyCmd
{
public:
    CCodeCollapsingCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp);

    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CCodeCollapsingCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }

protected:
    // The folding manager of the active text view; null when there is none.
    CCodeColapsingManager* ActiveManager();
    // Collapses (or expands) the innermost block around the caret of the active view.
    void SetBlockAtCaret(bool bCollapse);

    QM::SDK::IApplication* m_pApp;
};

class CCollapseBlockCmd : public CCodeCollapsingCmd
{
public:
    explicit CCollapseBlockCmd(QM::SDK::IApplication* pApp) : CCodeCollapsingCmd(L"Collapse Block", pApp) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {{109, QM::SDK::kHotKeyCtrl}}; }
    std::wstring GetCommandName() override { return L"CCollapseBlockCmd"; }
    void Execute(int nArg) override;
};

// Its command name is its base's, and so is its hot-key key.
class CExpandBlockCmd : public CCodeCollapsingCmd
{
public:
    explicit CExpandBlockCmd(QM::SDK::IApplication* pApp) : CCodeCollapsingCmd(L"Expand Block", pApp) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {{107, QM::SDK::kHotKeyCtrl}}; }
    void Execute(int nArg) override;
};

class CCollapseAllBlocksCmd : public CCodeCollapsingCmd
{
public:
    explicit CCollapseAllBlocksCmd(QM::SDK::IApplication* pApp) : CCodeCollapsingCmd(L"Collapse All Blocks", pApp)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {{109, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
    }
    std::wstring GetCommandName() override { return L"CCollapseAllBlocksCmd"; }
    void Execute(int nArg) override;
};

class CExpandAllBlocksCmd : public CCodeCollapsingCmd
{
public:
    explicit CExpandAllBlocksCmd(QM::SDK::IApplication* pApp) : CCodeCollapsingCmd(L"Expand All Blocks", pApp) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {{107, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
    }
    std::wstring GetCommandName() override { return L"CExpandAllBlocksCmd"; }
    void Execute(int nArg) override;
};
