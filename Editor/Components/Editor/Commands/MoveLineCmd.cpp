#include "Editor/Components/Editor/Commands/MoveLineCmd.h"

#include "Editor/Components/View/Commands/MoveLine.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Logger/Logger.h"

namespace QM::Editor
{

void CMoveLineContext::Move(bool bDown)
{
    if (!m_pApp)
        return;
    try
    {
        if (IViewEdit* pView = m_pApp->GetActiveViewEdit())
            MoveLine(pView, bDown);
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
    catch (const std::exception& e)
    {
        // A failed move leaves the text as the undo group left it; nothing to tell the user.
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Move line failed: ") + e.what());
    }
}

std::vector<QM::SDK::SHotKey> CMoveLineUpCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{38, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

std::vector<QM::SDK::SHotKey> CMoveLineDownCmd::GetDefaultHotKeys()
{
    return {QM::SDK::SHotKey{40, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

} // namespace QM::Editor
