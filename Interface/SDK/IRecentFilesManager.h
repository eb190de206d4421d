#pragma once
// The recently edited files, most recent first, each with the editing state it
// had when its view was closed (caret, collapsed blocks, encoding, remote
// location), and the list of files open at exit. Owned by the settings store
// and reached through IQMRegistryManager::GetRecentFilesManager.
//
// Stored under "RFiles" (the list and the last encoding) and "WFiles" (the files
// open at exit). Paths compare as the platform compares them (Win::PathsEqual).
// User-interface thread only.

#include "Interface/SDK/FoldRange.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{

// One entry of the recent-files list or of the list of files open at exit.
// An empty entry has empty strings, zero numbers, false and no blocks.
struct SRecentFileInfo
{
    std::wstring fileName; // full path
    std::wstring ftp;      // remote (FTP) location; empty for a local file
    int encoding = 0;      // code page, negative for the Unicode encodings
    int cursorX = 0;       // caret column
    int cursorY = 0;       // caret line
    bool secondTab = false;
    std::vector<SFoldRange> blocks; // collapsed blocks of the view

    friend bool operator==(const SRecentFileInfo&, const SRecentFileInfo&) = default;
};

class IRecentFilesManager
{
public:
    // Fired when the list changed, for the menus to rebuild themselves.
    boost::signals2::signal<void()> sigRecentFilesChanged;

    virtual ~IRecentFilesManager() = default;

    // A copy of the list, most recent first.
    virtual std::vector<SRecentFileInfo> GetRecentFiles() = 0;
    // The entry of that path, or an empty entry.
    virtual SRecentFileInfo GetRecentFileInfo(const std::wstring& sPath) = 0;
    // Puts the entry at the front (an entry of the same path goes); the oldest
    // entries beyond the limit go. Paths that are not absolute are ignored.
    // Fires nothing: callers do.
    virtual void AddRecentFile(SRecentFileInfo info) = 0;
    virtual int GetLastEncoding() = 0;
    // Saved at exit.
    virtual void SetLastEncoding(int nEncoding) = 0;
    // Writes the list of files open at exit, at once.
    virtual void SaveOpenedFiles(std::vector<SRecentFileInfo> aFiles) = 0;
    // The files open at the previous exit that can be opened again.
    virtual std::vector<SRecentFileInfo> LoadOpenedFiles() = 0;
    // Sets the limit and trims the list to it; fires the change signal.
    virtual void SetMaxCount(unsigned nCount) = 0;
    // Sets the remote location of the entries of that path; fires the change signal.
    virtual void SetRecentFileFtp(const std::wstring& sPath, const std::wstring& sFtp) = 0;
};

} // namespace QM::SDK
