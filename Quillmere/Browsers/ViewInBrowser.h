#pragma once
// "&View" > "&View In Browser": two commands for every browser of the desktop, one opening the
// active document's file, the other the address the web server gives it. The default browser's
// pair comes first, checked and with the F2 keys.

#include "Interface/SDK/ICommand.h"
#include "Lib/localserver/LocalPhpServer.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
class IMenu;
} // namespace QM::SDK

namespace QM::Browsers
{

class CViewInBrowserCtrl : public QM::SDK::CEmptyCmd
{
public:
    // sExec: the browser entry's Exec line. nPosition: 1, 2, 3 ... for the other browsers
    // (their hot keys); the default browser's commands have none.
    CViewInBrowserCtrl(QM::SDK::IApplication* pApp, bool bDefault, const std::wstring& sName, std::wstring sExec,
                       int nPosition);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CViewInBrowserCtrl"; }

    // The address handed to the browser: the active document's path, saved first (save-as for a
    // new one); empty when there is no active document or it has no file after the save.
    virtual std::wstring GetUrl();

    const std::wstring& GetExec() const { return m_sExec; }
    bool IsDefault() const { return m_bDefault; }
    int GetPosition() const { return m_nPosition; }

protected:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sExec;
    bool m_bDefault;
    int m_nPosition;
};

class CViewInBrowserCtrlHttp : public CViewInBrowserCtrl
{
public:
    // pServers: the local servers of the manager, which outlives its commands' use.
    CViewInBrowserCtrlHttp(QM::SDK::IApplication* pApp, bool bDefault, const std::wstring& sName, std::wstring sExec,
                           int nPosition, QM::Base::ILocalPhpServers* pServers);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    // The served address of the saved document, every "\" turned into "/".
    std::wstring GetUrl() override;

private:
    QM::Base::ILocalPhpServers* m_pServers;
};

class CViewInBrowserManager
{
public:
    CViewInBrowserManager(QM::SDK::IMainFrame* pFrame, QM::SDK::IApplication* pApp);
    ~CViewInBrowserManager();
    CViewInBrowserManager(const CViewInBrowserManager&) = delete;
    CViewInBrowserManager& operator=(const CViewInBrowserManager&) = delete;

    // Appends "&View In Browser" to "&View" with the commands of the browsers found now.
    // QM::SDK::CMenuException when the menu has no "&View".
    void OnFillMenu(QM::SDK::IMenu* pMenu);

    // The program of the default browser's Exec line; empty when none is registered.
    static std::wstring GetDefaultBrowserPath();

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApp;
    // Used where the application keeps no servers of its own to share.
    QM::Base::CLocalPhpServers m_servers;
    boost::signals2::scoped_connection m_fillMenu;
};

} // namespace QM::Browsers
