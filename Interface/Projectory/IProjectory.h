#pragma once
// The one open project of the IDE, as other components see it: its project file, folder and
// tree, the signals through which they follow its life, and the elements they keep in its
// project file. User-interface thread only.

#include "Interface/Projectory/ProjectTree.h"
#include "Win/CodePage.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::Projectory
{

class IProjectType;

// What the file-cache check at the last open found (Part of the project file's contract):
// whether the project file had a cache, and the cached files that are missing, the tree's files
// the cache did not know, and the cached files written to since.
struct SExternalChanges
{
    bool bHadCache = false;
    std::vector<std::wstring> aMissing;
    std::vector<std::wstring> aNew;
    std::vector<std::wstring> aChanged;
};

class IProjectory
{
public:
    using sibling_iterator = CProjectTree::sibling_iterator;

    // The close goes ahead; the project is still intact.
    boost::signals2::signal<void(IProjectory*)> sigProjectClosed;
    // Before anything is cleared; a handler sets the integer (1 at first) to 0 to veto.
    boost::signals2::signal<void(IProjectory*, int&)> sigProjectClosing;
    // At the end of OpenProject.
    boost::signals2::signal<void(IProjectory*)> sigProjectOpened;
    // Never fired by the project manager.
    boost::signals2::signal<void(IProjectory*)> sigProjectChanged;
    // At the start of OpenProject, before anything of the project is read: a plug-in that waits
    // for its first use is loaded here, so that it hears the project's opening.
    boost::signals2::signal<void()> sigProjectOpening;
    // Once per node inserted, after the insertion.
    boost::signals2::signal<void(sibling_iterator)> sigItemAdded;
    // Before a node leaves the tree through an edit or a reload (not when the whole tree goes).
    boost::signals2::signal<void(sibling_iterator)> sigItemRemoved;
    // Never fired by the project manager.
    boost::signals2::signal<void(sibling_iterator)> sigItemChanged;
    // Before GetProjectTypes gives the list: a plug-in that waits for its first use is loaded
    // here, so that its types are in the list.
    boost::signals2::signal<void()> sigProjectTypesAsked;
    // Whenever the library folders ("PM_LIBS") change.
    boost::signals2::signal<void()> sigLibrariesChanged;

    virtual bool IsOpened() = 0;
    // The argument of the last CloseProject (true while the application exits).
    virtual int GetCloseFlag() = 0;
    virtual void CloseProject(bool bAtExit) = 0;
    virtual void OpenProject(const std::wstring& sPath) = 0;
    virtual std::wstring GetProjectFilePath() = 0;
    virtual std::wstring GetProjectFolder() = 0;
    virtual CProjectTree* GetProjectTree() = 0;
    virtual std::wstring GetProjectName() = 0;
    // Appends the path of every file of the tree, in pre-order.
    virtual void GetFiles(std::vector<std::wstring>& aFiles) = 0;
    virtual void RegisterProjectType(std::shared_ptr<IProjectType> pType) = 0;
    virtual std::vector<std::shared_ptr<IProjectType>> GetProjectTypes() = 0;
    virtual void AddFile(const std::wstring& sPath) = 0;
    // Replaces the root's children named sName by the markup's element; markup that does not
    // parse leaves the file unchanged.
    virtual void WriteProjectNode(const std::wstring& sMarkup, const std::wstring& sName) = 0;
    // The markup of the root's first child named sName; empty when there is none.
    virtual std::wstring ReadProjectNode(const std::wstring& sName) = 0;
    // The same markup in UTF-8, as the project file holds it: a plug-in's large cache is read
    // without a wide copy four bytes a character. By default the wide markup converted.
    virtual std::string ReadUtf8ProjectNode(const std::wstring& sName) { return Win::ToUtf8(ReadProjectNode(sName)); }
    virtual void ShowNewProjectDialog(std::vector<std::shared_ptr<IProjectType>> aTypes) = 0;
    virtual bool IsProjectFileType(const std::wstring& sPath) = 0;
    virtual bool IsIgnoredFolder(const std::wstring& sName) = 0;
    virtual std::vector<std::wstring> GetLibraryPaths() = 0;
    virtual void AddLibraryPath(const std::wstring& sFolder) = 0;
    virtual void ReloadProject() = 0;
    // The small icon of the file (shared; never destroyed by the caller).
    virtual Win::HICON GetFileIconIndex(const std::wstring& sPath) = 0;
    virtual SExternalChanges GetExternalChanges() = 0;
    // Whether the path is the project folder or lies below it.
    virtual bool IsInProjectFolder(const std::wstring& sPath) = 0;
    // Keeps a place in the list of types for a type of that name that a plug-in not loaded yet
    // registers once it is: the list keeps the order of a start that loaded it at once. A place
    // never taken is no type (GetProjectTypes leaves it out).
    virtual void KeepProjectTypePlace(const std::wstring&) {}

    virtual ~IProjectory() = default;
};

} // namespace QM::Projectory
