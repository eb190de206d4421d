#pragma once
// The addresses "Debug URL" offers: a global list in the settings store under "DebugUrls"
// ("Size", then "url0", "url1", ... oldest first) and the open project's list, kept in the
// project file as the element "dbgurls". An address used goes into the project's list while a
// project is open and into the global one otherwise; and the dialog that asks for the address.

#include "Win/Gui/Dialog.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace QM::Stepper
{

class CDebugUrlLists
{
public:
    using CUrls = std::vector<std::wstring>;

    // A list holds at most this many before an address is added, so 51 after.
    static constexpr std::size_t kMaxBeforeAdd = 50;

    // Reads the global list; an error of the store ends the reading and keeps what was read.
    void LoadGlobalList(QM::SDK::IApplication* pApp);
    // Writes it back over the old one; an error of the store ends the writing.
    void SaveGlobalList(QM::SDK::IApplication* pApp);
    // Whether an address went into the global list since it was read or last written.
    bool IsGlobalListChanged() const { return m_bGlobalChanged; }

    // The project's list from its file. A "dbgurls" element that does not read as XML leaves
    // the list empty (logged): the project opens all the same.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project's list into its file; the list stays until the next project opens.
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);

    // At the end of the current list; the same address (exact comparison) earlier in it goes.
    void AddToHistory(const std::wstring& sUrl);
    // The dialog's list, oldest first: the other list, then the current one.
    CUrls DialogList() const;

    // The element text of a project list, and the addresses of one (CXmlError when it is not XML).
    static std::wstring ProjectText(const CUrls& aUrls);
    static CUrls ReadProjectText(const std::wstring& sText);

    const CUrls& GetGlobalList() const { return m_aGlobal; }
    const CUrls& GetProjectList() const { return m_aProject; }
    bool IsProjectOpen() const { return m_bProject; }

private:
    CUrls m_aGlobal;
    CUrls m_aProject;
    bool m_bProject = false;
    bool m_bGlobalChanged = false;
};

// "Url Dialog": an editable combo box with the addresses, newest first, and "http://" in it when
// there are none. The text is taken as it stands when OK is pressed.
class CUrlDialog : public Win::CDialog
{
public:
    static constexpr Win::UINT kComboId = 666;

    // aUrls oldest first.
    CUrlDialog(std::vector<std::wstring> aUrls, Win::CWnd* pParent);
    const std::wstring& GetUrl() const { return m_sUrl; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    Win::CComboBox* m_pCombo = nullptr;
    std::wstring m_sUrl;
    std::vector<std::wstring> m_aUrls;
};

} // namespace QM::Stepper
