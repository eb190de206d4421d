// A project's file names in other scripts than ASCII, and with a byte that is no UTF-8, through
// the real program offscreen: the files open at a close come back when the project is opened
// again from the menu's keys (Alt+P, O), twice over; the removed files, the files cache and the
// recent projects keep the names as they are on disk.

#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentProjectsManager.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/xml/XmlParser.h"
#include "Projectory/Components/Projectory.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "tests/integration/projectory/ProjectTreeTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWindow>

// A namespace of the file's own: the program's sources are compiled in batches.
namespace ProjectNamesTest
{

using namespace ProjectTreeTest;

std::string Text(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

struct SScript
{
    const char* pszScript;
    std::string sUtf8Name; // the name's bytes on disk, without its extension
};

const std::vector<SScript>& Scripts()
{
    static const std::vector<SScript> s_scripts = {
        {"Latin", "mon-\xc3\xa9"},
        {"Greek", "\xce\xb1\xce\xb2\xce\xb3"},
        {"Japanese", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        // A byte of a Latin-1 name: no UTF-8, the path holds U+DCE9 for it.
        {"invalid byte", "caf\xe9"},
    };
    return s_scripts;
}

template <class F>
bool PumpUntil(F fnDone, int nMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone() && timer.elapsed() < nMs)
        Pump(10);
    return fnDone();
}

class ProjectNames : public ProjectTree
{
protected:
    void TearDown() override
    {
        if (QWidget* pPopup = QApplication::activePopupWidget())
            pPopup->close();
        ProjectTree::TearDown();
    }

    // Alt+P, then O: "Open Project..." from the "Project" menu, its file dialog answered with
    // the project file.
    void OpenFromTheMenu(const std::wstring& sProject)
    {
        m_responder.PushPaths({sProject});
        // A popup an earlier test left open would take the keys.
        while (QWidget* pPopup = QApplication::activePopupWidget())
            pPopup->close();
        QWidget* pFrame = Host().Get().GetMainFrame()->GetFrameWnd()->GetWidget()->window();
        pFrame->activateWindow();
        Pump();
        QTest::keyClick(pFrame->windowHandle(), Qt::Key_P, Qt::AltModifier);
        auto projectMenu = []
        {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return pMenu && pMenu->title() == QStringLiteral("&Project") ? pMenu : nullptr;
        };
        ASSERT_TRUE(PumpUntil([&] { return projectMenu() != nullptr; })) << "Alt+P opens no menu";
        QPointer<QMenu> pMenu = projectMenu();
        // The command runs while the menu handles its key. Closing the project's document and
        // opening it again switches the frame's menus between those of no document and of a
        // document: the menu whose key ran the command must outlive the key's handling, which
        // goes on in it once the command returns (deleted under it, it crashed the program).
        QTest::keyPress(pMenu.data(), Qt::Key_O);
        EXPECT_FALSE(pMenu.isNull()) << "the menu was deleted while it handled its own key";
        QTest::keyRelease(pFrame->windowHandle(), Qt::Key_O);
        ASSERT_TRUE(PumpUntil([&] { return Model().GetProjectFilePath() == sProject; })) << Text(sProject);
        Pump(100);
        EXPECT_EQ(m_responder.GetPendingCount(), 0u) << "the file dialog was not asked";
    }

    bool IsOpen(const std::wstring& sPath)
    {
        const VS aOpen = Host().Get().GetDocManager()->GetDocumentPaths();
        return std::find(aOpen.begin(), aOpen.end(), sPath) != aOpen.end();
    }

    // The values of an attribute the project file holds, as the program reads them back.
    VS Stored(const std::wstring& sProject, const std::wstring& sXPath)
    {
        QM::XML::CXmlParser file;
        file.LoadFile(sProject);
        VS a;
        file.GetNodeStrings(a, sXPath, true);
        for (std::wstring& sPath : a)
            sPath = QM::Projectory::PathFromStored(sPath);
        return a;
    }
};

TEST_F(ProjectNames, TheOpenFilesComeBackWhenTheProjectIsOpenedAgainFromTheMenu)
{
    for (const SScript& script : Scripts())
    {
        SCOPED_TRACE(script.pszScript);
        const std::wstring sFolder = m_folder.W() + L"/" + Win::FromUtf8(script.sUtf8Name) + L"-site";
        const std::wstring sFile = sFolder + L"/" + Win::FromUtf8(script.sUtf8Name) + L".php";
        const std::wstring sOther = sFolder + L"/" + Win::FromUtf8(script.sUtf8Name) + L"-other.php";
        const std::wstring sProject = sFolder + L"/" + Win::FromUtf8(script.sUtf8Name) + L".qmpprj";
        Win::CreateFolder(sFolder, true);
        ASSERT_TRUE(Win::IsDirectory(sFolder)) << "the file system takes the name";
        for (const std::wstring& s : {sFile, sOther})
            std::ofstream(Win::ToUtf8(s), std::ios::binary) << "<?php echo 'x';\n";
        std::ofstream(Win::ToUtf8(sProject), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\"><settings></settings></project>";

        // What the program writes when the project is closed with the file open.
        OpenFromTheMenu(sProject);
        ASSERT_NE(Item(sFile), nullptr) << "the tree shows the file";
        ASSERT_NE(Host().Get().GetDocManager()->OpenAndShowDocument(sFile, nullptr), nullptr);
        Model().RemovedSet().insert(sOther);
        Model().CloseProject(false);
        Pump();
        EXPECT_FALSE(IsOpen(sFile)) << "the close closes the project's documents";
        EXPECT_EQ(Stored(sProject, L"/project/lastopfiles/file/@name"), VS{sFile});

        // Opened twice from the menu: each time the file comes back, and nothing else is lost.
        for (int nTime = 0; nTime < 2; ++nTime)
        {
            SCOPED_TRACE("opening " + std::to_string(nTime + 1));
            OpenFromTheMenu(sProject);
            EXPECT_TRUE(PumpUntil([&] { return IsOpen(sFile); })) << Text(sFile) << " reopened";
            EXPECT_NE(Item(sFile), nullptr);
            EXPECT_EQ(Item(sOther), nullptr) << "a removed file stays out of the tree";
            EXPECT_EQ(Model().RemovedSet(), std::set<std::wstring>{sOther});
            EXPECT_TRUE(Model().GetExternalChanges().aChanged.empty());
            EXPECT_TRUE(Model().GetExternalChanges().aNew.empty());
        }
        // The recent projects hold the project file as it is spelt on disk.
        QM::SDK::IRecentProjectsManager* pRecent = QM::SDK::RecentProjectsOf(&Host().Get());
        ASSERT_NE(pRecent, nullptr);
        ASSERT_FALSE(pRecent->GetRecentProjects().empty());
        EXPECT_EQ(pRecent->GetRecentProjects().front(), sProject);

        Model().CloseProject(false);
        Pump();
        EXPECT_EQ(Stored(sProject, L"/project/lastopfiles/file/@name"), VS{sFile});
        const VS aCached = Stored(sProject, L"/project/filescache/file/@name");
        EXPECT_NE(std::find(aCached.begin(), aCached.end(), sFile), aCached.end()) << "the files cache names the file";
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
}

} // namespace ProjectNamesTest
