#include "FIO.h"

#include "Lib/dialogs/FolderDialog.h"

#include "Win/Gui/App.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Types.h"

CFIO::~CFIO() = default;

std::wstring CFIO::BrowseFile(const wchar_t*, bool bMultiSelect, const wchar_t* pszFilter, bool bMustExist,
                              Win::CWnd* pParent) const
{
    Win::SFileDialogOptions options;
    options.pOwner = pParent;
    options.sFilter = pszFilter ? pszFilter : L"";
    options.bMultiSelect = bMultiSelect;
    options.bFileMustExist = !bMultiSelect && bMustExist;
    const auto aPaths = Win::PickOpenFiles(options);
    if (!aPaths)
        return {};
    std::wstring sResult;
    for (const std::wstring& sPath : *aPaths)
        sResult += sPath + L";";
    while (!sResult.empty() && sResult.back() == L';')
        sResult.pop_back();
    return sResult;
}

std::wstring CFIO::BrowseFolder(const std::wstring& sInitialFolder, Win::CWnd* pParent) const
{
    if (!pParent && Win::CApp::Get())
        pParent = Win::CApp::Get()->GetMainWnd();
    CFolderDialog dialog(pParent, sInitialFolder.c_str());
    return dialog.DoModal() == Win::IDOK ? dialog.GetFolder() : std::wstring();
}
