// The open project's database in the "SQL" bar, through the running program over a program
// folder of the test's own: the real project manager (Projectory.so), the MySQL plug-in and the
// fixture framework plug-in (ProjectDbFixture.so) loaded by the program from its Plugins/, the
// fixture's handler registered in its second pass, and the program's MariaDB server on loopback.
#include "tests/integration/mysql/projectdb/ProjectDbFixture.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "tests/integration/mysql/DbTreeKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using DbDesk::CDbDeskViewCtrl;
using QM::DbDesk::SSQLConnectionInfo;
using QM::Testing::Pump;

QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

QM_RUNNING_HOST("qm_projectdb_data");

// The program's folder: the component libraries, the data and the two plug-ins, linked from the
// build's program folder and the fixture's.
const QM::Testing::CTempFolder& ProgramFolder()
{
    static const QM::Testing::CTempFolder s_folder("qm_projectdb_program");
    static const bool s_bMade = []
    {
        namespace fs = std::filesystem;
        const fs::path bin = QM_PROGRAM_BIN;
        const fs::path path = s_folder.Path();
        fs::create_directories(path / "Plugins");
        for (const char* szLibrary : {"Editor.so", "Synx.so", "Projectory.so", "Plugins/MySQL.so"})
            fs::create_symlink(bin / szLibrary, path / szLibrary);
        fs::create_directory_symlink(bin / "Data", path / "Data");
        fs::create_directory_symlink(bin / "Plugins/MySQLData", path / "Plugins/MySQLData");
        fs::create_symlink(QM_FIXTURE_PLUGIN, path / "Plugins/ProjectDbFixture.so");
        return true;
    }();
    (void)s_bMade;
    return s_folder;
}

DbDesk::CMySQLComponent* MySQL()
{
    return dynamic_cast<DbDesk::CMySQLComponent*>(Host().Get().GetPlugin(L"MySQL Plugin"));
}
CDbDeskViewCtrl& Bar()
{
    return *MySQL()->GetDbDeskViewCtrl();
}
ProjectDbFixture::CPlugin* Fixture()
{
    QM::SDK::IPlugin* p = Host().Get().GetPlugin(ProjectDbFixture::kPluginName);
    return p ? static_cast<ProjectDbFixture::CPlugin*>(p) : nullptr;
}
QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

// A handler of the test's own, registered beside the fixture's.
class CTestHandler : public QM::DbDesk::IProjectDBConnectionHandler
{
public:
    explicit CTestHandler(bool bHas, SSQLConnectionInfo info = {}) : m_bHas(bHas), m_info(std::move(info)) {}
    bool HasProjectConnection() override
    {
        ++m_nHasAsked;
        return m_bHas;
    }
    SSQLConnectionInfo GetConnectionInfo() override
    {
        ++m_nInfoAsked;
        return m_info;
    }
    bool m_bHas;
    SSQLConnectionInfo m_info;
    int m_nHasAsked = 0;
    int m_nInfoAsked = 0;
};

// A project folder with its project file and, when given, the fixture's database settings.
class CFixtureProject
{
public:
    explicit CFixtureProject(const std::string& sSettings = {})
    {
        Write("index.php", "<?php\necho 'shop';\n");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project "
                             "name=\"site\"><settings></settings></project>");
        if (!sSettings.empty())
            Write(Win::ToUtf8(ProjectDbFixture::kSettingsFile), sSettings);
    }
    std::wstring File() const { return Win::FromUtf8(m_folder.Path() + "/site.qmpprj"); }

private:
    void Write(const std::string& sName, const std::string& sText)
    {
        std::ofstream(m_folder.Path() + "/" + sName, std::ios::binary) << sText;
    }
    QM::Testing::CTempFolder m_folder{"qm_projectdb_site"};
};

std::string Settings(const std::string& sDatabase, const std::string& sAlias,
                     const std::string& sPassword = {})
{
    return "user=qm_admin\npassword=" + (sPassword.empty() ? Server().AdminPassword() : sPassword) +
           "\nhost=127.0.0.1\nport=" + std::to_string(Server().Port()) + "\nalias=" + sAlias +
           "\ndatabase=" + sDatabase + "\n";
}

class ProjectDbConn : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Server().IsRunning());
        Host().SetProgramFolder(ProgramFolder().W());
        Host().Get();
    }
    void SetUp() override
    {
        ASSERT_NE(MySQL(), nullptr);
        ASSERT_NE(Fixture(), nullptr) << "ProjectDbFixture.so from the program's Plugins/";
        m_pManager = MySQL()->GetProjectConnections();
        ASSERT_NE(m_pManager, nullptr);
        m_aHandlers = m_pManager->GetHandlers();
        Fixture()->m_handler.m_nHasAsked = 0;
        Fixture()->m_handler.m_nInfoAsked = 0;
    }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        // The fixture's handler alone again, whatever the test registered.
        for (QM::DbDesk::IProjectDBConnectionHandler* p : std::vector(m_pManager->GetHandlers()))
            m_pManager->RemoveHandler(p);
        m_pManager->AddHandler(&Fixture()->m_handler);
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        Pump();
        EXPECT_EQ(m_responder.GetRequests().size(), 0u) << "no box, no dialog";
    }

    static VS Labels(Win::HTREEITEM hParent) { return DbTreeKit::Labels(Bar(), hParent); }
    static Win::HTREEITEM Find(Win::HTREEITEM hParent, const std::wstring& sText)
    {
        return DbTreeKit::Find(Bar(), hParent, sText);
    }
    // What the settings store holds of the connection list: "label/database" per record.
    static VS Stored()
    {
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        VS a;
        const int nCount = std::stoi(L"0" + pStore->ReadString(L"MySQL", L"Count"));
        for (int i = 0; i < nCount; ++i)
        {
            const std::wstring sSection = L"MySQL\\Connection" + std::to_wstring(i);
            a.push_back(pStore->ReadString(sSection, L"Alias") + L"/" +
                        pStore->ReadString(sSection, L"Database"));
        }
        return a;
    }
    static SSQLConnectionInfo Admin(const std::string& sDatabase, const std::wstring& sAlias)
    {
        return DbTreeKit::Admin(Server(), sDatabase, sAlias);
    }

    DbDesk::CSQLProjectConnectionManager* m_pManager = nullptr;
    std::vector<QM::DbDesk::IProjectDBConnectionHandler*> m_aHandlers;
    Win::CScriptedResponder m_responder;
};

} // namespace

TEST_F(ProjectDbConn, TheFixturePluginsHandlerIsRegisteredInItsSecondPass)
{
    EXPECT_EQ(Fixture()->m_nHandedOver, 1);
    ASSERT_EQ(m_aHandlers.size(), 1u);
    EXPECT_EQ(m_aHandlers.front(), &Fixture()->m_handler);
    // Beside the table-name getter in the plug-in's storage, found by the name plug-ins use.
    EXPECT_EQ(MySQL()->GetComponentCount(), 2u);
    EXPECT_EQ(MySQL()->GetComponent(L"IProjectDBConnectionManager").get(),
              static_cast<QM::SDK::IComponent1<QM::SDK::IPlugin>*>(m_pManager));
    EXPECT_NE(MySQL()->GetComponent(L"ISQLTablesDataGetterManager"), nullptr);
}

TEST_F(ProjectDbConn, OpeningTheProjectAddsItsDatabaseConnectedAndSilentlyAndClosingTakesItAway)
{
    const std::string sDatabase = Server().NewDatabase("projdb");
    Server().Sql("CREATE TABLE " + sDatabase + ".orders (id INT PRIMARY KEY)");
    const VS aStoredBefore = Stored();
    CFixtureProject project(Settings(sDatabase, "Shop site"));
    Project().OpenProject(project.File());
    ASSERT_TRUE(Project().IsOpened());
    Pump();
    EXPECT_EQ(Fixture()->m_handler.m_nInfoAsked, 1);
    EXPECT_TRUE(m_pManager->IsConnectionAdded());
    EXPECT_EQ(Labels(nullptr), VS{L"Shop site"});
    const Win::HTREEITEM hHost = Find(nullptr, L"Shop site");
    ASSERT_NE(hHost, nullptr);
    const Win::HTREEITEM hDatabase = Find(hHost, Win::FromUtf8(sDatabase));
    ASSERT_NE(hDatabase, nullptr);
    EXPECT_EQ(Bar().NodeOf(hDatabase)->Connected, 1);
    EXPECT_EQ(Labels(hDatabase), VS{L"orders"});
    ASSERT_EQ(Bar().Connections().size(), 1u);
    EXPECT_TRUE(Bar().Connections().front()->m_bFromProject);
    // The project's record, password and all, stays out of the stored list.
    EXPECT_EQ(Stored(), aStoredBefore);
    Bar().GetStore()->SaveConnections();
    EXPECT_EQ(Stored(), aStoredBefore);

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_TRUE(Bar().Connections().empty());
    EXPECT_FALSE(m_pManager->IsConnectionAdded());
    EXPECT_EQ(m_pManager->GetConnection(), SSQLConnectionInfo{});
    EXPECT_EQ(Stored(), aStoredBefore);
}

TEST_F(ProjectDbConn, AConnectionTheUserStoredBeforeStaysAfterTheProjectCloses)
{
    const std::string sDatabase = Server().NewDatabase("projdb");
    ASSERT_TRUE(Bar().AddConnection(Admin(sDatabase, L"Mine"), false));
    ASSERT_EQ(Stored(), VS{L"Mine/" + Win::FromUtf8(sDatabase)});
    CFixtureProject project(Settings(sDatabase, "Mine"));
    Project().OpenProject(project.File());
    Pump();
    EXPECT_EQ(Fixture()->m_handler.m_nInfoAsked, 1);
    EXPECT_FALSE(m_pManager->IsConnectionAdded()) << "listed already";
    ASSERT_EQ(Bar().Connections().size(), 1u);
    EXPECT_FALSE(Bar().Connections().front()->m_bFromProject);

    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{L"Mine"});
    ASSERT_EQ(Bar().Connections().size(), 1u);
    EXPECT_EQ(Stored(), VS{L"Mine/" + Win::FromUtf8(sDatabase)});
}

TEST_F(ProjectDbConn, AProjectDatabaseBesideTheUsersUnderOneLabelGoesAloneAndIsNeverStored)
{
    const std::string sMine = Server().NewDatabase("projdb");
    const std::string sProjects = Server().NewDatabase("projdb");
    ASSERT_TRUE(Bar().AddConnection(Admin(sMine, L"Local"), false));
    CFixtureProject project(Settings(sProjects, "Local"));
    Project().OpenProject(project.File());
    Pump();
    ASSERT_TRUE(m_pManager->IsConnectionAdded());
    const Win::HTREEITEM hHost = Find(nullptr, L"Local");
    ASSERT_NE(hHost, nullptr);
    EXPECT_EQ(Labels(hHost), (VS{Win::FromUtf8(sMine), Win::FromUtf8(sProjects)}));
    EXPECT_EQ(Stored(), VS{L"Local/" + Win::FromUtf8(sMine)});

    Project().CloseProject(false);
    Pump();
    ASSERT_EQ(Find(nullptr, L"Local"), hHost);
    EXPECT_EQ(Labels(hHost), VS{Win::FromUtf8(sMine)});
    ASSERT_EQ(Bar().Connections().size(), 1u);
    EXPECT_EQ(Bar().Connections().front()->m_info.Database, Win::FromUtf8(sMine));
    EXPECT_EQ(Stored(), VS{L"Local/" + Win::FromUtf8(sMine)});
}

TEST_F(ProjectDbConn, ARefusedLoginAddsNothingAndShowsNothing)
{
    const std::string sDatabase = Server().NewDatabase("projdb");
    CFixtureProject project(Settings(sDatabase, "Refused", "not-the-password"));
    Project().OpenProject(project.File());
    Pump();
    EXPECT_EQ(Fixture()->m_handler.m_nInfoAsked, 1);
    EXPECT_FALSE(m_pManager->IsConnectionAdded());
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_TRUE(Bar().Connections().empty());
    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
}

TEST_F(ProjectDbConn, OnlyTheFirstHandlerThatKnowsTheProjectIsAskedForItsConnection)
{
    const std::string sDatabase = Server().NewDatabase("projdb");
    CTestHandler none(false);
    CTestHandler second(true, Admin(sDatabase, L"Second"));
    // Before the fixture's: one that knows nothing, asked and passed over.
    m_pManager->RemoveHandler(&Fixture()->m_handler);
    m_pManager->AddHandler(&none);
    m_pManager->AddHandler(&Fixture()->m_handler);
    m_pManager->AddHandler(&second);
    CFixtureProject project(Settings(sDatabase, "First"));
    Project().OpenProject(project.File());
    Pump();
    EXPECT_EQ(none.m_nHasAsked, 1);
    EXPECT_EQ(none.m_nInfoAsked, 0);
    EXPECT_EQ(Fixture()->m_handler.m_nInfoAsked, 1);
    EXPECT_EQ(second.m_nHasAsked, 0);
    EXPECT_EQ(second.m_nInfoAsked, 0);
    EXPECT_EQ(Labels(nullptr), VS{L"First"});
    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Labels(nullptr), VS{});
}

TEST_F(ProjectDbConn, AHandlerRegisteredTwiceAndRemovedOnceIsGoneAndAProjectWithoutSettingsAddsNothing)
{
    const std::string sDatabase = Server().NewDatabase("projdb");
    CTestHandler twice(true, Admin(sDatabase, L"Twice"));
    m_pManager->AddHandler(&twice);
    m_pManager->AddHandler(&twice);
    ASSERT_EQ(m_pManager->GetHandlers().size(), 3u);
    m_pManager->RemoveHandler(&twice);
    EXPECT_EQ(m_pManager->GetHandlers(), m_aHandlers);
    // No qm-db.ini: the fixture's handler has nothing, and the removed one is not asked.
    CFixtureProject project;
    Project().OpenProject(project.File());
    Pump();
    EXPECT_EQ(Fixture()->m_handler.m_nHasAsked, 1);
    EXPECT_EQ(Fixture()->m_handler.m_nInfoAsked, 0);
    EXPECT_EQ(twice.m_nHasAsked, 0);
    EXPECT_EQ(Labels(nullptr), VS{});
    EXPECT_EQ(m_pManager->GetConnection(), SSQLConnectionInfo{});
}

TEST_F(ProjectDbConn, ARecordWithoutAliasAndHostIsOfferedOnOpenAndNothingIsAskedOnClose)
{
    CTestHandler empty(true, SSQLConnectionInfo{});
    m_pManager->RemoveHandler(&Fixture()->m_handler);
    m_pManager->AddHandler(&empty);
    CFixtureProject project;
    Project().OpenProject(project.File());
    Pump();
    EXPECT_EQ(empty.m_nInfoAsked, 1);
    EXPECT_EQ(m_pManager->GetConnection(), SSQLConnectionInfo{});
    const std::size_t nConnections = Bar().Connections().size();
    Project().CloseProject(false);
    Pump();
    EXPECT_EQ(Bar().Connections().size(), nConnections);
    EXPECT_FALSE(m_pManager->IsConnectionAdded());
}
