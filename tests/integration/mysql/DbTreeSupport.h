#pragma once
// The real program offscreen with the MySQL plug-in it loads from its Plugins folder, and the
// program's MariaDB server on loopback, for the tests of the plug-in, the "SQL" bar and the
// tree's commands.

#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Lib/testing/MariaDbServer.h"
#include "tests/integration/mysql/DbTreeKit.h"
#include "Lib/testing/PumpUntil.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/NewConnectionDialog.h"
#include "Plugins/MySQL/TreeCommands.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/Responder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace DbTreeTest
{

using VS = std::vector<std::wstring>;
using DbDesk::CDbDeskViewCtrl;
using DbDesk::CMySQLComponent;
using DbDesk::SSQLTreeNode;

QM_RUNNING_HOST("qm_dbtree_host");

inline QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

using QM::Testing::Pump;

// The bytes of a settings database with its journal and write-ahead log (empty for none).
inline std::string FileBytes(const std::wstring& sPath)
{
    std::string sAll;
    for (const char* pszSuffix : {"", "-wal", "-journal"})
    {
        std::ifstream in(Win::ToUtf8(sPath) + pszSuffix, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        sAll += s.str();
    }
    return sAll;
}

// The plug-in the program loaded, by the name other plug-ins find it under.
inline CMySQLComponent* Plugin()
{
    QM::SDK::IPlugin* p = Host().Get().GetPlugin(L"MySQL Plugin");
    return p ? static_cast<CMySQLComponent*>(p) : nullptr;
}

inline CDbDeskViewCtrl& Bar()
{
    return *Plugin()->GetDbDeskViewCtrl();
}

// The command with that id among those the frame placed.
inline QM::SDK::ICommand* CommandById(int nId)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetId() == nId)
            return pCmd;
    return nullptr;
}

inline QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

class DbTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().Get();
    }
    void TearDown() override
    {
        Pump();
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
    }

    // The labels of the items under the parent (the root items for null).
    static VS Labels(Win::HTREEITEM hParent) { return DbTreeKit::Labels(Bar(), hParent); }
    static Win::HTREEITEM Find(Win::HTREEITEM hParent, const std::wstring& sText)
    {
        return DbTreeKit::Find(Bar(), hParent, sText);
    }
    static SSQLTreeNode* Node(Win::HTREEITEM h) { return Bar().NodeOf(h); }

    static DbDesk::SSQLConnectionInfo Admin(const std::string& sDatabase, const std::wstring& sAlias = {})
    {
        return DbTreeKit::Admin(Server(), sDatabase, sAlias);
    }

    // The new-connection dialog answered: its fields filled from the record and OK clicked;
    // when the tree refuses the record the dialog is cancelled.
    void AnswerDialog(const DbDesk::SSQLConnectionInfo& info)
    {
        m_responder.PushHandler(
            [info](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                using D = DbDesk::CSQLNewConnectionDialog;
                EXPECT_EQ(request.eKind, Win::EDialogKind::Dialog);
                Win::CDialog* p = request.pDialog;
                if (!p)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                EXPECT_EQ(p->GetCaption(), L"Add new MySQL connection");
                EXPECT_EQ(p->GetDlgItemText(D::kPort), L"3306");
                p->SetDlgItemText(D::kAlias, info.Alias);
                p->SetDlgItemText(D::kHost, info.Host);
                p->SetDlgItemText(D::kPort, info.Port);
                p->SetDlgItemText(D::kDatabase, info.Database);
                p->SetDlgItemText(D::kUserName, info.UserName);
                p->SetDlgItemText(D::kPassword, info.Password);
                p->ClickButton(Win::IDOK);
                const bool bAdded = p->IsEnded();
                if (!bAdded)
                    p->ClickButton(Win::IDCANCEL);
                EXPECT_EQ(p->GetDlgItemText(D::kPassword), L"") << "the typed password is not kept";
                return Win::SDialogAnswer{bAdded ? Win::IDOK : Win::IDCANCEL, {}};
            });
    }
    // The next message box answered; its text kept.
    void ExpectBox(std::wstring* pText, int nAnswer = Win::IDOK)
    {
        m_responder.PushHandler(
            [pText, nAnswer](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_EQ(request.eKind, Win::EDialogKind::MessageBox);
                *pText = request.sText;
                return Win::SDialogAnswer{nAnswer, {}};
            });
    }
    // Registers through "Register Host" and its dialog.
    void Register(const DbDesk::SSQLConnectionInfo& info)
    {
        AnswerDialog(info);
        DbDesk::CAddHostCmd cmd(&Bar(), nullptr);
        cmd.Execute(0);
        Pump();
    }
    void Select(Win::HTREEITEM h) { Bar().SelectItem(h); }
    void Key(Win::UINT vk)
    {
        Win::MSG msg{Bar().GetSafeHwnd(), Win::WM_KEYDOWN, vk, 0, 0, {}};
        if (!Bar().PreTranslateMessage(&msg))
            Bar().SendMessage(Win::WM_KEYDOWN, vk, 0);
        Pump();
    }
    // Takes a label off the tree, its connections and their stored records with it.
    void Unregister(const std::wstring& sLabel)
    {
        if (Win::HTREEITEM h = Find(nullptr, sLabel))
            Bar().UnregisterHost(Node(h), true);
    }

    Win::CScriptedResponder m_responder;
};

} // namespace DbTreeTest
