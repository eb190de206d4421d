#pragma once
// "Create Project": the user picks a project type, a location, a project name and the base
// address for debugging. The dialog creates nothing on disk; its caller creates the project
// from the four results, and the dialog only remembers the location on OK.

#include "Kit/ListCtrl.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Projectory
{

class IProjectory;
class IProjectType;
class CNewProjectDlg;

// The list of types: a press on empty space is swallowed, so a click never empties the
// selection, and double-clicks do nothing.
class CPrjTemplateListCtrl : public Kit::CListCtrl
{
public:
    explicit CPrjTemplateListCtrl(CNewProjectDlg* pDialog) : m_pDialog(pDialog) {}

protected:
    // A press on an item and a key chose a type, once the list has acted on them.
    bool OnItemAreaPress(Win::POINT pt, bool bRight) override;
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnSelectionChanged() override;

private:
    CNewProjectDlg* m_pDialog;
};

class CNewProjectDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kTypeList = 2009;
    static constexpr Win::UINT kDescription = 2013;
    static constexpr Win::UINT kLocation = 2004;
    static constexpr Win::UINT kBrowse = 2002;
    static constexpr Win::UINT kName = 2000;
    static constexpr Win::UINT kUrl = 2007;
    static constexpr Win::UINT kCreatedAt = 2005;
    static constexpr Win::UINT kNewFolder = 2003;
    static constexpr Win::UINT kPicture = 2014;
    // Posted by the list: the selection may have changed.
    static constexpr Win::UINT WM_CHOOSE_TYPE = Win::WM_APP + 82;
    // The type's picture, drawn unscaled.
    static constexpr int kPictureWidth = 225;
    static constexpr int kPictureHeight = 89;
    // Where OK keeps the location, under the application's profile.
    static constexpr const wchar_t* kProfileSection = L"LastProjectDir";
    static constexpr const wchar_t* kProfileEntry = L"CreateIn";

    CNewProjectDlg(IProjectory* pProjectory, QM::SDK::IApplication* pApp, Win::CWnd* pParent);
    ~CNewProjectDlg() override;

    // Valid after OK.
    std::wstring GetResultName() const { return m_sName; }
    std::wstring GetResultFolder() const { return m_sFolder; }
    std::wstring GetResultTypeName() const { return m_sTypeName; }
    std::wstring GetResultUrl() const { return m_sUrl; }

    // The folder as the dialog shows it: past 60 characters its first 3, "..." and its
    // characters from the 55th on.
    static std::wstring ShortenFolder(const std::wstring& sFolder);
    // The debug address of a project folder below the web root (which ends with "/"): the base
    // address and the rest of the folder; empty when the folder is not below the web root.
    static std::wstring DeriveUrl(const std::wstring& sFolder, const std::wstring& sWebRoot,
                                  const std::wstring& sBaseUrl);

    // For the list: the selection may have changed.
    void OnChooseType();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnDestroy() override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void Recompute();
    void Browse();
    // Shows the message, puts the focus on the box (its text selected when bSelect).
    void Refuse(const char* pszMessage, Win::UINT nFocus, bool bSelect);
    std::wstring InitialLocation() const;
    IProjectType* SelectedType() const;

    IProjectory* m_pProjectory;
    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<IProjectType>> m_aTypes;
    Win::CImageList m_images;
    CPrjTemplateListCtrl m_list{this};
    class CPicture;
    CPicture* m_pPicture = nullptr;
    Win::CEdit* m_pLocation = nullptr;
    Win::CEdit* m_pName = nullptr;
    Win::CEdit* m_pUrl = nullptr;
    bool m_bOpen = false;
    bool m_bNewFolder = false;
    std::wstring m_sName;
    std::wstring m_sLocation;
    std::wstring m_sFolder;
    std::wstring m_sShownFolder;
    std::wstring m_sWebRoot;
    std::wstring m_sBaseUrl;
    std::wstring m_sTypeName;
    std::wstring m_sUrl;
};

} // namespace QM::Projectory
