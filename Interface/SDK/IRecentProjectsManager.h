#pragma once
// The recently opened project files. Owned by the settings store and reached
// through IQMRegistryManager::GetRecentProjectsManager. Paths compare as the
// platform compares them (Win::PathsEqual). User-interface thread only.

#include <string>
#include <vector>

namespace QM::SDK
{

// The recently opened project files, most recent first (at most 20), and the
// project open at exit. Stored under "RFiles" and "WFiles".
class IRecentProjectsManager
{
public:
    virtual ~IRecentProjectsManager() = default;

    virtual std::vector<std::wstring> GetRecentProjects() = 0;
    // Puts the path at the front (the same path elsewhere in the list goes).
    virtual void AddRecentProject(const std::wstring& sPath) = 0;
    // Removes every entry of that path; returns how many entries are left.
    virtual int RemoveRecentProject(const std::wstring& sPath) = 0;
    // Written at once.
    virtual void SetLastOpenedProject(const std::wstring& sPath) = 0;
    // Read now; empty when none was stored.
    virtual std::wstring GetLastOpenedProject() = 0;
};

} // namespace QM::SDK
