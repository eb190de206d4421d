#pragma once
// The preference page "IDE/Explorer": the list of connections with Add and Remove, and the
// fields of the selected one (name, protocol, host, port, user, password, key file, base
// folder, FTP mode). The page edits a copy; Apply hands it to the component, Cancel drops it.

#include "Wanderbox/Components/Connections.h"

#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPFCustomControl;
} // namespace QM::SDK

namespace Win
{
class CButton;
class CComboBox;
class CStatic;
class CEdit;
class CListBox;
} // namespace Win

namespace QM::Wanderbox
{

class CWanderboxComponent;

class CExplorerPage
{
public:
    static constexpr const wchar_t* kPagePath = L"IDE/Explorer";

    explicit CExplorerPage(CWanderboxComponent& component);
    ~CExplorerPage();
    CExplorerPage(const CExplorerPage&) = delete;
    CExplorerPage& operator=(const CExplorerPage&) = delete;

    // Declares the page with the preference manager.
    void Declare(QM::SDK::IApplication* pApp);

    // What the user does on the page, for the controls and for tests that play the user.
    void OnAdd();
    void OnRemove();
    void OnSelect(int nIndex);
    void OnApply();
    void OnCancel();
    // The copy the page edits, with what the fields hold now.
    const std::vector<SConnection>& Edited();
    int Selected() const { return m_nSelected; }

    // The field controls, while the page is shown.
    enum EField
    {
        kName,
        kHost,
        kPort,
        kUser,
        kPassword,
        kKeyFile,
        kBaseFolder,
        kFieldCount
    };
    Win::CEdit* Field(EField eField) const;
    Win::CComboBox* Protocol() const;
    Win::CComboBox* FtpMode() const;
    Win::CListBox* List() const;
    // With no keyring running: the notice that the password goes to a file only the user can
    // read, and the check box "Store the password" (null while hidden).
    Win::CStatic* NoKeyringNotice() const;
    Win::CButton* StorePassword() const;

private:
    class CControls;
    void Fill();
    void LoadFields();
    void StoreFields();

    CWanderboxComponent& m_component;
    std::vector<SConnection> m_aEdited;
    int m_nSelected = -1;
    bool m_bLoaded = false; // the copy is taken when the page is first shown after Apply or Cancel
    bool m_bNoKeyring = false; // asked each time the page is shown: a keyring may start meanwhile
    std::unique_ptr<CControls> m_pControls;
};

} // namespace QM::Wanderbox
