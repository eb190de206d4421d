#pragma once
// Where the settings store's file associations reach the desktop. The
// settings store keeps its own record (the owner to go back to); the handler
// makes the desktop open the extension's files with this program, or gives
// them back. The host gives the store the desktop's handler
// (CDesktopAssociations); without one only the store's records change.

#include <string>
#include <vector>

namespace QM::SDK
{

class IAssociationHandler
{
public:
    virtual ~IAssociationHandler() = default;

    // Makes this program the default for files with the extension (without the
    // dot). Returns the program that was the default before, "" when there was
    // none or it was this program already; bWasOurs says whether it was this
    // program already (what IsAssociated said before). Throws on failure.
    virtual std::wstring Associate(const std::wstring& sExtension, bool& bWasOurs) = 0;
    // Gives the extension back to sPrevious (as Associate returned it) when
    // this program still is its default; without a previous owner only this
    // program's own entry goes. Another program's entry is never touched.
    virtual void Restore(const std::wstring& sExtension, const std::wstring& sPrevious) = 0;
    virtual bool IsAssociated(const std::wstring& sExtension) = 0;
    // Puts this program among those offered for files with the extensions
    // ("Open With"), without making it their default. Extensions the desktop
    // knows no type for are left out. Throws on failure.
    virtual void AddToOpenWith(const std::vector<std::wstring>& aExtensions) = 0;
};

} // namespace QM::SDK
