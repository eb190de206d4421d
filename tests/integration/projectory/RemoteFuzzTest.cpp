// Seeded random afternoons of remote-folder work in the running program: connections set and
// changed, the project's connection changed, folders listed, ticked and unticked in the real
// Upload and Download dialogs, transfers carried out against FTP servers on loopback (a plain
// one and a hostile one that lists names leaving their folder), projects closed and opened
// again. Built to be run under AddressSanitizer (tools/asan), which reports a fault where it
// happens; the checks after each step say that nothing lies outside its folder, the open
// project's file was never written over and what went up or came down arrived whole.
//
// QM_FUZZ_SEED repeats a run; QM_FUZZ_STEPS sets its length.

#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/ProjectUploadDlg.h"
#include "tests/integration/projectory/RemoteProjectSupport.h"
#include "Win/Path.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <random>

// A namespace of the file's own: the program's sources are compiled in batches.
namespace RemoteFuzzTest
{

using namespace ProjectTreeTest;
using QM::Projectory::CProjectUploadDlg;
namespace fs = std::filesystem;

std::string Text(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

unsigned EnvNumber(const char* pszName, unsigned nDefault)
{
    const char* psz = std::getenv(pszName);
    return psz && *psz ? unsigned(std::strtoul(psz, nullptr, 10)) : nDefault;
}

// Every regular file below the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = RemoteTest::ReadBytes(it->path());
    return files;
}

class RemoteFuzz : public RemoteProject
{
protected:
    void SetUp() override
    {
        RemoteProject::SetUp();
        m_nSeed = EnvNumber("QM_FUZZ_SEED", std::random_device{}());
        m_random.seed(m_nSeed);
        // A second project beside the first, both with names beyond ASCII.
        m_sOtherFolder = m_folder.W() + L"/\u00e9t\u00e9";
        Win::CreateFolder(m_sOtherFolder + L"/\u03b1", true);
        std::ofstream(Win::ToUtf8(m_sOtherFolder + L"/\u03b1/\u65e5.php"), std::ios::binary) << "<?php echo 1;\n";
        m_sOtherProject = m_sOtherFolder + L"/\u00e9t\u00e9.qmpprj";
        std::ofstream(Win::ToUtf8(m_sOtherProject), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"e\"><settings></settings></project>";
        for (const fs::path& root : {m_server.Root(), m_hostile.Root()})
        {
            RemoteTest::WriteBytes(root / "r" / "old.php", "<?php echo 'old';\n");
            RemoteTest::WriteBytes(root / "r" / "d\xc3\xa9p" / "x.php", "<?php echo 'x';\n");
            RemoteTest::WriteBytes(root / "r" / "site.qmpprj", "<project name=\"server's\"/>");
        }
        m_previous = Win::SetDialogResponder([this](const Win::SDialogRequest& request) { return Answer(request); });
    }
    void TearDown() override
    {
        Win::SetDialogResponder(m_previous);
        if (m_pComponent)
            WaitForTransfer(m_aReports.size());
        RemoteProject::TearDown();
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    bool Chance(int nPercent) { return int(Pick(100)) < nPercent; }

    // Every question the program asks: the transfer dialogs played at random, a message read
    // and confirmed.
    std::optional<Win::SDialogAnswer> Answer(const Win::SDialogRequest& request)
    {
        ++m_nRequests;
        if (request.eKind == Win::EDialogKind::Dialog && request.pDialog)
        {
            const std::wstring sCaption = request.pDialog->GetCaption();
            if (sCaption != L"Upload" && sCaption != L"Download")
            {
                ADD_FAILURE() << "an unexpected dialog: " << Text(sCaption);
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            }
            auto* pDialog = static_cast<CProjectUploadDlg*>(request.pDialog);
            Play(*pDialog);
            const bool bOk = Chance(80);
            pDialog->ClickButton(bOk ? Win::IDOK : Win::IDCANCEL);
            return Win::SDialogAnswer{bOk ? Win::IDOK : Win::IDCANCEL, {}};
        }
        m_aMessages.push_back(request.sText);
        return Win::SDialogAnswer{request.eKind == Win::EDialogKind::MessageBox ? Win::IDOK : Win::IDCANCEL, {}};
    }

    // Folders opened, items ticked and unticked, at random.
    void Play(CProjectUploadDlg& dialog)
    {
        Win::CTreeCtrl& tree = dialog.Tree();
        const std::size_t nMoves = 1 + Pick(8);
        for (std::size_t nMove = 0; nMove < nMoves; ++nMove)
        {
            std::vector<Win::HTREEITEM> aItems;
            std::function<void(Win::HTREEITEM)> all = [&](Win::HTREEITEM h)
            {
                if (!dialog.NodeOf(h))
                    return; // a placeholder of an unopened folder
                aItems.push_back(h);
                for (Win::HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
                    all(c);
            };
            all(tree.GetRootItem());
            if (aItems.empty())
                return;
            const Win::HTREEITEM h = aItems[Pick(aItems.size())];
            if (Chance(35))
                tree.Expand(h, Win::TVE_EXPAND);
            else
                dialog.ClickCheckBox(h);
        }
    }

    // The connections: some of the four, in some order, with their base folders.
    void SetConnections()
    {
        std::vector<QM::Wanderbox::SConnection> aList;
        const struct
        {
            const wchar_t* pszName;
            int nPort;
            const wchar_t* pszBase;
        } aChoices[] = {
            {L"site", m_server.Port(), L"/r"},
            {L"top", m_server.Port(), L"/"},
            {L"evil", m_hostile.Port(), L"/r/"},
            {L"closed", RemoteTest::FreePort(), L"/r"},
        };
        for (const auto& choice : aChoices)
        {
            if (!Chance(75))
                continue;
            QM::Wanderbox::SConnection c;
            c.sName = choice.pszName;
            c.sHost = L"127.0.0.1";
            c.nPort = choice.nPort;
            c.sUser = Win::FromUtf8(RemoteTest::CFtpServer::kUser);
            c.sPassword = Win::FromUtf8(RemoteTest::CFtpServer::kPassword);
            c.sBaseFolder = choice.pszBase;
            aList.insert(aList.begin() + std::ptrdiff_t(Pick(aList.size() + 1)), c);
        }
        m_pComponent = static_cast<QM::Wanderbox::CWanderboxComponent*>(QM::Explorer::FindExplorer(&Host().Get()));
        ASSERT_NE(m_pComponent, nullptr);
        if (!m_done.connected())
            m_done = m_pComponent->sigTransferDone.connect(
                [this](const QM::Wanderbox::STransferReport& r) { m_aReports.push_back(r); });
        EXPECT_EQ(m_pComponent->SetConnections(aList), L"");
    }

    void SetProjectConnection()
    {
        static const wchar_t* const aNames[] = {L"site", L"top", L"evil", L"closed", L"", L"<Create new>", L"gone"};
        if (QM::SDK::IPreferenceVariable* pVariable = Setting(L"PM_FTP_CONNECTION"))
            pVariable->SetString(aNames[Pick(std::size(aNames))]);
        if (QM::SDK::IPreferenceVariable* pVariable = Setting(L"PM_FTP_DIR"))
            pVariable->SetString(Chance(50) ? L"" : L"sub");
    }

    void OpenAProject()
    {
        m_bProjectChosen = false;
        const std::wstring& sProject = Chance(50) ? m_sProject : m_sOtherProject;
        Model().OpenProject(sProject);
        Pump();
        EXPECT_EQ(Model().GetProjectFilePath(), sProject);
        // A document of the project open now and then: the project closes it and opens it again.
        if (Chance(50))
        {
            std::vector<std::wstring> aFiles;
            Model().GetFiles(aFiles);
            if (!aFiles.empty())
                Host().Get().GetDocManager()->OpenAndShowDocument(aFiles[Pick(aFiles.size())], nullptr);
            Pump();
        }
    }

    // Alt+P, then "Recent Projects" and one of its entries, from the keys, as a user reopens a
    // project. The popups the keys went to must outlive their own handling of the key (the
    // command they run switches the frame's menus).
    void OpenFromRecentProjects()
    {
        m_bProjectChosen = false;
        QWidget* pFrame = Host().Get().GetMainFrame()->GetFrameWnd()->GetWidget()->window();
        pFrame->activateWindow();
        Pump();
        QTest::keyClick(pFrame->windowHandle(), Qt::Key_P, Qt::AltModifier);
        QPointer<QMenu> pProject;
        for (int i = 0; i < 200 && !pProject; ++i, Pump(10))
            pProject = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_FALSE(pProject.isNull()) << "Alt+P opens no menu";
        QAction* pRecentAction = nullptr;
        for (QAction* pAction : pProject->actions())
            if (pAction->menu() && pAction->text() == QStringLiteral("Recent Projects"))
                pRecentAction = pAction;
        ASSERT_NE(pRecentAction, nullptr);
        pProject->setActiveAction(pRecentAction);
        QTest::keyClick(pProject.data(), Qt::Key_Right);
        Pump();
        QPointer<QMenu> pRecent = pRecentAction->menu();
        ASSERT_FALSE(pRecent.isNull());
        const QList<QAction*> aEntries = pRecent->actions();
        if (aEntries.isEmpty())
        {
            pProject->close();
            return;
        }
        pRecent->setActiveAction(aEntries[qsizetype(Pick(std::size_t(aEntries.size())))]);
        QTest::keyPress(pRecent.data(), Qt::Key_Return);
        EXPECT_FALSE(pRecent.isNull()) << "the submenu was freed under its own key";
        EXPECT_FALSE(pProject.isNull()) << "the menu was freed under its submenu's key";
        QTest::keyRelease(pFrame->windowHandle(), Qt::Key_Return);
        Pump();
        if (QWidget* pPopup = QApplication::activePopupWidget())
            pPopup->close();
    }

    // What must hold whatever happened: the project files are the program's own (never a
    // server's copy over an open one), nothing came down outside the projects' folders, and each
    // entry reported done arrived as it left.
    void Check(std::size_t nReportsBefore)
    {
        // The project file ticked alone is the one way it may come down.
        for (std::size_t i = nReportsBefore; i < m_aReports.size(); ++i)
            if (!m_aReports[i].bUpload && m_aReports[i].aEntries.size() == 2 &&
                Win::PathsEqual(m_aReports[i].aEntries[1].entry.sLocal, m_sProject))
                m_bProjectChosen = true;
        if (!m_bProjectChosen)
        {
            EXPECT_EQ(Win::ReadWholeFile(m_sProject).find("server's"), std::string::npos)
                << "the project file was written over";
        }
        for (const auto& [sPath, sBytes] : FilesBelow(fs::path(m_folder.Path())))
            EXPECT_EQ(sPath.find("escape.php"), std::string::npos) << "written outside its folder: " << sPath;
        for (std::size_t i = nReportsBefore; i < m_aReports.size(); ++i)
            for (const auto& result : m_aReports[i].aEntries)
            {
                // A project file changes with every close, whenever its transfer ended.
                if (!result.bOk || result.entry.nFolder || result.entry.sRemote.empty() ||
                    result.entry.sLocal.ends_with(L".qmpprj"))
                    continue;
                const bool bHostile =
                    m_aReports[i].sAddress.find(L":" + std::to_wstring(m_hostile.Port())) != std::wstring::npos;
                const fs::path remote =
                    (bHostile ? m_hostile.Root() : m_server.Root()) / Win::ToUtf8(result.entry.sRemote).substr(1);
                EXPECT_EQ(RemoteTest::ReadBytes(remote), Win::ReadWholeFile(result.entry.sLocal))
                    << Text(result.entry.sLocal) << " and " << remote;
            }
    }

    RemoteTest::CFtpServer m_hostile{{L"--hostile"}};
    unsigned m_nSeed = 0;
    std::mt19937 m_random;
    std::wstring m_sOtherFolder;
    std::wstring m_sOtherProject;
    Win::DialogResponder m_previous;
    std::vector<std::wstring> m_aMessages;
    int m_nRequests = 0;
    bool m_bProjectChosen = false;
};

TEST_F(RemoteFuzz, RandomRemoteWorkKeepsEveryFileInItsPlace)
{
    SCOPED_TRACE("QM_FUZZ_SEED=" + std::to_string(m_nSeed));
    std::cout << "QM_FUZZ_SEED=" << m_nSeed << std::endl;
    const unsigned nSteps = EnvNumber("QM_FUZZ_STEPS", 40);
    SetConnections();
    Open();
    SetProjectConnection();
    for (unsigned nStep = 0; nStep < nSteps; ++nStep)
    {
        const std::size_t nReports = m_aReports.size();
        const std::size_t nAction = Pick(9);
        SCOPED_TRACE("step " + std::to_string(nStep) + ", action " + std::to_string(nAction));
        switch (nAction)
        {
        case 0:
            SetConnections();
            break;
        case 1:
            SetProjectConnection();
            break;
        case 2:
        case 3:
            if (QM::SDK::ICommand* pCmd = StoredCommand(Host().Get(), Chance(50) ? L"CUploadPrjCmd" : L"CUploadPrjNoHotkeyCmd"))
                pCmd->Execute(0);
            break;
        case 4:
        case 5:
            if (QM::SDK::ICommand* pCmd =
                    StoredCommand(Host().Get(), Chance(50) ? L"CDownloadPrjCmd" : L"CDownloadPrjNoHotkeyCmd"))
                pCmd->Execute(0);
            break;
        case 6:
            if (Model().IsOpened())
            {
                Model().CloseProject(false);
                m_bProjectChosen = false;
            }
            else
                OpenAProject();
            break;
        case 7:
            OpenAProject();
            SetProjectConnection();
            break;
        default:
            OpenFromRecentProjects();
            break;
        }
        // A transfer under way goes on while the next steps run, as it does for a user; every
        // other step waits for it now and then.
        if (Chance(60))
            WaitForTransfer(nReports);
        Pump();
        Check(nReports);
        if (HasFatalFailure())
            return;
    }
    const std::size_t nReports = m_aReports.size();
    WaitForTransfer(nReports);
    Check(nReports);
}

} // namespace RemoteFuzzTest
