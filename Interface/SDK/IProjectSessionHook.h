#pragma once
// What the recent-projects menu and the session restore need of the project manager: the
// component named "IPMComponent" implements it once the project manager exists. Until then
// the lookup finds nothing, the project entries stay listed and nothing is reopened.

#include "Interface/SDK/IApplication.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SDK
{

class IProjectSessionHook
{
public:
    // A project was opened.
    boost::signals2::signal<void()> sigProjectOpened;

    // The open project's file, empty when none is open.
    virtual std::wstring GetProjectFilePath() = 0;
    // Closes the open project; bKeepDocuments leaves its documents open.
    virtual void CloseProject(bool bKeepDocuments) = 0;
    virtual void OpenProject(const std::wstring& sPath) = 0;

protected:
    virtual ~IProjectSessionHook() = default;
};

// The name under which the project manager component is stored.
inline constexpr const wchar_t* kProjectComponentName = L"IPMComponent";

// The installed project manager, or null.
inline IProjectSessionHook* FindProjectSessionHook(IApplication* pApp)
{
    for (const auto& pComponent : pApp->GetComponents(kProjectComponentName))
        if (auto* pHook = dynamic_cast<IProjectSessionHook*>(pComponent.get()))
            return pHook;
    return nullptr;
}

} // namespace QM::SDK
