#pragma once
// A drop-down toolbar button that components fill like a menu: the kit's menu button with the
// IMenuItem face. Its list starts with one empty entry (a separator the list never shows at
// its top).

#include "Interface/SDK/IMenu.h"
#include "Kit/ToolBarControls.h"

namespace QM::SDK
{
class ICommand;
class ICommandsStorage;
} // namespace QM::SDK

class CMenuToolbarButton : public Kit::CToolBarMenuButton, public QM::SDK::IMenuItem
{
public:
    // Checks that the storage and the command are alive (CAccessViolation). With
    // bRegisterCommand the command is registered and the button gets its identifier and
    // image; otherwise only its image goes into the shared image list, the button keeps
    // identifier 0 and the command is released.
    CMenuToolbarButton(QM::SDK::ICommandsStorage* pStorage, QM::SDK::ICommand* pCmd, bool bRegisterCommand);
    // An empty button; the kit copies into it.
    CMenuToolbarButton() = default;

    // IMenuItem. AddCommand: position -1, or 0 up to the number of entries (CWorkError
    // otherwise). AddSeparator always appends. GetItemCount answers -1. AddSubMenu and
    // RemoveItem are not supported (CNotImplementedYetError). Release does nothing: the
    // toolbar owns the button.
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int nStyle) override;
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override;
    void AddSeparator(int nPosition) override;
    void RemoveItem(const std::wstring& sCaption) override;
    void RemoveAll() override;
    int GetItemCount() override { return -1; }
    void Release() override {}

protected:
    std::unique_ptr<Kit::CToolBarButton> CreateEmpty() const override;
    void CopyFrom(const Kit::CToolBarButton& src) override;

private:
    QM::SDK::ICommandsStorage* m_pStorage = nullptr;
};
