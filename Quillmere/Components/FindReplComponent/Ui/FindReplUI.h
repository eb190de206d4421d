#pragma once
// What the finder and the finder controller ask of the find user interface: the "Search Result"
// docking bar and the output window inside it, where find all and replace all list their
// results, closing the find window, and enabling or disabling its "Find &All" button. The find
// component makes the one object that answers it; once the main frame exists that object hands
// itself to the finder (CFinder::SetFindUI), which then writes its results into that window.
//
// User-interface thread only.

#include "Interface/Base/IBase.h"

namespace QM::SDK
{
class IApplication;
class IBar;
class IOutputWnd;
} // namespace QM::SDK

namespace QM::Find
{

class CFinder;

class CFindReplUI : public QM::Base::IBase
{
public:
    // Keeps both and connects to the main frame's signals, which build the window, the bar and
    // the menus. CAccessViolation when either is not alive.
    virtual void Init(QM::SDK::IApplication* pApplication, CFinder* pFinder) = 0;
    // Release (IBase) tears down the window pair and deletes the object.
    // The "Search Result" bar; CAccessViolation once the object is gone.
    virtual QM::SDK::IBar* GetOutputBar() = 0;
    // The output window the bar holds; CAccessViolation once the object is gone.
    virtual QM::SDK::IOutputWnd* GetOutputWnd() = 0;
    // Keeps the flags and the scope, clears the marker text and hides the find window.
    virtual void CloseDialog() = 0;
    virtual void EnableFindAll(bool bEnable) = 0;

protected:
    ~CFindReplUI() override = default;
};

} // namespace QM::Find
