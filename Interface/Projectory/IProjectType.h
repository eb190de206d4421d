#pragma once
// A kind of project the new-project dialog offers: the built-in empty or existing-site project,
// and the framework types plug-ins register. A type reaches the project manager in a
// std::shared_ptr whose deleter comes from the module that made it, so the interface has no
// destructor slot.

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
class CBitmap;
} // namespace Win

namespace QM::Projectory
{

class IProjectType
{
public:
    // Fills the existing folder for a new project called sName whose debug address is sUrl;
    // non-zero when the project can be created.
    virtual int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) = 0;
    // A text the type keeps from its last creation; the project manager does not read it.
    virtual std::wstring GetResultPath() = 0;
    // The type's small icon for the dialog's list.
    virtual Win::HICON GetIcon() = 0;
    // The picture shown for the selected type.
    virtual Win::CBitmap* GetBitmap() = 0;
    virtual std::wstring GetDescription() = 0;
    // The display name, also the key by which a creation finds the type.
    virtual std::wstring GetName() = 0;

protected:
    ~IProjectType() = default;
};

} // namespace QM::Projectory
