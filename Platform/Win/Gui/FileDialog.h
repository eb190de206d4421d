#pragma once
// File-open, file-save and folder pickers. Each asks the dialog responder
// first (Responder.h), then shows Qt's file dialog. Filters are given in their
// Windows form and converted here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

class CFileDialogExtras;
class CWnd;

struct SFileDialogOptions
{
    CWnd* pOwner = nullptr;
    std::wstring sCaption;
    std::wstring sInitialFolder;
    std::wstring sInitialFile; // a name in the initial folder, or a path
    // Windows form: pairs of description and patterns, all separated by '|', patterns by ';',
    // e.g. "PHP files (*.php)|*.php;*.inc|All files (*.*)|*.*||".
    std::wstring sFilter;
    int nFilterIndex = 1;         // the filter selected at first, counted from 1 as on Windows
    std::wstring sDefaultExt;     // save: appended ("php" or ".php") when the name has no extension
    bool bMultiSelect = false;    // open: several files may be chosen
    bool bOverwritePrompt = true; // save: ask before replacing an existing file
    // open, single selection: the chosen name must exist (false lets a new name be typed).
    // Several files chosen at once must always exist.
    bool bFileMustExist = true;
    // File pickers: controls added to the dialog (FileDialogExtras.h), owned by the caller;
    // the dialog is then the toolkit's own, never the desktop's.
    CFileDialogExtras* pExtras = nullptr;
};

// Existing files to open (one unless bMultiSelect); std::nullopt when cancelled.
std::optional<std::vector<std::wstring>> PickOpenFiles(const SFileDialogOptions& options);
// A file name to save to, with the default extension added where the name has none;
// std::nullopt when cancelled.
std::optional<std::wstring> PickSaveFile(const SFileDialogOptions& options);
// An existing folder, as an absolute path; std::nullopt when cancelled.
std::optional<std::wstring> PickFolder(const SFileDialogOptions& options);

// The folder a folder dialog's OK button chooses, from the folder it shows and the
// entry selected in it (empty when none is); std::nullopt turns the choice down.
using FolderChooser = std::function<std::optional<std::wstring>(std::wstring_view sShownFolder,
                                                                std::wstring_view sSelectedEntry)>;
// Shows the toolkit's folder dialog (the same on every desktop) without asking the
// responder: OK applies fnChoose, and a choice it turns down leaves the dialog open
// and handling what was typed. std::nullopt when cancelled.
std::optional<std::wstring> ShowFolderDialog(CWnd* pOwner, const std::wstring& sCaption,
                                             const std::wstring& sInitialFolder,
                                             const FolderChooser& fnChoose);

// A Windows filter as Qt's name filters, one per entry: "PHP files (*.php)|*.php;*.inc|" gives
// "PHP files (*.php *.inc)". The description's own "(...)" is replaced by the real patterns,
// and "*.*" (every file on Windows) becomes "*". Entries without patterns are dropped.
std::vector<std::wstring> ConvertFileFilter(std::wstring_view sFilter);

// sPath with ".ext" added when its file name has no '.' at all (as Qt's dialog decides);
// sDefaultExt may be given with or without the dot. A path without a file name is unchanged.
std::wstring AppendDefaultExtension(const std::wstring& sPath, std::wstring_view sDefaultExt);

} // namespace Win
