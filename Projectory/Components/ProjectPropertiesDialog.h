#pragma once
// "Project Properties": the open project's debug and home addresses, library folders and
// remote-folder settings. It reads the settings when it opens and writes them on OK only.

#include "Win/Gui/Dialog.h"

#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Projectory
{

// The library list: Delete removes the selected entry.
class CLibsListBox : public Win::CListBox
{
protected:
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
};

class CProjectPropertiesDialog : public Win::CDialog
{
public:
    static constexpr Win::UINT kPath = 2019;
    static constexpr Win::UINT kUrl = 2016;
    static constexpr Win::UINT kHomeUrl = 2017;
    static constexpr Win::UINT kLibraries = 2020;
    static constexpr Win::UINT kAdd = 2021;
    static constexpr Win::UINT kRemove = 2022;
    static constexpr Win::UINT kConnection = 2027;
    static constexpr Win::UINT kFtpDir = 2028;
    static constexpr Win::UINT kUploadOnSave = 2030;

    // The settings come from the application's preference manager.
    CProjectPropertiesDialog(Win::CWnd* pOwner, QM::SDK::IApplication* pApp);

    // The library list's pieces: each piece before a ";" trimmed, the piece after the last
    // ";" as it is; empty pieces left out.
    static std::vector<std::wstring> SplitLibraries(const std::wstring& sLibs);
    // Where "&Add" starts: the last entry without one trailing separator, cut at its last
    // separator.
    static std::wstring AddStartFolder(const std::wstring& sLastEntry);

    // Removes the selected library, when there is one.
    void RemoveSelectedLibrary();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    // The six edited settings in their order, up to the first that cannot be looked up.
    std::vector<QM::SDK::IPreferenceVariable*> LookUpSettings() const;
    void AddLibrary(const std::wstring& sFolder);
    void AddLibraryFromChooser();

    QM::SDK::IApplication* m_pApp;
    CLibsListBox m_libraries;
};

} // namespace QM::Projectory
