#pragma once
// The folder picker every part of the program uses. What it chooses follows
// one rule, whoever answers it (a person in the dialog, or a test's scripted
// responder): the entry selected in the list, else the folder being shown;
// the choice must be an existing folder given by an absolute path, otherwise
// the dialog stays open.

#include <optional>
#include <string>
#include <string_view>

namespace Win
{
class CWnd;
}

class CFolderDialog
{
public:
    CFolderDialog(Win::CWnd* pParent, const wchar_t* pszInitialFolder);
    virtual ~CFolderDialog();
    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    // Shows the dialog; IDOK once a folder is chosen, IDCANCEL otherwise.
    //
    // A dialog responder (Win/Gui/Responder.h) answers with the paths
    // {folder shown [, entry selected in it]}; the entry is a name as the list shows it.
    // An answer the rule turns down keeps the dialog open, and the responder is asked again
    // (with the folder it showed), as a person would press OK again after moving on.
    int DoModal();
    // The chosen folder; empty until one is chosen.
    const std::wstring& GetFolder() const { return m_sFolder; }

    // What pressing OK chooses: the shown folder without trailing separators, then one '/',
    // then the selected entry when there is one; std::nullopt (the dialog stays open) unless
    // that names an existing folder by an absolute path. The root is "/".
    static std::optional<std::wstring> ChooseFolder(std::wstring_view sShownFolder,
                                                    std::wstring_view sSelectedEntry);

    // Shown as it is, not translated.
    static constexpr const wchar_t* CAPTION = L"Select folder";

private:
    int RunDialog();

    Win::CWnd* m_pParent;
    std::wstring m_sInitialFolder;
    std::wstring m_sFolder;
};
