#pragma once
// The commands of the template menus: one per template, and "Edit templates...".

#include "Interface/SDK/ICommand.h"

class CTemplateManager;

// Opens new documents from the templates named like its caption. The caption "Text" has the
// default hot key Ctrl+N.
class CTemplateCreateCommand : public QM::SDK::CEmptyCmd
{
public:
    CTemplateCreateCommand(const std::wstring& sName, Win::HICON hIcon, CTemplateManager* pManager);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CTemplateCreateCommand"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    CTemplateManager* m_pManager;
};

// Opens the user's templates folder in the desktop's file browser.
class CEditTemplatesCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CEditTemplatesCmd(CTemplateManager* pManager);

    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CEditTemplatesCmd"; }
    std::wstring GetCategory() override { return L"File"; }

private:
    CTemplateManager* m_pManager;
};
