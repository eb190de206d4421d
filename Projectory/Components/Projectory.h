#pragma once
// The one open project of the IDE: its project file, folder and tree of files and folders, the
// paths the user removed from or added to it, the registered project types, and the signals
// every other component follows. The project file's readers and writers are in
// ProjectFile.cpp, the project settings in ProjectSettings.cpp. User-interface thread only.

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IThread.h"
#include "Projectory/Components/ProjectExtensions.h"
#include "Projectory/Components/ProjectFilter.h"
#include "Win/File.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Win
{
class CWnd;
}
namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
class IQMPropertyPage;
class IDocument;
class IMainFrame;
} // namespace QM::SDK
namespace QM::XML
{
class CXmlParser;
}

namespace QM::Projectory
{

class CProjectory;

// A path as the project file keeps it, and back. XML can carry no byte that is no UTF-8 (a name
// read from the disk holds U+DC80..U+DCFF for one), in no form: such a path is kept as a
// "file://" address whose escapes are its bytes, which no path of the file system starts with;
// every other path is kept as it is.
std::wstring StoredPath(const std::wstring& sPath);
// For an entry of a ";"-ended list (the removed and added paths): a path holding ";" is kept
// as a "file://" address too (";" escaped), so that it stays one entry; others as StoredPath.
// Lists written before read the same: their entries hold no ";" and are plain paths.
std::wstring StoredListPath(const std::wstring& sPath);
std::wstring PathFromStored(const std::wstring& sStored);

// Uploads a saved project document to the project's remote folder when the project asks for it.
// The transfer itself belongs to the remote-folder component; until it exists the hook only
// decides whether a document would go.
class CProjectFilesUploader
{
public:
    explicit CProjectFilesUploader(CProjectory* pProject) : m_pProject(pProject) {}
    void Initialise(QM::SDK::IApplication* pApp);
    void UploadSavedDocument(QM::SDK::IDocument* pDocument);

private:
    CProjectory* m_pProject;
    QM::SDK::IApplication* m_pApp = nullptr;
    boost::signals2::scoped_connection m_documentOpened;
    std::vector<boost::signals2::scoped_connection> m_aSaved;
};

class CProjectory : public IProjectory, public QM::SDK::IThread
{
public:
    // The stored settings in the order a close writes them.
    static const std::vector<std::wstring>& StoredSettingKeys();

    CProjectory();
    ~CProjectory() override;
    CProjectory(const CProjectory&) = delete;
    CProjectory& operator=(const CProjectory&) = delete;

    // Keeps the application, creates the project settings and the filter variables, connects
    // to the application's exit and the document manager.
    void Initialise(QM::SDK::IApplication* pApp);
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

    // IProjectory
    bool IsOpened() override { return !m_sProjectFile.empty(); }
    int GetCloseFlag() override { return m_nCloseFlag; }
    void CloseProject(bool bAtExit) override;
    void OpenProject(const std::wstring& sPath) override;
    std::wstring GetProjectFilePath() override { return m_sProjectFile; }
    std::wstring GetProjectFolder() override { return m_sProjectFolder; }
    CProjectTree* GetProjectTree() override { return &m_tree; }
    std::wstring GetProjectName() override;
    void GetFiles(std::vector<std::wstring>& aFiles) override;
    void RegisterProjectType(std::shared_ptr<IProjectType> pType) override;
    // Takes a type out of the list again, as when the library that registered it goes away.
    void RemoveProjectType(const std::shared_ptr<IProjectType>& pType);
    std::vector<std::shared_ptr<IProjectType>> GetProjectTypes() override;
    void KeepProjectTypePlace(const std::wstring& sName) override;
    void AddFile(const std::wstring& sPath) override;
    void WriteProjectNode(const std::wstring& sMarkup, const std::wstring& sName) override;
    std::wstring ReadProjectNode(const std::wstring& sName) override;
    std::string ReadUtf8ProjectNode(const std::wstring& sName) override;
    void ShowNewProjectDialog(std::vector<std::shared_ptr<IProjectType>> aTypes) override;
    bool IsProjectFileType(const std::wstring& sPath) override;
    bool IsIgnoredFolder(const std::wstring& sName) override;
    std::vector<std::wstring> GetLibraryPaths() override;
    void AddLibraryPath(const std::wstring& sFolder) override;
    void ReloadProject() override;
    Win::HICON GetFileIconIndex(const std::wstring& sPath) override;
    SExternalChanges GetExternalChanges() override { return m_changes; }
    bool IsInProjectFolder(const std::wstring& sPath) override;

    // IThread: nothing schedules it; its run announces the open project.
    void Release() override {}
    void Run() override { sigProjectOpened(this); }
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CProjectory"; }

    // Creation from a project type (the first registered type of the name), in the folder,
    // which is made when it is missing and removed again when the creation fails; then the new
    // project file is written and opened.
    void CreateNewProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sTypeName,
                          const std::wstring& sUrl);
    std::shared_ptr<IProjectType> FindProjectType(const std::wstring& sTypeName) const;
    // The main window new-project and properties dialogs are shown over; null without one.
    Win::CWnd* MainWindow() const { return MainWindowOf(m_pApp); }
    // The main frame's window, the owner of the project manager's dialogs; null when none.
    static Win::CWnd* MainWindowOf(QM::SDK::IApplication* pApp);

    // The project file.
    void WriteNewProjectFile(const std::wstring& sPath, const std::wstring& sUrl);
    void WriteSetting(QM::SDK::IPreferenceVariable* pVariable);
    void WriteSettings();
    void ReadSetting(QM::SDK::IPreferenceVariable* pVariable);
    void ReadSettings();
    void WriteFilesCache();
    void CheckFileCache();
    void WriteLastOpenedFiles(bool bAtExit);
    void ReopenLastOpenedFiles();
    void WriteRemovedAdded();
    void ReadRemovedAdded();

    std::set<std::wstring>& RemovedSet() { return m_removed; }
    std::set<std::wstring>& AddedSet() { return m_added; }
    CProjectExstensionsManager& ExtensionsManager() { return m_extensions; }
    CProjectFilterContainer& Filters() { return m_filters; }

    // The project settings.
    void CreateProjectSettings();
    void ShowProjectProperties();
    std::wstring GetFtpConnection();
    std::wstring GetFtpDir();
    int IsScrollToActive();
    // The application's main frame; null when it has none (a host without windows).
    static QM::SDK::IMainFrame* FrameOf(QM::SDK::IApplication* pApp);
    // The non-empty pieces of a ";"-separated list, in order (the last piece needs no ";").
    static std::vector<std::wstring> SplitList(const std::wstring& sList);
    // The choices of the remote connection: an empty entry, then the remote-folder component's
    // connection names but "<Create new>"; only the empty entry without the component.
    static std::vector<std::wstring> ConnectionChoices(QM::SDK::IApplication* pApp);
    // The translation of an English text.
    static std::wstring Translate(const char* pszText);
    // The text without white space at either end.
    static std::wstring TrimText(const std::wstring& sText);
    // A text variable's current text; empty for none or another kind.
    static std::wstring TextOf(QM::SDK::IPreferenceVariable* pVariable);
    // The variable of a project setting ("PM_URL", ...); null before the settings exist.
    QM::SDK::IPreferenceVariable* GetSetting(const std::wstring& sKey) const;
    QM::SDK::IQMPropertyPage* GetPropertyPage() const { return m_pPropertyPage; }
    // The page "Project Manager" of the properties bar, made once the bar exists.
    void CreatePropertyPage();
    // The page "IDE/Project" with the check box "project_scrolltoactive".
    void DeclareProjectPage();

    // The project icon of the root (set by the component from its resources).
    void SetProjectIcon(Win::HICON hIcon) { m_hProjectIcon = hIcon; }

    // Inserts a node among the children of parent in sibling order; fires sigItemAdded.
    sibling_iterator InsertSorted(sibling_iterator parent, SProjectNode node);

    // Whether sibling a goes before sibling b: higher kind first, then descending
    // case-insensitive order of the paths.
    static bool GoesBefore(const SProjectNode& a, const SProjectNode& b);
    // Case-insensitive order of two paths: negative, zero or positive.
    static int CollateNoCase(const std::wstring& a, const std::wstring& b);
    // A new node of the path (its icon, expanded flag 0) under parent in sibling order; fires
    // sigItemAdded.
    sibling_iterator InsertPath(sibling_iterator parent, const std::wstring& sPath, unsigned nKind);

    // Tree editing on the user's behalf (ProjectTreeEdit.cpp). Each keeps the removed and added
    // sets in step and announces every node it inserts or erases.
    // A new file from the template (its lower-cased name) in the folder or root at parent;
    // false, with the system's reason shown, when it cannot be written.
    bool CreateNewFile(sibling_iterator parent, const std::wstring& sTemplate);
    bool CreateNewFolder(sibling_iterator parent);
    // Asks for existing files (several at once) and adds them below the folder node.
    void AddExistingFiles(const SProjectNode& folder);
    // Asks for a folder in the project folder and brings what was removed of it back.
    void AddExistingFolder();
    // Takes the node and its subtree out of the tree, children first; with bRemember the paths
    // are kept among the removed ones.
    void RemoveItem(sibling_iterator position, bool bRemember);
    // Renames the node's file or folder to sNewName (a name, not a path).
    void RenameItem(sibling_iterator position, const std::wstring& sNewName);
    // Files and folders written into the project folder behind the tree's back (a download):
    // each one a scan would show and the tree lacks is added with the folders on its way.
    void ShowWrittenPaths(const std::vector<std::wstring>& aPaths);
    // The folder node that holds the file's folder, made where it is missing; end() when the
    // file lies outside the project folder.
    sibling_iterator EnsureFolderPath(const std::wstring& sFilePath);
    // Copies the source node (without its expanded flag) and its subtree under parent.
    sibling_iterator CopySubtree(sibling_iterator parent, sibling_iterator source);
    // The first "<folder>/<prefix><n><suffix>" (n = 0, 1, ...) that does not exist on disk.
    std::wstring MakeUniqueName(sibling_iterator parent, const std::wstring& sPrefix, const std::wstring& sSuffix);
    // The deepest node below the root whose path is the path or one of its folders (whole
    // components); an invalid position when there is none.
    sibling_iterator DeepestFolderOf(const std::wstring& sPath) const;
    // Deletes the path from the disk, a folder with everything in it; symbolic links are removed
    // as links, never followed. Returns the paths that could not be deleted.
    static std::vector<std::wstring> DeleteFromDisk(const std::wstring& sPath);
    // Whether a label typed for a rename is a plain name: not empty, no "/", not "." or "..".
    static bool IsPlainName(const std::wstring& sName);

    // The write times of the files in the folders a scan read, by the folder's path as the tree
    // spells it. Kept in a few large blocks rather than an entry each: the tree's nodes, made
    // during the same scan, stay close together in memory.
    struct CFolderListings
    {
        struct SFile
        {
            std::size_t nName;   // where the name starts in sNames
            std::size_t nLength; // its length
            std::int64_t nSeconds;
        };
        std::wstring sNames;
        std::vector<SFile> aFiles; // each folder's files in ascending order of their names
        std::unordered_map<std::wstring, std::pair<std::size_t, std::size_t>> folders; // [begin, end) in aFiles

        void Add(const std::wstring& sFolder, const std::vector<Win::SDirEntry>& aListed);
        // The range of the folder's files; null when the folder was not listed.
        const std::pair<std::size_t, std::size_t>* FindFolder(const std::wstring& sFolder) const;
        // The write time in whole seconds of the file of that name in the range; false when the
        // range lists no such file.
        bool FindFile(const std::pair<std::size_t, std::size_t>& range, std::wstring_view sName,
                      std::int64_t& nSeconds) const;
    };

private:
    struct SScanEntry;
    // Builds the tree of the project file at m_sProjectFile into tree (CCriticalError when the
    // file does not exist). With pListings, the listing of every folder read is kept there.
    void BuildTree(CProjectTree& tree, CFolderListings* pListings = nullptr);
    void ScanFolder(CProjectTree& tree, sibling_iterator parent, const std::wstring& sFolder,
                    CFolderListings* pListings = nullptr);
    void ReadSettingsFrom(const QM::XML::CXmlParser* pFile);
    void ReadSettingFrom(const QM::XML::CXmlParser* pFile, QM::SDK::IPreferenceVariable* pVariable);
    void ReadRemovedAddedFrom(const QM::XML::CXmlParser* pFile);
    // The change check against the file cache; the write times come from pListed where it
    // lists the file (the scan of the same open), else from the disk.
    void CheckFileCacheFrom(const QM::XML::CXmlParser* pFile, const CFolderListings* pListed = nullptr);
    void ReopenLastOpenedFilesFrom(const QM::XML::CXmlParser* pFile);
    // The project file as a document; null when it is missing or does not parse.
    std::unique_ptr<QM::XML::CXmlParser> LoadProjectFile() const;
    // What a close writes: the six settings, removed, added and lastopfiles, into the document.
    void ApplyCloseElements(QM::XML::CXmlParser& file, bool bAtExit) const;
    // The rewritten file of a close: the root, the settings element of the current file (when
    // it could be read), and what ApplyCloseElements writes.
    std::unique_ptr<QM::XML::CXmlParser> BuildClosingDocument(const QM::XML::CXmlParser* pCurrent,
                                                              bool bAtExit) const;
    // Copies a project file that does not parse to "<name>.bak" before it is rewritten.
    void KeepUnreadableFile() const;
    std::wstring RemovedAddedMarkup(const wchar_t* pszName, const std::set<std::wstring>& paths) const;
    std::wstring LastOpenedMarkup(bool bAtExit) const;
    // WriteProjectNode for markup in UTF-8.
    void WriteUtf8ProjectNode(const std::string& sUtf8Markup, const std::wstring& sName);
    // Writes the document to the project file; a failure is logged and leaves the old file.
    bool SaveProjectFile(const QM::XML::CXmlParser& file) const;
    void CopyChildren(sibling_iterator from, sibling_iterator to);

    QM::SDK::IApplication* m_pApp = nullptr;
    std::wstring m_sProjectFile;
    std::wstring m_sProjectFolder;
    CProjectTree m_tree;
    std::set<std::wstring> m_removed;
    std::set<std::wstring> m_added;
    std::vector<std::shared_ptr<IProjectType>> m_aTypes;
    std::vector<std::shared_ptr<IProjectType>> m_aOffered;
    int m_nCloseFlag = 0;
    SExternalChanges m_changes;
    std::map<std::wstring, Win::HICON> m_iconsByExtension;
    std::map<std::wstring, Win::HICON> m_iconsByType;
    CProjectExstensionsManager m_extensions;
    CProjectFilterContainer m_filters;
    std::map<std::wstring, QM::SDK::IPreferenceVariable*> m_settings;
    QM::SDK::IPreferenceVariable* m_pScrollToActive = nullptr;
    QM::SDK::IQMPropertyPage* m_pPropertyPage = nullptr;
    CProjectFilesUploader m_uploader;
    Win::HICON m_hProjectIcon = nullptr;
    boost::signals2::scoped_connection m_appExit;
    boost::signals2::scoped_connection m_explorerChanged;
    boost::signals2::scoped_connection m_downloaded;
    boost::signals2::scoped_connection m_libsChanged;
    boost::signals2::scoped_connection m_frameLoaded;
};

} // namespace QM::Projectory
