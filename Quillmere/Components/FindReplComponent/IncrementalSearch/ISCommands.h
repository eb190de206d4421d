#pragma once
// The incremental search's commands: "Incremental Find" (Ctrl+I, the "&Search" menu), and the
// bar's next, previous and Close buttons. The two search buttons are one command class in two
// directions and answer to one command name. A bar's buttons belong to its frame, so that
// the buttons of one view's bar are not taken for another's and go with their own frame.
//
// User-interface thread only.

#include "Interface/SDK/ICommand.h"

#include <cstdint>

namespace QM::Find
{

class CIncrementalSearchManager;

class CShowIncSearchToolbarCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CShowIncSearchToolbarCmd(CIncrementalSearchManager* pManager);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CShowIncSearchToolbarCmd"; }
    std::wstring GetCategory() override { return L"Find/Replace"; }
    void Execute(int) override;

private:
    CIncrementalSearchManager* m_pManager;
};

// A command of one bar's frame (pFrame: its IChildFrame, as GetOwnerFrame tells it).
class CISBarCommand : public QM::SDK::CEmptyCmd
{
public:
    CISBarCommand(CIncrementalSearchManager* pManager, const std::wstring& sCaption, Win::HICON hIcon,
                  std::intptr_t nFrame)
        : QM::SDK::CEmptyCmd(sCaption, hIcon), m_pManager(pManager), m_nFrame(nFrame)
    {
    }
    std::intptr_t GetOwnerFrame() override { return m_nFrame; }

protected:
    CIncrementalSearchManager* m_pManager;
    std::intptr_t m_nFrame;
};

// "Search Next" and "Search Previous": on or back from the active view's selection; the box
// "Nothing found" when there is nothing to find.
class CISCommand : public CISBarCommand
{
public:
    CISCommand(CIncrementalSearchManager* pManager, bool bForward, Win::HICON hIcon, std::intptr_t nFrame);
    std::wstring GetCommandName() override { return L"CISCommand"; }
    void Execute(int) override;

private:
    bool m_bForward;
};

class CISCloseCommand : public CISBarCommand
{
public:
    CISCloseCommand(CIncrementalSearchManager* pManager, Win::HICON hIcon, std::intptr_t nFrame);
    std::wstring GetCommandName() override { return L"CISCloseCommand"; }
    void Execute(int) override;
};

} // namespace QM::Find
