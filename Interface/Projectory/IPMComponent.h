#pragma once
// The project manager component, stored under "IPMComponent": other components reach the
// project model through it.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IApplication.h"

#include <boost/signals2/signal.hpp>

namespace QM::Projectory
{

class IProjectory;
class IProjectBrowserCtrl;

// The name under which the component is stored.
inline constexpr const wchar_t* kPMComponentName = L"IPMComponent";

class IPMComponent : public QM::SDK::IApplicationComponent
{
public:
    // Fired once, when the main frame has been created, with the project model.
    boost::signals2::signal<void(IProjectory*)> sigProjectoryReady;

    virtual IProjectory* GetProjectory() = 0;
    virtual IProjectBrowserCtrl* GetProjectBrowserCtrl() = 0;

    // 10 while the object lives, 100 once it is destroyed.
    int m_nValid = QM::Base::kValidAlive;
};

// The installed project model, or null when no project manager is loaded.
inline IProjectory* FindProjectory(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    for (const auto& pComponent : pApp->GetComponents(kPMComponentName))
        if (auto* pPM = dynamic_cast<IPMComponent*>(pComponent.get()))
            return pPM->GetProjectory();
    return nullptr;
}

} // namespace QM::Projectory
