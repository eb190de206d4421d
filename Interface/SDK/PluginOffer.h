#pragma once
// What a plug-in offers the user before any of its code runs: the entries of its submenu under
// "Plug&ins" and of "View" > "Autocomplete for ...", the libraries it names to the code model,
// its news feed and its project types. The host asks a loaded plug-in for it once, keeps it
// beside the plug-in's library with the library's file stamp, and at the next start shows these
// entries for a plug-in that asked to be loaded on first use, without loading its library.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{

// One menu entry: a command as the command storage reads it, or a separator (no name).
struct SOfferedCommand
{
    std::wstring sName;
    std::wstring sCaption;
    std::wstring sCategory;
    std::vector<SHotKey> aHotKeys;
    int nExtraData = -1;
    // The command's image while the plug-in is described; not owned.
    Win::HICON hIcon = nullptr;
    // The caption is followed by the host of the plug-in's site setting (the feed's), as it is
    // at each start.
    bool bCaptionNamesSiteHost = false;

    bool IsSeparator() const { return sName.empty(); }
};

// A library the plug-in names to the code model: its name and its file below the plug-ins'
// data folders (the plug-in kit's DataFile).
struct SOfferedLibrary
{
    std::wstring sName;
    std::wstring sFile;
};

// Where the plug-in's news feed comes from: the settings that name its site and path, with
// their defaults, and its title. No section: no feed.
struct SOfferedFeed
{
    std::wstring sSettingsSection;
    std::wstring sSiteSetting;
    std::wstring sSiteDefault;
    std::wstring sPath;
    std::wstring sPathSetting;
    std::wstring sTitle;
};

struct SPluginOffer
{
    // The plug-in hears events of the start (the frame's creation, its bars, its toolbars...)
    // or registers what the host cannot show for it: it is loaded at every start.
    bool bLoadsAtStart = true;
    // The caption of its submenu under "Plug&ins" and the submenu's entries; no caption: none.
    std::wstring sMenuCaption;
    std::vector<SOfferedCommand> aMenu;
    // Its entries under "&View" > "Autocomplete for ...".
    std::vector<SOfferedCommand> aToggles;
    std::vector<SOfferedLibrary> aLibraries;
    SOfferedFeed feed;
    // The names of the project types it registers, in order.
    std::vector<std::wstring> aProjectTypes;
};

} // namespace QM::SDK
