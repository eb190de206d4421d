#include "Quillmere/Templates/TemplateCommands.h"

#include "Quillmere/Templates/TemplateManager.h"
#include "Win/Shell.h"

namespace
{
constexpr int kKeyN = 78;
}

CTemplateCreateCommand::CTemplateCreateCommand(const std::wstring& sName, Win::HICON hIcon,
                                               CTemplateManager* pManager)
    : CEmptyCmd(sName, hIcon), m_pManager(pManager)
{
}

std::vector<QM::SDK::SHotKey> CTemplateCreateCommand::GetDefaultHotKeys()
{
    if (m_sCaption == L"Text")
        return {{kKeyN, QM::SDK::kHotKeyCtrl}};
    return {};
}

void CTemplateCreateCommand::Execute(int)
{
    m_pManager->CreateDocuments(m_sCaption);
}

CEditTemplatesCmd::CEditTemplatesCmd(CTemplateManager* pManager)
    : CEmptyCmd(L"Edit templates..."), m_pManager(pManager)
{
}

void CEditTemplatesCmd::Execute(int)
{
    Win::ShellOpen(m_pManager->GetTemplatesFolder());
}
