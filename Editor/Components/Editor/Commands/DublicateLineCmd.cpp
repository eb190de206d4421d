#include "Editor/Components/Editor/Commands/DublicateLineCmd.h"

#include "Editor/Components/View/Commands/TextCommands.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"

namespace QM::Editor
{

CDublicateLineCmd::CDublicateLineCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp)
    : CEmptyCmd(sCaption), m_pApp(pApp)
{
}

std::vector<QM::SDK::SHotKey> CDublicateLineCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{'D', QM::SDK::kHotKeyCtrl}};
}

void CDublicateLineCmd::Execute(int)
{
    if (!m_pApp)
        return;
    IViewEdit* pView = nullptr;
    try
    {
        pView = m_pApp->GetActiveViewEdit();
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return;
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        // No document window is active at all.
        return;
    }
    if (pView)
        DuplicateLine(pView);
}

} // namespace QM::Editor
