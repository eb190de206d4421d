#pragma once
// A toolbar of a document frame with a frame storage: the mode toolbar along the frame's
// bottom and the navigate toolbar along its top. The toolbar lays its items out itself; a
// plug-in adds its own buttons when the mode toolbar is created
// (IFrameStorage::sigModeToolBarCreated).

#include "Win/Types.h"

#include <memory>
#include <string>

namespace QM::IBCG
{
class IBCGComboBoxHL;
}
namespace QM::SDK
{
class ICommand;
class IMultiCommandHandler;
class IToolBar;
} // namespace QM::SDK

namespace QM::PagePeek
{

class IFrameToolBar
{
public:
    // A button for a plug-in's command; pOwner keeps what the command needs alive while the
    // button exists. The toolbar lays the button out only when one of the toolbar's buttons
    // shows the command's caption. Returns 0.
    virtual int AddButton(QM::SDK::ICommand* pCmd, std::shared_ptr<void> pOwner, int nRightAligned) = 0;
    // The position of the first button whose text is the caption; 0 also when there is none.
    virtual int FindButton(const std::wstring& sCaption) = 0;
    // The size of the item laid out at that place (in the order the items were added).
    virtual void SetButtonInfo(int nWidth, int nHeight, unsigned nPosition) = 0;
    // A combo box at the end of the toolbar; the caller releases the handler.
    virtual QM::IBCG::IBCGComboBoxHL* AddComboBox(int nId, int nWidth, int nHeight, int nRightAligned,
                                                  int nStyle, int nExtra) = 0;
    // Null before Create.
    virtual QM::SDK::IToolBar* GetToolBar() = 0;
    // The toolbar position of the frame command's button; -1 when it has none.
    virtual int GetButtonIndex(QM::SDK::IMultiCommandHandler* pCmd) = 0;
    virtual ~IFrameToolBar() = default;
    // Places the items in the toolbar's window.
    virtual void RecalcLayout(int nWidth) = 0;
    virtual void Create() = 0;
    virtual void ShowItem(int nItemIndex, bool bShow) = 0;
};

} // namespace QM::PagePeek
