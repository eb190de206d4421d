#pragma once
// The user's own data files (colour schemes, format standards, ...): one file per entry, named
// "<title><extension>", in a subfolder of the data folder, with the program's own in the same
// subfolder of its "Data/" folder.

#include <string>
#include <utility>
#include <vector>

// The files of the folder whose names end in the extension, as (file name, title: the name
// without the extension), in the order the folder lists them. None when the folder is missing
// or cannot be listed; a failure is logged, its line starting with sWhat.
std::vector<std::pair<std::wstring, std::wstring>> ListDataFiles(const std::wstring& sFolder,
                                                                 const std::wstring& sExtension,
                                                                 const std::string& sWhat);

// The portable option changed (nPortable non-zero: now on): the user's files go with the data
// folder. sTo is the subfolder in the data folder of the new mode; the files come from the same
// subfolder (sSubfolder, ending with '/') of the per-user data folder when portable mode was
// switched on, else of the program's "Data/" folder. Files of the same name in sTo are replaced,
// each in one atomic write. Nothing happens when both are the same folder; a file that cannot
// be copied is logged and the others are copied.
void CopyDataFilesOnPortableSwitch(int nPortable, const std::wstring& sTo, const std::wstring& sProgramFolder,
                                   const std::wstring& sSubfolder, const std::wstring& sExtension,
                                   const std::string& sWhat);
