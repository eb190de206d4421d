#pragma once
// The code analyzer as other components reach it, found under "ICAComponent": the debugger's
// breakpoint margin asks its errors manager whether a line of a file has an error and which
// icon marks one.

#include "Interface/SDK/Component.h"

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{
class IApplication;
}

namespace QM::Inspecta
{

class IErrorsManager
{
public:
    // Lines from 0; the path as the document reports it. Reads under the manager's own lock.
    virtual bool HasErrorAt(const std::wstring& sFile, int nLine) = 0;
    // 16 x 16; the manager keeps it.
    virtual Win::HICON GetErrorIcon() = 0;

protected:
    virtual ~IErrorsManager() = default;
};

class IHtmlCustomItemsKeeper;

class ICAComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    virtual IErrorsManager* GetErrorsManager() = 0;
    virtual IHtmlCustomItemsKeeper* GetHtmlCustomItemsKeeper() = 0;
};

} // namespace QM::Inspecta
