#pragma once
// The recent lists and the main frame as the file commands reach them: null where the
// application has none (a tool, a test host without a frame).

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"

namespace QM::SDK
{

inline IRecentFilesManager* RecentFilesOf(IApplication* pApp)
{
    IQMRegistryManager* pRegistry = pApp->GetRegistryManager();
    return pRegistry ? pRegistry->GetRecentFilesManager() : nullptr;
}

inline IRecentProjectsManager* RecentProjectsOf(IApplication* pApp)
{
    IQMRegistryManager* pRegistry = pApp->GetRegistryManager();
    return pRegistry ? pRegistry->GetRecentProjectsManager() : nullptr;
}

// The main frame, or null before it exists and after it has gone.
inline IMainFrame* MainFrameOrNull(IApplication* pApp)
{
    try
    {
        return pApp->GetMainFrame();
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return nullptr;
    }
}

} // namespace QM::SDK
