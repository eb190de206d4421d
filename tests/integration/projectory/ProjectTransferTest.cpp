// Upload and download of project files in the running program: the commands the program placed,
// their dialog played through the scripted responder (and once shown for real and clicked), the
// lists they hand to the real remote-folder component, and what arrives on an FTP server on
// loopback or in the project folder.

#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/ProjectUploadDlg.h"
#include "Quillmere/Menus/tests/MenusTestSupport.h"
#include "tests/integration/projectory/RemoteProjectSupport.h"

#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <random>
#include <set>

namespace
{

using namespace ProjectTreeTest;
using QM::Projectory::CProjectUploadDlg;
using QM::Projectory::kPartlyTicked;
using QM::Projectory::kTicked;
using QM::Projectory::kUnticked;
using QM::Explorer::STransferEntry;
namespace fs = std::filesystem;

QM::SDK::ICommand* Command(const std::wstring& sName)
{
    return StoredCommand(Host().Get(), sName);
}

bool Enabled(const std::wstring& sName)
{
    Win::CCmdUI ui;
    if (QM::SDK::ICommand* pCmd = Command(sName))
        pCmd->UpdateUI(&ui);
    return ui.m_bEnabled;
}

std::string Text(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// The transfer dialog of the request; null for any other. The dialog's type lives in the
// library the program loaded, so it is known by its caption.
CProjectUploadDlg* TransferDialog(const Win::SDialogRequest& request)
{
    if (request.eKind != Win::EDialogKind::Dialog || !request.pDialog)
        return nullptr;
    const std::wstring sCaption = request.pDialog->GetCaption();
    return sCaption == L"Upload" || sCaption == L"Download" ? static_cast<CProjectUploadDlg*>(request.pDialog)
                                                           : nullptr;
}

void ExpectSame(const std::vector<STransferEntry>& aSent, const std::vector<STransferEntry>& aExpected)
{
    ASSERT_EQ(aSent.size(), aExpected.size());
    for (std::size_t i = 0; i < aSent.size(); ++i)
    {
        EXPECT_EQ(aSent[i].sLocal, aExpected[i].sLocal) << i;
        EXPECT_EQ(aSent[i].sRemote, aExpected[i].sRemote) << i;
        EXPECT_EQ(aSent[i].nFolder, aExpected[i].nFolder) << i;
    }
}

using FPlay = std::function<void(CProjectUploadDlg&)>;

class ProjectTransfer : public RemoteProject
{
protected:
    // Runs the command with the dialog played by fnPlay, then OK (or Cancel); the caption the
    // dialog had.
    std::wstring Run(const wchar_t* pszCommand, FPlay fnPlay, bool bOk = true)
    {
        std::wstring sCaption;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = TransferDialog(request);
                EXPECT_NE(pDialog, nullptr) << "not the transfer dialog: " << Text(request.sCaption);
                if (!pDialog)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                sCaption = pDialog->GetWindowText();
                if (fnPlay)
                    fnPlay(*pDialog);
                pDialog->ClickButton(bOk ? Win::IDOK : Win::IDCANCEL);
                return Win::SDialogAnswer{bOk ? Win::IDOK : Win::IDCANCEL, {}};
            });
        if (QM::SDK::ICommand* pCmd = Command(pszCommand))
            pCmd->Execute(0);
        return sCaption;
    }
    // The list the component carried out last, after the command handed one over.
    std::vector<STransferEntry> Sent(std::size_t nBefore)
    {
        if (!WaitForTransfer(nBefore))
            return {};
        std::vector<STransferEntry> a;
        for (const auto& result : m_aReports.back().aEntries)
        {
            EXPECT_TRUE(result.bOk) << Text(result.entry.sLocal) << ": " << Text(result.sReason);
            a.push_back(result.entry);
        }
        return a;
    }
    static Win::HTREEITEM Find(CProjectUploadDlg& dialog, const std::wstring& sPath)
    {
        Win::HTREEITEM h = dialog.Tree().GetRootItem();
        std::wstring sRest = sPath;
        while (h && !sRest.empty())
        {
            const std::size_t nAt = sRest.find(L'/');
            h = dialog.FindChild(h, sRest.substr(0, nAt));
            sRest = nAt == std::wstring::npos ? std::wstring() : sRest.substr(nAt + 1);
            if (h && !sRest.empty())
                dialog.Tree().Expand(h, Win::TVE_EXPAND);
        }
        EXPECT_NE(h, nullptr) << Text(sPath);
        return h;
    }
    static int State(CProjectUploadDlg& dialog, const std::wstring& sPath)
    {
        return dialog.Tree().GetItemStateImage(Find(dialog, sPath));
    }
    // The names of the items ticked, a folder's path before its content's, "/" between.
    static VS Ticked(CProjectUploadDlg& dialog)
    {
        VS a;
        std::function<void(Win::HTREEITEM, const std::wstring&)> walk = [&](Win::HTREEITEM hParent,
                                                                            const std::wstring& sPrefix)
        {
            for (Win::HTREEITEM h = dialog.Tree().GetChildItem(hParent); h; h = dialog.Tree().GetNextSiblingItem(h))
            {
                const std::wstring sPath = sPrefix + dialog.Tree().GetItemText(h);
                if (dialog.Tree().GetItemStateImage(h) == kTicked)
                    a.push_back(sPath);
                walk(h, sPath + L"/");
            }
        };
        walk(dialog.Tree().GetRootItem(), L"");
        return a;
    }
    // A project of its own: the folder p holding only sub/a.php beside its project file.
    std::wstring OpenSmallProject()
    {
        const std::wstring sFolder = m_folder.W() + L"/p";
        Win::CreateFolder(sFolder + L"/sub", true);
        std::ofstream(Win::ToUtf8(sFolder + L"/sub/a.php"), std::ios::binary) << "<?php echo 'a';\n";
        const std::wstring sProject = sFolder + L"/p.qmpprj";
        std::ofstream(Win::ToUtf8(sProject), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"p\"><settings></settings></project>";
        Model().OpenProject(sProject);
        Pump();
        return sFolder;
    }
};

TEST_F(ProjectTransfer, TheCommandsHaveTheirKeysAndNeedAProject)
{
    const struct
    {
        const wchar_t* pszName;
        const wchar_t* pszCaption;
        std::vector<QM::SDK::SHotKey> aKeys;
        const wchar_t* pszCategory;
    } aCases[] = {
        {L"CUploadPrjCmd", L"Upload", {{'U', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt}}, L"Project"},
        {L"CDownloadPrjCmd", L"Download", {{'D', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt}}, L"Project"},
        {L"CUploadPrjNoHotkeyCmd", L"Upload", {}, L"-"},
        {L"CDownloadPrjNoHotkeyCmd", L"Download", {}, L"-"},
    };
    for (const auto& c : aCases)
    {
        QM::SDK::ICommand* pCmd = Command(c.pszName);
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCaption(), c.pszCaption);
        EXPECT_EQ(pCmd->GetDefaultHotKeys(), c.aKeys) << Text(c.pszName);
        EXPECT_EQ(pCmd->GetCategory(), c.pszCategory);
        EXPECT_FALSE(Enabled(c.pszName)) << Text(c.pszName) << " is greyed without a project";
        // Without a project the command does nothing and says nothing.
        pCmd->Execute(0);
    }
    Open();
    for (const auto& c : aCases)
        EXPECT_TRUE(Enabled(c.pszName)) << Text(c.pszName);

    // In the tree's menus: after the file manager's entry, behind a separator.
    for (QM::SDK::IContextMenu* pMenu : {Bar().ProjectMenu(), Bar().FolderMenu(), Bar().FileMenu()})
    {
        ASSERT_NE(pMenu, nullptr);
        const Win::HMENU hMenu = pMenu->BuildWithDefault(-1);
        const VS aEntries = MenusTest::Entries(hMenu, true);
        Win::DestroyMenu(hMenu);
        const auto it = std::find(aEntries.begin(), aEntries.end(), L"Show in File &Manager");
        ASSERT_LE(it + 4, aEntries.end());
        EXPECT_EQ(VS(it + 1, it + 4), (VS{L"-", L"Upload", L"Download"}));
    }
}

TEST_F(ProjectTransfer, AConnectionThatIsNoneIsNamedAndNothingIsOffered)
{
    Open();
    Connect(L"/www");
    for (const wchar_t* pszCommand : {L"CUploadPrjCmd", L"CDownloadPrjNoHotkeyCmd"})
        for (const auto& c : NoConnections())
        {
            Setting(L"PM_FTP_CONNECTION")->SetString(c.pszConnection);
            std::wstring sText;
            ExpectMessage(&sText);
            Command(pszCommand)->Execute(0);
            EXPECT_EQ(sText, c.sMessage) << Text(pszCommand);
            EXPECT_EQ(m_responder.GetPendingCount(), 0u);
        }
    for (const auto& request : m_responder.GetRequests())
        EXPECT_EQ(request.eKind, Win::EDialogKind::MessageBox) << "no dialog without a connection";
}

TEST_F(ProjectTransfer, TheRemoteRootIsTheBaseFolderAndTheProjectDirectory)
{
    Open();
    const struct
    {
        const wchar_t* pszBase;
        const wchar_t* pszDir;
        const wchar_t* pszRoot;
    } aCases[] = {
        {L"/www", L"site", L"/www/site/"},
        {L"/www", L"", L"/www/"},
        {L"/www", L" www\\site ", L"/www/www/site/"},
        {L"/www", L"/htdocs/", L"/www/htdocs/"},
        {L"", L"", L"/"},
        {L"/", L"", L"/"},
        {L"/", L"site", L"/site/"},
        {L"/www/", L"site", L"/www/site/"},
    };
    for (const auto& c : aCases)
    {
        Connect(c.pszBase, c.pszDir);
        const auto remote = QM::Projectory::ConnectProjectRemote(&Host().Get(), Model().GetFtpConnection(),
                                                                 Model().GetFtpDir());
        ASSERT_TRUE(remote.has_value());
        EXPECT_NE(remote->pSession, nullptr);
        EXPECT_EQ(remote->sRemoteRoot, c.pszRoot) << Text(c.pszBase) << " + " << Text(c.pszDir);
    }
    // The download dialog offers that folder.
    fs::create_directories(m_server.Root() / "www" / "site");
    RemoteTest::WriteBytes(m_server.Root() / "www" / "site" / "on-server.php", "x");
    Connect(L"/www", L"site");
    VS aOffered;
    Run(L"CDownloadPrjCmd",
        [&](CProjectUploadDlg& dialog)
        {
            EXPECT_EQ(dialog.NodeOf(dialog.Tree().GetRootItem())->sRemote, L"/www/site/");
            for (Win::HTREEITEM h = dialog.Tree().GetChildItem(dialog.Tree().GetRootItem()); h;
                 h = dialog.Tree().GetNextSiblingItem(h))
                aOffered.push_back(dialog.Tree().GetItemText(h));
        },
        false);
    EXPECT_EQ(aOffered, VS{L"on-server.php"});
    // The server's own root is "/", in the list and on the dialog's top item.
    Connect(L"/");
    Run(L"CDownloadPrjCmd",
        [&](CProjectUploadDlg& dialog)
        {
            EXPECT_EQ(dialog.NodeOf(dialog.Tree().GetRootItem())->sRemote, L"/");
            EXPECT_EQ(dialog.Tree().GetItemText(dialog.Tree().GetRootItem()), L"/");
        },
        false);
}

// The project file holds this machine's paths and the open project's state: ticking the
// project's root neither sends it nor writes the server's copy over it; ticked alone, it goes.
TEST_F(ProjectTransfer, TheProjectFileGoesOnlyWhenChosenAlone)
{
    Open();
    Connect(L"/up");
    const std::string sLocalProject = Win::ReadWholeFile(m_sProject);
    std::size_t nBefore = m_aReports.size();
    Run(L"CUploadPrjNoHotkeyCmd", [&](CProjectUploadDlg& dialog) { dialog.ClickCheckBox(dialog.Tree().GetRootItem()); });
    ASSERT_TRUE(WaitForTransfer(nBefore, 30000));
    EXPECT_EQ(m_aReports.back().Failed(), 0u);
    EXPECT_EQ(Remote("up/index.php"), "<?php\n");
    EXPECT_FALSE(fs::exists(m_server.Root() / "up" / "site.qmpprj")) << "the root ticked leaves the project file";

    RemoteTest::WriteBytes(m_server.Root() / "up" / "site.qmpprj", "<project name=\"theirs\"/>");
    RemoteTest::WriteBytes(m_server.Root() / "up" / "new.php", "<?php echo 'new';\n");
    nBefore = m_aReports.size();
    Run(L"CDownloadPrjNoHotkeyCmd", [&](CProjectUploadDlg& dialog) { dialog.ClickCheckBox(dialog.Tree().GetRootItem()); });
    ASSERT_TRUE(WaitForTransfer(nBefore, 30000));
    EXPECT_EQ(Win::ReadWholeFile(Path(L"new.php")), "<?php echo 'new';\n");
    EXPECT_EQ(Win::ReadWholeFile(m_sProject), sLocalProject) << "the open project's file is not written over";

    nBefore = m_aReports.size();
    Run(L"CUploadPrjNoHotkeyCmd", [&](CProjectUploadDlg& dialog) { dialog.ClickCheckBox(Find(dialog, L"site.qmpprj")); });
    ASSERT_TRUE(WaitForTransfer(nBefore, 30000));
    EXPECT_EQ(Remote("up/site.qmpprj"), sLocalProject);
}

TEST_F(ProjectTransfer, AFolderTickedAfterItWasOpenedGoesWithItsFiles)
{
    const std::wstring sFolder = OpenSmallProject();
    Connect(L"/r");
    const std::size_t nBefore = m_aReports.size();
    const std::wstring sCaption = Run(L"CUploadPrjNoHotkeyCmd",
                                      [&](CProjectUploadDlg& dialog)
                                      {
                                          Win::HTREEITEM hSub = Find(dialog, L"sub");
                                          dialog.Tree().Expand(hSub, Win::TVE_EXPAND);
                                          EXPECT_NE(dialog.FindChild(hSub, L"a.php"), nullptr);
                                          dialog.ClickCheckBox(hSub);
                                      });
    EXPECT_EQ(sCaption, L"Upload");
    const std::vector<STransferEntry> aExpected = {
        {L"/r/", L"/r/", 1},
        {sFolder + L"/sub", L"/r/sub", 1},
        {sFolder + L"/sub/a.php", L"/r/sub/a.php", 0},
    };
    ExpectSame(Sent(nBefore), aExpected);
    EXPECT_EQ(Remote("r/sub/a.php"), "<?php echo 'a';\n");
    EXPECT_FALSE(fs::exists(m_server.Root() / "r" / "p.qmpprj")) << "only what was ticked";
}

TEST_F(ProjectTransfer, AnUnopenedFolderTickedSendsAllItsFilesButNoIgnoredFolder)
{
    Write(L"dir/picture.bin", std::string("\x89PNG\0\x01", 6));
    Write(L"dir/.git/config", "[core]\n");
    Write(L"dir/z/.svn/entries", "svn\n");
    Open();
    Connect(L"/up");
    const std::size_t nBefore = m_aReports.size();
    Run(L"CUploadPrjNoHotkeyCmd", [&](CProjectUploadDlg& dialog) { dialog.ClickCheckBox(Find(dialog, L"dir")); });
    ASSERT_TRUE(WaitForTransfer(nBefore, 30000));
    EXPECT_EQ(m_aReports.back().Failed(), 0u);
    for (const char* pszFile : {"dir/b.php", "dir/A.php", "dir/z/x.php"})
        EXPECT_EQ(Remote((std::string("up/") + pszFile).c_str()), "<?php\n") << pszFile;
    EXPECT_EQ(Remote("up/dir/picture.bin"), std::string("\x89PNG\0\x01", 6));
    EXPECT_FALSE(fs::exists(m_server.Root() / "up" / "dir" / ".git"));
    EXPECT_FALSE(fs::exists(m_server.Root() / "up" / "dir" / "z" / ".svn"));
    EXPECT_FALSE(fs::exists(m_server.Root() / "up" / "index.php"));
}

TEST_F(ProjectTransfer, TicksGoDownToTheContentAndAddUpToTheFolders)
{
    Write(L"two/1.php");
    Write(L"two/2.php");
    Open();
    Connect(L"/up");
    Run(L"CUploadPrjCmd",
        [&](CProjectUploadDlg& dialog)
        {
            dialog.ClickCheckBox(Find(dialog, L"two/1.php"));
            EXPECT_EQ(State(dialog, L"two"), kPartlyTicked);
            EXPECT_EQ(dialog.Tree().GetItemStateImage(dialog.Tree().GetRootItem()), kPartlyTicked);
            dialog.ClickCheckBox(Find(dialog, L"two/2.php"));
            EXPECT_EQ(State(dialog, L"two"), kTicked);
            // A partly ticked folder clicked is unticked with all it holds.
            dialog.ClickCheckBox(Find(dialog, L"dir/z/x.php"));
            EXPECT_EQ(State(dialog, L"dir"), kPartlyTicked);
            dialog.ClickCheckBox(Find(dialog, L"dir"));
            EXPECT_EQ(State(dialog, L"dir"), kUnticked);
            EXPECT_EQ(State(dialog, L"dir/z/x.php"), kUnticked);
            // A ticked folder opened later gives what it lists its own tick.
            dialog.ClickCheckBox(Find(dialog, L"dir"));
            EXPECT_EQ(State(dialog, L"dir/z/x.php"), kTicked);
            EXPECT_EQ(Ticked(dialog), (VS{L"dir", L"dir/z", L"dir/z/x.php", L"dir/A.php", L"dir/b.php", L"two",
                                          L"two/1.php", L"two/2.php"}));
        },
        false);
    // Cancel sends nothing.
    EXPECT_FALSE(WaitForTransfer(m_aReports.size()));
    EXPECT_FALSE(fs::exists(m_server.Root() / "up"));
}

// Random clicks on check boxes and openings of folders against a model that knows only which
// "leaves" are ticked (files, empty folders, folders not opened yet): a folder is ticked when
// all its leaves are, partly ticked when some are. OK then collects what the model says.
TEST_F(ProjectTransfer, RandomTicksAndOpeningsAgreeWithTheModel)
{
    Write(L"two/1.php");
    Write(L"two/2.php");
    Write(L"two/deep/er/3.php");
    Win::CreateFolder(Path(L"empty"), true);
    Open();
    Connect(L"/up");
    const unsigned nSeed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    std::vector<std::wstring> aExpected;
    std::size_t nBefore = m_aReports.size();
    Run(L"CUploadPrjCmd",
        [&](CProjectUploadDlg& dialog)
        {
            Win::CTreeCtrl& tree = dialog.Tree();
            std::set<Win::HTREEITEM> ticked; // the model: the leaves ticked
            auto children = [&](Win::HTREEITEM h)
            {
                std::vector<Win::HTREEITEM> a;
                for (Win::HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
                    if (dialog.NodeOf(c))
                        a.push_back(c);
                return a;
            };
            std::function<void(Win::HTREEITEM, std::vector<Win::HTREEITEM>&)> leaves =
                [&](Win::HTREEITEM h, std::vector<Win::HTREEITEM>& a)
            {
                const auto aChildren = children(h);
                if (aChildren.empty())
                    a.push_back(h);
                for (Win::HTREEITEM c : aChildren)
                    leaves(c, a);
            };
            auto expected = [&](Win::HTREEITEM h)
            {
                std::vector<Win::HTREEITEM> a;
                leaves(h, a);
                const auto n = std::count_if(a.begin(), a.end(), [&](Win::HTREEITEM l) { return ticked.count(l) > 0; });
                return n == 0 ? kUnticked : n == std::ptrdiff_t(a.size()) ? kTicked : kPartlyTicked;
            };
            std::vector<Win::HTREEITEM> aItems;
            std::function<void(Win::HTREEITEM)> all = [&](Win::HTREEITEM h)
            {
                aItems.push_back(h);
                for (Win::HTREEITEM c : children(h))
                    all(c);
            };
            for (int nStep = 0; nStep < 300; ++nStep)
            {
                aItems.clear();
                all(tree.GetRootItem());
                Win::HTREEITEM h = aItems[std::uniform_int_distribution<std::size_t>(0, aItems.size() - 1)(random)];
                const bool bOpen = random() % 3 == 0;
                if (bOpen)
                {
                    // An unopened folder's leaf gives way to its content, ticked as it was.
                    const bool bWas = ticked.erase(h) > 0;
                    tree.Expand(h, Win::TVE_EXPAND);
                    std::vector<Win::HTREEITEM> a;
                    leaves(h, a);
                    for (Win::HTREEITEM l : a)
                        if (bWas)
                            ticked.insert(l);
                }
                else
                {
                    std::vector<Win::HTREEITEM> a;
                    leaves(h, a);
                    const bool bTick = expected(h) == kUnticked;
                    for (Win::HTREEITEM l : a)
                        bTick ? void(ticked.insert(l)) : void(ticked.erase(l));
                    dialog.ClickCheckBox(h);
                }
                aItems.clear();
                all(tree.GetRootItem());
                for (Win::HTREEITEM i : aItems)
                    ASSERT_EQ(tree.GetItemStateImage(i), expected(i))
                        << "step " << nStep << (bOpen ? " opening " : " clicking ") << Text(tree.GetItemText(h))
                        << ", item " << Text(tree.GetItemText(i));
            }
            // What OK sends: every ticked or partly ticked item, an unopened folder with all
            // its files; the top item stands for the project folder and is not sent.
            std::function<void(Win::HTREEITEM)> collect = [&](Win::HTREEITEM h)
            {
                if (expected(h) == kUnticked)
                    return;
                if (h != tree.GetRootItem())
                    aExpected.push_back(dialog.NodeOf(h)->sRemote);
                const auto aChildren = children(h);
                if (aChildren.empty() && dialog.NodeOf(h)->nFolder)
                    for (const auto& entry : fs::recursive_directory_iterator(Win::ToUtf8(dialog.NodeOf(h)->sRemote)))
                        aExpected.push_back(Win::FromUtf8(entry.path().string()));
                for (Win::HTREEITEM c : aChildren)
                    collect(c);
            };
            collect(tree.GetRootItem());
            // The project file goes only when it is all that is chosen.
            if (aExpected.size() > 1)
                std::erase(aExpected, m_sProject);
        });
    if (aExpected.empty())
    {
        EXPECT_FALSE(WaitForTransfer(nBefore));
        return;
    }
    const std::vector<STransferEntry> aSent = Sent(nBefore);
    ASSERT_FALSE(aSent.empty());
    std::multiset<std::wstring> sent;
    for (std::size_t i = 1; i < aSent.size(); ++i)
        sent.insert(aSent[i].sLocal);
    EXPECT_EQ(sent, std::multiset<std::wstring>(aExpected.begin(), aExpected.end()));
}

TEST_F(ProjectTransfer, TheTargetIsTickedFirst)
{
    Write(L"other/b.php");
    QM::Testing::CTempFolder outside("qm_transfer_outside");
    const std::wstring sOutside = outside.W() + L"/o.php";
    std::ofstream(Win::ToUtf8(sOutside)) << "<?php\n";
    Open();
    Connect(L"/up");
    // The remote side holds the same names, one of them in other letter case: ticking ignores
    // the case.
    for (const char* pszFile : {"dir/z/x.php", "dir/b.php", "index.php", "OTHER/B.PHP"})
        RemoteTest::WriteBytes(m_server.Root() / "up" / pszFile, "<?php\n");
    const struct
    {
        const wchar_t* pszCommand;
        std::wstring sActive;       // the active document
        const wchar_t* pszSelected; // the item last clicked in the Project bar; null: the project item
        VS aTicked;
    } aCases[] = {
        // x.php is all its folder holds: the folder is ticked with it.
        {L"CUploadPrjCmd", Path(L"dir/z/x.php"), L"index.php", {L"dir/z", L"dir/z/x.php"}},
        {L"CUploadPrjCmd", sOutside, L"dir/b.php", {L"dir/b.php"}},
        {L"CUploadPrjCmd", sOutside, nullptr, {}},
        {L"CUploadPrjNoHotkeyCmd", Path(L"dir/z/x.php"), L"index.php", {L"index.php"}},
        {L"CDownloadPrjCmd", Path(L"dir/z/x.php"), L"index.php", {L"dir/z", L"dir/z/x.php"}},
        {L"CDownloadPrjNoHotkeyCmd", Path(L"dir/z/x.php"), L"other/b.php", {L"other", L"other/b.php"}},
    };
    for (const auto& c : aCases)
    {
        ASSERT_NE(Host().Get().GetDocManager()->OpenAndShowDocument(c.sActive, nullptr), nullptr);
        Pump();
        Win::HTREEITEM hSelected = c.pszSelected ? Item(Path(c.pszSelected)) : Bar().GetRootItem();
        ASSERT_NE(hSelected, nullptr);
        Bar().EnsureVisible(hSelected);
        Pump();
        ASSERT_EQ(RightClick(hSelected), 1);
        VS aTicked;
        Run(c.pszCommand, [&](CProjectUploadDlg& dialog) { aTicked = Ticked(dialog); }, false);
        for (std::wstring& sName : aTicked)
            sName = Win::ToLowerCase(sName);
        EXPECT_EQ(aTicked, c.aTicked) << Text(c.pszCommand) << " with " << Text(c.sActive);
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
}

TEST_F(ProjectTransfer, ADownloadMapsTheRemoteRootIntoTheProject)
{
    Open();
    Connect(L"");
    RemoteTest::WriteBytes(m_server.Root() / "a" / "b.php", "<?php echo 'b';\n");
    RemoteTest::WriteBytes(m_server.Root() / "a" / "c.php", "<?php echo 'c';\n");
    const std::size_t nBefore = m_aReports.size();
    Run(L"CDownloadPrjNoHotkeyCmd",
        [&](CProjectUploadDlg& dialog)
        {
            EXPECT_EQ(dialog.GetWindowText(), L"Download");
            dialog.ClickCheckBox(Find(dialog, L"a/b.php"));
            EXPECT_EQ(State(dialog, L"a"), kPartlyTicked);
        });
    const std::wstring sFolder = m_sFolder + L"/";
    const std::vector<STransferEntry> aExpected = {
        {sFolder, L"", 1},
        {sFolder + L"a", L"/a", 1},
        {sFolder + L"a/b.php", L"/a/b.php", 0},
    };
    ExpectSame(Sent(nBefore), aExpected);
    EXPECT_EQ(Win::ReadWholeFile(Path(L"a/b.php")), "<?php echo 'b';\n");
    EXPECT_FALSE(Win::FileExists(Path(L"a/c.php")));
    // The Project bar shows what came down, its new folder too, without a reload.
    EXPECT_NE(Item(Path(L"a")), nullptr);
    EXPECT_NE(Item(Path(L"a/b.php")), nullptr);
    EXPECT_EQ(Item(Path(L"a/c.php")), nullptr);
    EXPECT_EQ(Labels(Bar().GetRootItem()), (VS{L"a", L"dir", L".htaccess", L"index.php"}));
}

// The mapping itself, for paths no server would list: only what lies below the remote root maps,
// and only into the project; a path that merely starts with the project folder's text is not in
// it.
TEST(ProjectTransferLists, PathsMapOnlyWithinTheirFolders)
{
    using QM::Projectory::MakeDownloadList;
    using QM::Projectory::MakeUploadList;
    using QM::Explorer::STransferItem;
    const auto up = MakeUploadList({{L"a", L"/p/a.php", 0, 0, {}}, {L"x", L"/p2/x.php", 0, 0, {}},
                                    {L"s", L"/p/s\\t.php", 0, 0, {}}, {L"p", L"/p", 1, 0, {}}},
                                   L"/p/", L"/r/");
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0].sRemote, L"/r/");
    EXPECT_EQ(up[1].sRemote, L"/r/a.php");
    EXPECT_EQ(up[2].sRemote, L"/r/s/t.php");

    const auto down = MakeDownloadList({{L"e", L"/r/../escape.php", 0, 0, {}}, {L"o", L"/other/r/x.php", 0, 0, {}},
                                        {L"d", L"/r//d/e.php", 0, 0, {}}, {L"r", L"/r/", 1, 0, {}}},
                                       L"/p/", L"/r/");
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].sLocal, L"/p/");
    EXPECT_EQ(down[1].sLocal, L"/p/d/e.php");
    EXPECT_EQ(down[1].sRemote, L"/r/d/e.php");
    // The project file among other nodes stays where it is, either way; alone, it goes.
    const std::vector<STransferItem> aWithProject = {{L"p.qmpprj", L"/p/p.qmpprj", 0, 0, {}}, {L"a", L"/p/a.php", 0, 0, {}}};
    ASSERT_EQ(MakeUploadList(aWithProject, L"/p/", L"/r/", L"/p/p.qmpprj").size(), 2u);
    EXPECT_EQ(MakeUploadList({aWithProject[0]}, L"/p/", L"/r/", L"/p/p.qmpprj").size(), 2u);
    const std::vector<STransferItem> aRemoteProject = {{L"p.qmpprj", L"/r/p.qmpprj", 0, 0, {}}, {L"a", L"/r/a.php", 0, 0, {}}};
    const auto downWithProject = MakeDownloadList(aRemoteProject, L"/p/", L"/r/", L"/p/p.qmpprj");
    ASSERT_EQ(downWithProject.size(), 2u);
    EXPECT_EQ(downWithProject[1].sLocal, L"/p/a.php");
    EXPECT_EQ(MakeDownloadList({aRemoteProject[0]}, L"/p/", L"/r/", L"/p/p.qmpprj").size(), 2u);
    EXPECT_TRUE(MakeDownloadList({}, L"/p/", L"/r/").empty());
    EXPECT_TRUE(MakeUploadList({}, L"/p/", L"/r/").empty());
}

// The dialog shown for real: a click of the mouse on a check box ticks the file and leaves its
// folder partly ticked, as the picture shows.
TEST_F(ProjectTransfer, TheShownDialogTicksWhereTheMouseClicks)
{
    Open();
    Connect(L"/up");
    bool bShown = false;
    int nFolderState = 0;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = TransferDialog(request);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            QTimer::singleShot(200, [&, pDialog]
            {
                bShown = pDialog->GetWidget()->isVisible();
                Win::HTREEITEM hDir = Find(*pDialog, L"dir");
                pDialog->Tree().Expand(hDir, Win::TVE_EXPAND);
                Win::CApp::PumpMessages();
                const Win::RECT rc = pDialog->Tree().GetStateImageRect(pDialog->FindChild(hDir, L"b.php"));
                auto* pTree = qobject_cast<QTreeWidget*>(pDialog->Tree().GetWidget());
                if (pTree && rc.right > rc.left)
                {
                    const QPoint pt = pTree->viewport()->mapFrom(pTree, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
                    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pt);
                }
                nFolderState = pDialog->Tree().GetItemStateImage(hDir);
                const char* pszDir = std::getenv("QM_SCREENSHOT_DIR");
                pDialog->GetWidget()->grab().save(QString::fromUtf8(pszDir ? pszDir : ".") + QStringLiteral("/upload-dialog.png"));
                pDialog->ClickButton(Win::IDCANCEL);
            });
            return std::nullopt;
        });
    Command(L"CUploadPrjCmd")->Execute(0);
    EXPECT_TRUE(bShown);
    EXPECT_EQ(nFolderState, kPartlyTicked);
}

} // namespace
