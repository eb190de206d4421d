#pragma once
// "Add new MySQL connection": enters a connection (alias, host, port, database, user name,
// password and how it uses TLS), optionally filled from an existing one, and hands it to the
// database tree, which registers it. The password edit is masked; the typed password goes only
// into the record handed on and is wiped from the dialog when it closes.

#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Win/Gui/Dialog.h"

namespace DbDesk
{

class CDbDeskViewCtrl;
class CSQLConnection;

class CSQLNewConnectionDialog : public Win::CDialog
{
public:
    enum : Win::UINT
    {
        kUserName = 2010,
        kHost = 2011,
        kPassword = 2012,
        kDatabase = 2013,
        kPort = 2014,
        kAlias = 2015,
        kTLS = 2016,
        kTLSCA = 2017
    };

    explicit CSQLNewConnectionDialog(Win::CWnd* pParent = nullptr);
    ~CSQLNewConnectionDialog() override;

    // Who registers the entered connection.
    virtual void SetManager(CDbDeskViewCtrl* pManager) { m_pManager = pManager; }
    // Fills the fields (all but the database) from the connection.
    virtual void SetSourceConnection(CSQLConnection* pSource) { m_pSource = pSource; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void WipePassword();

    CDbDeskViewCtrl* m_pManager = nullptr;
    CSQLConnection* m_pSource = nullptr;
};

} // namespace DbDesk
