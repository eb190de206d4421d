#pragma once
// The real program offscreen with a project folder of each test's own, for the tests of the
// "Project" bar, the tree edits and the commands of the tree.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Projectory/ProjectoryComponent.h"
#include "Projectory/Components/ProjectTreeCommands.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/Responder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ProjectTreeTest
{

using VS = std::vector<std::wstring>;
using QM::Projectory::IProjectory;

inline HostTest::CRunningHost& Host()
{
    static HostTest::CRunningHost s_host("qm_projecttree_host");
    return s_host;
}


// The command of that name as the program placed it (in a menu or a toolbar).
inline QM::SDK::ICommand* StoredCommand(QM::SDK::IApplication& app, const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : app.GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    ADD_FAILURE() << "no command " << Win::ToUtf8(sName);
    return nullptr;
}

using QM::Testing::Pump;

inline QM::Projectory::CProjectoryComponent& Component()
{
    // The component's own type lives in the library the program loaded; its face is shared.
    auto* pFace = dynamic_cast<QM::Projectory::IPMComponent*>(Host().Get().GetComponent(L"IPMComponent").get());
    return *static_cast<QM::Projectory::CProjectoryComponent*>(pFace);
}

class ProjectTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        m_sFolder = m_folder.W() + L"/site";
        Write(L"dir/b.php");
        Write(L"dir/A.php");
        Write(L"dir/z/x.php");
        Write(L"index.php");
        Write(L".htaccess");
        m_sProject = Write(L"site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\"><settings></settings></project>");
    }
    void TearDown() override
    {
        if (Model().IsOpened())
            Model().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
    }

    QM::Projectory::CProjectory& Model() { return Component().Model(); }
    QM::Projectory::CProjectBrowserCtrl& Bar() { return Component().Browser(); }

    std::wstring Path(const std::wstring& s) const { return m_sFolder + L"/" + s; }
    std::wstring Write(const std::wstring& sName, const std::string& bytes = "<?php\n")
    {
        const std::wstring sPath = Path(sName);
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    void Open()
    {
        Model().OpenProject(m_sProject);
        Pump();
    }
    // The item of the path, null when the bar shows none.
    Win::HTREEITEM Item(const std::wstring& sPath)
    {
        Win::HTREEITEM hFound = nullptr;
        Model().GetProjectTree()->pre_order(
            [&](IProjectory::sibling_iterator it)
            {
                if (it->path == sPath)
                    hFound = Bar().ItemOf(it.node());
            });
        return hFound;
    }
    IProjectory::sibling_iterator Node(const std::wstring& sPath)
    {
        IProjectory::sibling_iterator found;
        Model().GetProjectTree()->pre_order(
            [&](IProjectory::sibling_iterator it)
            {
                if (it->path == sPath)
                    found = it;
            });
        return found;
    }
    VS Labels(Win::HTREEITEM hParent)
    {
        VS a;
        for (Win::HTREEITEM h = Bar().GetChildItem(hParent); h; h = Bar().GetNextSiblingItem(h))
            a.push_back(Bar().GetItemText(h));
        return a;
    }
    // A context-menu click on the item, as the docking bar passes it on.
    int RightClick(Win::HTREEITEM hItem)
    {
        const Win::RECT rc = Bar().GetItemRect(hItem);
        Win::POINT pt{rc.left + 20, (rc.top + rc.bottom) / 2};
        Bar().ClientToScreen(&pt);
        return Bar().ShowContextMenu(pt);
    }
    void Key(Win::UINT vk)
    {
        Win::MSG msg{Bar().GetSafeHwnd(), Win::WM_KEYDOWN, vk, 0, 0, {}};
        if (!Bar().PreTranslateMessage(&msg))
            Bar().SendMessage(Win::WM_KEYDOWN, vk, 0);
        Pump();
    }
    // The remove confirmation answered: 0 No, 1 Yes, 2 Yes with the box ticked.
    void AnswerRemove(int nAnswer)
    {
        m_responder.PushHandler(
            [nAnswer](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_EQ(request.eKind, Win::EDialogKind::Dialog);
                if (request.pDialog)
                {
                    EXPECT_EQ(request.pDialog->GetCaption(), L"Remove confirmation");
                    request.pDialog->CheckDlgButton(2017, nAnswer == 2 ? Win::BST_CHECKED : Win::BST_UNCHECKED);
                    request.pDialog->ClickButton(nAnswer ? Win::IDOK : Win::IDCANCEL);
                }
                return Win::SDialogAnswer{nAnswer ? Win::IDOK : Win::IDCANCEL, {}};
            });
    }
    // The messages of the message boxes answered with OK.
    void ExpectMessage(std::wstring* pText, int nAnswer = Win::IDOK)
    {
        m_responder.PushHandler(
            [pText, nAnswer](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                *pText = request.sText;
                return Win::SDialogAnswer{nAnswer, {}};
            });
    }

    QM::Testing::CTempFolder m_folder{"qm_projecttree"};
    std::wstring m_sFolder;
    std::wstring m_sProject;
    Win::CScriptedResponder m_responder;
};

} // namespace ProjectTreeTest
