#pragma once
// The commands of file comparison and synchronised scrolling. Command names
// are the keys of the users' own hot keys: they stay as they are.

#include "Interface/SDK/ICommand.h"

#include <functional>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

class CCompareFilesManager;
class CSynchronizeViewScrollsManager;

// Whether the active window of each tab group exists.
bool HasTwoGroups(QM::SDK::IApplication* pApp);

// "Compare files" (Ctrl+Alt+D): compares the active documents of the two tab
// groups and switches synchronised scrolling on.
class CCompareFilesCmd : public QM::SDK::CEmptyCmd
{
public:
    using TShowMessage = std::function<void(const std::wstring& sText)>;
    CCompareFilesCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp, CCompareFilesManager& manager,
                     CSynchronizeViewScrollsManager& scrolls, TShowMessage fnShowMessage,
                     Win::HICON hIcon = nullptr);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CCompareFilesCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int nArg) override;

private:
    QM::SDK::IApplication* m_pApp;
    CCompareFilesManager& m_manager;
    CSynchronizeViewScrollsManager& m_scrolls;
    TShowMessage m_fnShowMessage;
};

// "Clear compare files result": enabled while a result is shown.
class CClearCompareFilesResultCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CClearCompareFilesResultCmd(CCompareFilesManager& manager);
    std::wstring GetCommandName() override { return L"CClearCompareFilesResultCmd"; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    CCompareFilesManager& m_manager;
};

// "Go to next" (0), "Go to previous" (1), "Go to first" (2), "Go to last"
// (3): between the differing lines of the active compared document.
class CGoToCompareResultCmd : public QM::SDK::CEmptyCmd
{
public:
    CGoToCompareResultCmd(CCompareFilesManager& manager, int nKind);
    std::wstring GetCommandName() override;
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    CCompareFilesManager& m_manager;
    int m_nKind;
};

// "Synchronize scrolls": on and off; disabled (and switched off) while only
// one tab group has a window.
class COnOffSynchronizeViewScrollsCmd : public QM::SDK::CEmptyCmd
{
public:
    // The icon is not owned; null for none.
    COnOffSynchronizeViewScrollsCmd(QM::SDK::IApplication* pApp, CSynchronizeViewScrollsManager& scrolls,
                                    Win::HICON hIcon = nullptr);
    std::wstring GetCommandName() override { return L"COnOffSynchronizeViewScrollsCmd"; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    QM::SDK::IApplication* m_pApp;
    CSynchronizeViewScrollsManager& m_scrolls;
};

} // namespace QM::Editor
