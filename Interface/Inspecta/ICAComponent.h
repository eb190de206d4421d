#pragma once
// The code analyzer as other components reach it, found under "ICAComponent": the debugger's
// breakpoint margin asks its errors manager whether a line of a file has an error and which
// icon marks one; framework plug-ins add the element and attribute names of their HTML
// dialects to its custom-items keeper, so that the HTML check accepts them.

#include "Interface/SDK/Component.h"

#include <cstdint>
#include <string>
#include <vector>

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

// One finding of a check. Six 32-bit words in this order: stored reports and the checks of
// every deliverable share the layout.
struct SCAError
{
    // Where it begins and ends, columns and lines from 0; the end column is exclusive.
    std::int32_t nStartColumn = 0;
    std::int32_t nStartLine = 0;
    std::int32_t nEndColumn = 0;
    std::int32_t nEndLine = 0;
    // The message number (CCAErrorsManager::GetErrorText).
    std::int32_t nCode = 0;
    // 1 an error; any other value a warning.
    std::int32_t nKind = 0;

    bool operator==(const SCAError&) const = default;
};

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

// Names the HTML check takes for known besides the standard's. They are kept lower-cased and
// never removed; adding is for the user-interface thread, the check threads look them up.
class IHtmlCustomItemsKeeper
{
public:
    // Each returns the number of names it was given.
    virtual int AddCustomTags(const std::vector<std::wstring>& aNames) = 0;
    virtual int AddCustomAttributes(const std::vector<std::wstring>& aNames) = 0;

protected:
    virtual ~IHtmlCustomItemsKeeper() = default;
};

class ICAComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    virtual IErrorsManager* GetErrorsManager() = 0;
    virtual IHtmlCustomItemsKeeper* GetHtmlCustomItemsKeeper() = 0;
};

} // namespace QM::Inspecta
