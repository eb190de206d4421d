#pragma once
// The recent-files list with each file's editing state, and the list of files
// open at exit (see Interface/SDK/IRecentFilesManager.h).
//
// The manager follows the host's text views: when one opens, the stored state
// of its file (remote location, collapsed blocks, caret) is given back to it;
// when one is closed or destroyed, its state is recorded at the front of the
// list. The settings store owns the manager: it hands itself over at start-up
// (the lists load) and releases the manager at exit (the lists are saved).

#include "Interface/Explorer/IExplorer.h"
#include "Interface/SDK/IRecentFilesManager.h"

#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IQMRegistryManager;
class IView;
} // namespace QM::SDK

class CRecentFilesManager : public QM::SDK::IRecentFilesManager, public boost::signals2::trackable
{
public:
    static constexpr unsigned kDefaultMaxCount = 20;

    // Follows the views that pApplication announces (none when null).
    explicit CRecentFilesManager(QM::SDK::IApplication* pApplication);
    // Saves the list and the last encoding through the store, when one was handed over.
    ~CRecentFilesManager() override;
    CRecentFilesManager(const CRecentFilesManager&) = delete;
    CRecentFilesManager& operator=(const CRecentFilesManager&) = delete;

    // The store hands itself over; the list and the last encoding are loaded from it.
    void SetRegistryManager(QM::SDK::IQMRegistryManager* pStore);

    std::vector<QM::SDK::SRecentFileInfo> GetRecentFiles() override;
    QM::SDK::SRecentFileInfo GetRecentFileInfo(const std::wstring& sPath) override;
    void AddRecentFile(QM::SDK::SRecentFileInfo info) override;
    int GetLastEncoding() override;
    void SetLastEncoding(int nEncoding) override;
    void SaveOpenedFiles(std::vector<QM::SDK::SRecentFileInfo> aFiles) override;
    std::vector<QM::SDK::SRecentFileInfo> LoadOpenedFiles() override;
    void SetMaxCount(unsigned nCount) override;
    void SetRecentFileFtp(const std::wstring& sPath, const std::wstring& sFtp) override;

    unsigned GetMaxCount() const { return m_nMaxCount; }

    // How the remote-folders component is found when the list of files open at
    // exit is loaded: null (or an exception) when it is absent. By default the
    // application's component "IExplorer", when it offers QM::Explorer::IRemoteFolders.
    using FFindRemoteFolders = std::function<std::shared_ptr<QM::Explorer::IRemoteFolders>()>;
    void SetRemoteFoldersFinder(FFindRemoteFolders fnFind);

    // A view was created: a text view gets its file's stored state back, and is followed.
    void OnViewCreated(QM::SDK::IView* pView);
    // A followed view is closing or destroyed: its file's state goes to the front of the list.
    void OnViewClosing(QM::SDK::IView* pView);

    // Writing one entry under "RFiles\\" or "WFiles\\" and reading it back.
    static void WriteEntry(QM::SDK::IQMRegistryManager& store, const std::wstring& sPrefix,
                           std::size_t nIndex, const QM::SDK::SRecentFileInfo& info);
    // An empty entry when its key does not exist.
    static QM::SDK::SRecentFileInfo ReadEntry(QM::SDK::IQMRegistryManager& store, const std::wstring& sPrefix,
                                              std::size_t nIndex);
    // "Blocks" and "CursorPos" as stored.
    static std::wstring FormatBlocks(const std::vector<QM::SDK::SFoldRange>& aBlocks);
    static std::vector<QM::SDK::SFoldRange> ParseBlocks(std::wstring_view sText);

private:
    void Load();
    void Save();
    // The entries of a list under its prefix, and no entry past them.
    void WriteList(const std::wstring& sPrefix, const std::vector<QM::SDK::SRecentFileInfo>& aFiles);
    void TrimToLimit();
    std::shared_ptr<QM::Explorer::IRemoteFolders> FindRemoteFolders();

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SDK::IQMRegistryManager* m_pStore = nullptr;
    std::vector<QM::SDK::SRecentFileInfo> m_aFiles;
    int m_nLastEncoding = 0;
    unsigned m_nMaxCount = kDefaultMaxCount;
    FFindRemoteFolders m_fnFindRemoteFolders;
};
