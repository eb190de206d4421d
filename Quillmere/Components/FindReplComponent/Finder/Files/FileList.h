#pragma once
// The names a search walks, one after another: the open documents, the selection's pseudo
// name, the files of folders on disk (depth-first) and the project's files, filtered by the
// file-type masks.

#include "Win/File.h"

#include <string>
#include <string_view>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

// The name that stands for the selected text of the active document.
inline constexpr const wchar_t* kSelectionFileName = L"****SFN****";

// Cut at every ";": the part before each separator is an entry even when empty, the part after
// the last one only when it is not empty. 'a;;b' gives 'a', '' and 'b'; 'a;' gives 'a'.
std::vector<std::wstring> SplitList(std::wstring_view sText);

class IFileList
{
public:
    // The next name; empty once the list is exhausted (until it is initialised again).
    virtual std::wstring GetNextFile() = 0;

protected:
    ~IFileList() = default;
};

// The names the application gives.
class CFileAppList : public IFileList
{
public:
    std::wstring GetNextFile() override;
    virtual ~CFileAppList() = default;

    std::vector<std::wstring> m_aNames;
    int m_nNext = 0;
};

// The files under folders on disk: each root in turn, a subfolder's files before the later
// entries of its parent, the entries of one folder in the file system's own order.
class CFileDirList : public IFileList
{
public:
    std::wstring GetNextFile() override;
    virtual ~CFileDirList() = default;

    // Starts over with these roots; closes every open folder.
    void Reset(const std::wstring& sRoots, bool bSubfolders);

private:
    struct SFinder
    {
        std::wstring sFolder;
        Win::CFolderReader reader;
    };
    // Opens the folder and puts it on the stack; false when it cannot be read or was entered
    // before in this root's walk (a loop of symbolic links).
    bool Enter(const std::wstring& sFolder, const Win::SFileIdentity& identity);

    std::wstring m_sRoots;
    std::vector<std::wstring> m_aRoots;
    int m_nRoot = -1;
    std::vector<SFinder> m_stack;
    std::vector<Win::SFileIdentity> m_aEntered;
    bool m_bSubfolders = false;
};

class CFileList : public IFileList
{
public:
    std::wstring GetNextFile() override;
    // The application's names for the scope; the folder is walked for the scope 3 alone.
    virtual void Init(QM::SDK::IApplication* pApplication, int nScope, const std::wstring& sFolder,
                      bool bSubfolders);
    virtual ~CFileList() = default;

protected:
    CFileAppList m_appList;
    CFileDirList m_dirList;
};

class CMainFileList : public CFileList
{
public:
    using CFileList::Init;
    std::wstring GetNextFile() override;
    virtual void Init(QM::SDK::IApplication* pApplication, int nScope, const std::wstring& sFolder,
                      const std::wstring& sMasks, bool bSubfolders);

    // Whether the name matches one of the masks (every name when there are none).
    bool MatchesMasks(const std::wstring& sName) const;

private:
    std::wstring m_sMasks;
    std::vector<std::wstring> m_aMasks;
    int m_nScope = 0;
};

} // namespace QM::Find
