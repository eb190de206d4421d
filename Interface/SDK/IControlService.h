#pragma once
// The host's control service, as the editor reaches it through IApplication::GetControlService:
// the dialog that lets the user choose one of several places that define a CSS class.

#include "Interface/SDK/IPathNavigator.h"

#include <string>

namespace Controls
{

// The choice among the places found for a CSS class; Release frees it.
class IResolveDialog
{
public:
    virtual void AddTarget(const std::wstring& sPath, const std::wstring& sSecond, int bShell, int nLine,
                           int nColumn) = 0;
    // Shows the dialog modally; 1 when the user chose a target.
    virtual int DoModal() = 0;
    virtual QM::SDK::CFileLink GetTarget() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IResolveDialog() = default;
};

class IControlService
{
public:
    // A new dialog, owned by the caller until it releases it.
    virtual IResolveDialog* CreateCssResolveDialog() = 0;

protected:
    virtual ~IControlService() = default;
};

} // namespace Controls
