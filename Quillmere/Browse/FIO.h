#pragma once
// One way for every part of the program to ask the user for files or a folder.

#include <string>

namespace Win
{
class CWnd;
}

class CFIO
{
public:
    CFIO() = default;
    virtual ~CFIO();
    CFIO(const CFIO&) = default;
    CFIO& operator=(const CFIO&) = default;

    // The chosen file, or with bMultiSelect the chosen files joined by ";"; empty when
    // cancelled. pszFilter is in the Windows form ("PHP files (*.php)|*.php|All (*.*)|*.*||").
    // bMustExist applies to a single file (several chosen files always exist). pszText is
    // accepted and not used.
    std::wstring BrowseFile(const wchar_t* pszText, bool bMultiSelect, const wchar_t* pszFilter,
                            bool bMustExist, Win::CWnd* pParent) const;
    // The chosen folder (see CFolderDialog), or empty when cancelled. A null pParent means
    // the application's main window.
    std::wstring BrowseFolder(const std::wstring& sInitialFolder, Win::CWnd* pParent) const;
};
