#pragma once
// The project tree bar as other components see it: the item the user clicked last, and the
// signal through which they add entries to the bar's context menus (fired once with the
// project menu, once with the folder menu and once with the file menu while the bar builds
// them). User-interface thread only.

#include "Interface/Projectory/ProjectTree.h"

#include <boost/signals2/signal.hpp>

namespace QM::SDK
{
class IContextMenu;
}

namespace QM::Projectory
{

class IProjectBrowserCtrl
{
public:
    boost::signals2::signal<void(QM::SDK::IContextMenu*)> sigFillProjectContextMenu;

    // The node of the item under the last click (left, double or context-menu click); an empty
    // path with all words 0 when that click hit no item.
    virtual SProjectNode GetSelectedItem() = 0;

protected:
    ~IProjectBrowserCtrl() = default;
};

} // namespace QM::Projectory
