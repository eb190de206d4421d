#pragma once
// The recently opened project files and the project open at exit (see
// Interface/SDK/IRecentProjectsManager.h). Owned by the settings store: it
// hands itself over at start-up (the list loads); every change of the list is
// written at once, so a program that ends without its exit keeps it.

#include "Interface/SDK/IRecentProjectsManager.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IQMRegistryManager;
}

class CRecentProjectsManager : public QM::SDK::IRecentProjectsManager
{
public:
    static constexpr std::size_t kMaxCount = 20;

    CRecentProjectsManager() = default;
    // Saves the list through the store, when one was handed over.
    ~CRecentProjectsManager() override;
    CRecentProjectsManager(const CRecentProjectsManager&) = delete;
    CRecentProjectsManager& operator=(const CRecentProjectsManager&) = delete;

    // The store hands itself over; the list is loaded from it.
    void SetRegistryManager(QM::SDK::IQMRegistryManager* pStore);

    std::vector<std::wstring> GetRecentProjects() override;
    void AddRecentProject(const std::wstring& sPath) override;
    int RemoveRecentProject(const std::wstring& sPath) override;
    void SetLastOpenedProject(const std::wstring& sPath) override;
    std::wstring GetLastOpenedProject() override;

private:
    void Load();
    void Save();

    QM::SDK::IQMRegistryManager* m_pStore = nullptr;
    std::vector<std::wstring> m_aProjects;
};
