#pragma once
// The folders the system keeps its things in: the program's own folder (with
// Data/ and Plugins/ beside the executable), the per-user data folder and the
// folder for temporary files. Paths come without a trailing separator.

#include <string>

namespace Win
{

// The executable's absolute path (from /proc/self/exe). Throws Win::CSystemError.
std::wstring GetProgramPath();
// The folder holding the executable. Throws Win::CSystemError.
std::wstring GetProgramFolder();
// The folder the host loads its plug-ins from, their data folders beside them:
// $QM_PLUGIN_FOLDER when set and not empty (tests and benchmarks give a folder
// of their own; a relative one is taken from the current folder), else
// "Plugins" in sProgramFolder (the program's folder when empty). Throws
// Win::CSystemError when the program's folder is needed and cannot be read.
std::wstring GetPluginFolder(const std::wstring& sProgramFolder = {});

// The per-user data folder (settings store, logs, caches): $QM_USER_DATA when
// set and not empty (tests point it at a temporary folder), else
// $XDG_DATA_HOME/Quillmere, else $HOME/.local/share/Quillmere. A relative
// QM_USER_DATA is taken from the current folder; a relative XDG_DATA_HOME is
// ignored, as the XDG rules say. Only names the folder: nothing is created.
// Throws Win::CSystemError when no home folder can be found.
std::wstring GetUserDataFolder();
// GetUserDataFolder(), created (with its missing parents, private to the
// user) when it does not exist yet. Throws Win::CSystemError.
std::wstring EnsureUserDataFolder();

// The user's base folders of the desktop's rules: $XDG_DATA_HOME (else $HOME/.local/share),
// $XDG_CONFIG_HOME (else $HOME/.config) and $XDG_CACHE_HOME (else $HOME/.cache); a relative
// value is ignored, as the rules say. Throws Win::CSystemError when no home folder can be found.
std::wstring GetDataHomeFolder();
// The user's home folder ($HOME, else the user database's entry). Throws Win::CSystemError
// when there is none.
std::wstring GetHomeFolder();
std::wstring GetConfigHomeFolder();
std::wstring GetCacheHomeFolder();

// The folder for temporary files: $TMPDIR when set to an absolute path, else "/tmp".
std::wstring GetTempFolder();
// A new folder in the temporary folder that only this user may enter (mode 0700), named from
// the prefix and a random part. Throws Win::CSystemError when none can be made.
std::wstring MakePrivateTempFolder(const std::wstring& sPrefix);

} // namespace Win
