// The parser component's Go To Definition command: made for each menu that asks, and known to
// the frame's command storage once the frame is loaded.

#include "Synx/Components/ParserComponent.h"

#include "Interface/Base/IBase.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Synx/Components/GoToDefinition/FindWordCmd.h"

namespace QM::SyntaxParser
{

QM::SDK::ICommand* CParserComponent::CreateGoToDefinitionCmd(Win::HICON hImage)
{
    return new CFindWordCmd(m_pApplication, &m_defRegions, GetCodeStructure(), hImage);
}

void CParserComponent::RegisterGoToDefinitionCmd(QM::SDK::IMainFrame* pFrame)
{
    if (!QM::Base::IsAlive(pFrame))
        return;
    QM::SDK::ICommandsStorage* pStorage = pFrame->GetCommandsStorage();
    // A menu that holds the command registered it already, with its picture.
    if (!pStorage || pStorage->FindCommand(L"Go To Definition"))
        return;
    QM::SDK::ICommand* pCommand = CreateGoToDefinitionCmd(nullptr);
    pStorage->AddCommand(pCommand, 0);
}

} // namespace QM::SyntaxParser
