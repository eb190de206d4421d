// Plug-ins loaded at their first use, in the running program: the real Blogstead.so over a
// program folder of the test's own (the program's files linked, the plug-ins' folder a fresh
// one, so that the offers the program keeps there are the test's), started once to keep the
// offers and again to find Blogstead (and Vellum) waiting. Their menus, toggle, feeds, file
// types and project types are what the start that loaded them showed; a command chosen from the
// kept offer, a document, a project, the project types asked for and a look-up by name load
// them; a library that changed is loaded at the start and its offer kept again.
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IPlugin.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/News/RSSReader.h"
#include "Quillmere/Plugins/PluginManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;
using QM::Testing::SubMenu;

const wchar_t kBlogstead[] = L"Blogstead Plugin";
const wchar_t kVellum[] = L"Vellum Plugin";

fs::path TestProgramFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The program's folder as the test program's, but with a plug-ins' folder of its own: every
// plug-in linked, Blogstead.so copied (its stamp is the test's to change), no offer kept.
class CProgramFolder
{
public:
    CProgramFolder()
    {
        const fs::path from = TestProgramFolder();
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            if (entry.path().filename() != "Plugins")
                fs::create_directory_symlink(entry.path(), Root() / entry.path().filename());
        fs::create_directories(Plugins());
        for (const fs::directory_entry& entry : fs::directory_iterator(from / "Plugins"))
        {
            const fs::path name = entry.path().filename();
            if (name.extension() == ".offer")
                continue;
            if (name == "Blogstead.so")
                fs::copy_file(entry.path(), Plugins() / name);
            else
                fs::create_directory_symlink(entry.path(), Plugins() / name);
        }
    }
    fs::path Root() const { return m_folder.Path(); }
    fs::path Plugins() const { return Root() / "Plugins"; }
    fs::path Offer() const { return Plugins() / "Blogstead.so.offer"; }
    std::wstring W() const { return Win::FromUtf8(Root().string()); }

private:
    QM::Testing::CTempFolder m_folder{"qm_offer_program"};
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One start of the program over the folder, on a data folder that stays across the starts.
class CStart
{
public:
    CStart(const CProgramFolder& folder, const std::string& sData) : m_host("qm_offer_host")
    {
        m_host.SetProgramFolder(folder.W());
        m_host.SetDataFolder(sData);
        m_host.Get();
    }
    ~CStart() { m_host.Stop(); }
    CQuillmereApp& App() { return m_host.Get(); }
    HostTest::CRunningHost& Host() { return m_host; }
    bool Waits(const wchar_t* szPlugin = kBlogstead) { return App().GetPluginManager()->IsWaiting(szPlugin); }

private:
    HostTest::CRunningHost m_host;
};

// What the user sees of the plug-ins without using one.
struct SFace
{
    VS aPlugins;       // "Plug&ins"
    VS aBlogstead;     // its "Blogstead" submenu
    VS aVellum;        // the "Vellum" submenu
    VS aToggles;       // "&View" > "Autocomplete for ..."
    VS aToggleIcons;   // the toggles that show a picture
    VS aCommands;      // the two plug-ins' command names the command storage knows
    VS aFeeds;         // the news reader's feeds: title, host, path
    VS aFileTypes;     // the file types: name and extensions

    bool operator==(const SFace&) const = default;
};

std::wostream& operator<<(std::wostream& out, const VS& a)
{
    for (const std::wstring& s : a)
        out << L"[" << s << L"] ";
    return out;
}

std::string Show(const SFace& face)
{
    std::wostringstream out;
    out << L"plug-ins " << face.aPlugins << L"\nblogstead " << face.aBlogstead << L"\nvellum " << face.aVellum << L"\ntoggles " << face.aToggles
        << L"\nicons " << face.aToggleIcons << L"\ncommands " << face.aCommands << L"\nfeeds " << face.aFeeds
        << L"\nfile types " << face.aFileTypes;
    return Win::ToUtf8(out.str());
}

SFace FaceOf(CStart& start)
{
    SFace face;
    QMenu* pPlugins = HostTest::TopMenu(start.Host(), QStringLiteral("Plug&ins"));
    face.aPlugins = MenuEntries(pPlugins);
    face.aBlogstead = MenuEntries(SubMenu(pPlugins, QStringLiteral("Blogstead")));
    face.aVellum = MenuEntries(SubMenu(pPlugins, QStringLiteral("Vellum")));
    QMenu* pToggles = SubMenu(HostTest::TopMenu(start.Host(), QStringLiteral("&View")), QStringLiteral("Autocomplete for ..."));
    face.aToggles = MenuEntries(pToggles);
    if (pToggles)
        for (QAction* pAction : pToggles->actions())
            if (!pAction->icon().isNull())
                face.aToggleIcons.push_back(pAction->text().toStdWString());
    for (const wchar_t* szName : {L"CCreateBXProjectCmd", L"CGoToBXSiteCmd", L"CBlogsteadEnableACCmd",
                                  L"CVellumModeuleCreatorCmd", L"CVellumComponentCreatorCmd", L"CGoToVellumSiteCmd",
                                  L"CVellum3EnableACCmd"})
        if (QM::SDK::ICommand* pCmd = HostTest::CommandByName(start.Host(), szName))
            face.aCommands.push_back(std::wstring(szName) + L" " + pCmd->GetCaption() + L" " + pCmd->GetCategory());
    if (auto* pNews = dynamic_cast<QM::News::CRSSReader*>(start.App().GetRSSReader()))
        for (const auto& pFeed : pNews->GetFeeds())
            face.aFeeds.push_back(pFeed->m_strName + L" " + pFeed->m_strHost + L" " + pFeed->m_strPath);
    for (QM::SDK::IFileType* pType : start.App().GetDocManager()->GetFileTypes())
    {
        std::wstring s = pType->GetName();
        if (const std::vector<std::wstring>* pExtensions = pType->GetExtensions())
            for (const std::wstring& sExtension : *pExtensions)
                s += L" ." + sExtension;
        face.aFileTypes.push_back(s);
    }
    return face;
}

VS ProjectTypeNames(CStart& start)
{
    VS a;
    for (const auto& pType : QM::Projectory::FindProjectory(&start.App())->GetProjectTypes())
        a.push_back(pType->GetName());
    return a;
}

class PluginOfferHost : public ::testing::Test
{
protected:
    // The first start: no offer kept, Blogstead loaded at the start; what it shows, and its
    // project types, before any is used.
    void KeepOffers()
    {
        CStart start(m_program, m_data.Path());
        ASSERT_FALSE(start.Waits());
        m_loaded = FaceOf(start);
        m_aTypes = ProjectTypeNames(start);
        ASSERT_TRUE(fs::is_regular_file(m_program.Offer()));
    }

    CProgramFolder m_program;
    QM::Testing::CTempFolder m_data{"qm_offer_data"};
    SFace m_loaded;
    VS m_aTypes;
};

TEST_F(PluginOfferHost, AWaitingPluginShowsWhatItsLoadedStartShowedAndItsToggleLoadsAndRunsIt)
{
    KeepOffers();
    ASSERT_FALSE(HasFatalFailure());
    // The start that loaded it shows Blogstead's entries, its news entry and toggle with its picture.
    EXPECT_NE(std::find(m_loaded.aPlugins.begin(), m_loaded.aPlugins.end(), L"Blogstead"), m_loaded.aPlugins.end());
    EXPECT_EQ(m_loaded.aBlogstead, (VS{L"Create Project", L"Blogstead Latest News", L"Go to www.blogstead.example", L"-"}));
    EXPECT_NE(std::find(m_loaded.aToggleIcons.begin(), m_loaded.aToggleIcons.end(), L"Blogstead"),
              m_loaded.aToggleIcons.end());
    EXPECT_EQ(m_loaded.aCommands.size(), 7u);
    EXPECT_EQ(m_loaded.aVellum.size(), 5u) << "its three commands, the site and the separator (no feed)";

    CStart start(m_program, m_data.Path());
    ASSERT_TRUE(start.Waits()) << "the kept offer fits the library";
    ASSERT_TRUE(start.Waits(kVellum));
    EXPECT_EQ(FaceOf(start), m_loaded) << "waiting:\n" << Show(FaceOf(start)) << "\nloaded:\n" << Show(m_loaded);
    EXPECT_TRUE(start.Waits()) << "reading the menus and the command storage uses no plug-in";

    // The toggle chosen from the kept offer: Blogstead is loaded and the toggle does its work.
    // (A menu's entries are made again each time it opens.)
    auto toggle = [&start]
    {
        return MenuEntry(SubMenu(HostTest::TopMenu(start.Host(), QStringLiteral("&View")),
                                 QStringLiteral("Autocomplete for ...")),
                         QStringLiteral("Blogstead"));
    };
    ASSERT_NE(toggle(), nullptr);
    EXPECT_FALSE(toggle()->isChecked());
    toggle()->trigger();
    EXPECT_FALSE(start.Waits());
    EXPECT_TRUE(start.Waits(kVellum)) << "an entry loads its own plug-in only";
    auto* pParser =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(start.App().GetComponent(L"IParserComponent").get());
    ASSERT_NE(pParser, nullptr);
    EXPECT_TRUE(pParser->GetCodeStructure()->HasPreparsed(L"Blogstead")) << "the library attached";
    ASSERT_NE(toggle(), nullptr);
    EXPECT_TRUE(toggle()->isChecked());
    toggle()->trigger();
    ASSERT_NE(toggle(), nullptr);
    EXPECT_FALSE(toggle()->isChecked());
    EXPECT_FALSE(pParser->GetCodeStructure()->HasPreparsed(L"Blogstead")) << "the library detached";
    EXPECT_NE(start.App().GetPlugin(kVellum), nullptr);
    EXPECT_FALSE(start.Waits(kVellum));
    // Loaded, the program shows what it showed.
    EXPECT_EQ(FaceOf(start), m_loaded) << "loaded late:\n" << Show(FaceOf(start)) << "\nloaded:\n" << Show(m_loaded);
    EXPECT_EQ(start.App().GetPlugin(kBlogstead)->GetPluginName(), kBlogstead);
}

TEST_F(PluginOfferHost, EachFirstUseLoadsTheWaitingPluginBeforeItActs)
{
    KeepOffers();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(m_aTypes.size(), 2u);
    EXPECT_NE(std::find(m_aTypes.begin(), m_aTypes.end(), L"Empty Blogstead Site"), m_aTypes.end());
    EXPECT_NE(std::find(m_aTypes.begin(), m_aTypes.end(), L"Empty Vellum Site"), m_aTypes.end());

    const QM::Testing::CTempFolder site("qm_offer_site");
    const fs::path page = fs::path(site.Path()) / "index.php";
    std::ofstream(page) << "<?php\necho get_bloginfo( 'name' );\n";
    const fs::path project = fs::path(site.Path()) / "site.qmpprj";
    std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>";

    struct SCase
    {
        const char* szUse;
        std::function<void(CStart&)> fnUse;
        // The next start restores it from the session (a document, a project).
        bool bRestored;
    };
    const std::vector<SCase> aCases = {
        {"the project types asked for (the new-project dialog)",
         [this](CStart& start) { EXPECT_EQ(ProjectTypeNames(start), m_aTypes) << "the same types in the same order"; },
         false},
        {"a document opened",
         [&](CStart& start)
         { EXPECT_NE(start.App().GetDocManager()->OpenAndShowDocument(Win::FromUtf8(page.string()), nullptr), nullptr); },
         true},
        {"a project opened",
         [&](CStart& start)
         {
             QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&start.App());
             pProject->OpenProject(Win::FromUtf8(project.string()));
             EXPECT_TRUE(pProject->IsOpened());
         },
         true},
        {"looked up by name",
         [](CStart& start)
         {
             EXPECT_NE(start.App().GetPlugin(kBlogstead), nullptr);
             EXPECT_TRUE(start.Waits(kVellum)) << "a look-up loads the plug-in looked up only";
             EXPECT_NE(start.App().GetPlugin(kVellum), nullptr);
         },
         false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szUse);
        // A data folder of its own: the session of one case is not the next one's.
        const QM::Testing::CTempFolder data("qm_offer_case");
        {
            CStart start(m_program, data.Path());
            ASSERT_TRUE(start.Waits());
            ASSERT_TRUE(start.Waits(kVellum));
            c.fnUse(start);
            EXPECT_FALSE(start.Waits());
            EXPECT_FALSE(start.Waits(kVellum));
            // Whatever loaded it, the types keep the places they had.
            EXPECT_EQ(ProjectTypeNames(start), m_aTypes);
        }
        CStart again(m_program, data.Path());
        EXPECT_EQ(again.Waits(), !c.bRestored) << "a start that reopens it loads the plug-in at once";
        // The program keeps one session store for the process: the next case starts with none.
        QM::Projectory::FindProjectory(&again.App())->CloseProject(false);
        again.App().GetDocManager()->CloseAll()->Close();
    }
}

TEST_F(PluginOfferHost, AChangedLibraryIsLoadedAtTheStartAndItsOfferKeptAgain)
{
    KeepOffers();
    ASSERT_FALSE(HasFatalFailure());
    const std::string sKept = ReadText(m_program.Offer());
    const fs::path library = m_program.Plugins() / "Blogstead.so";
    fs::last_write_time(library, fs::last_write_time(library) + std::chrono::seconds(5));
    {
        CStart start(m_program, m_data.Path());
        EXPECT_FALSE(start.Waits()) << "the kept offer names the library before it changed";
        EXPECT_EQ(FaceOf(start), m_loaded);
    }
    const std::string sAgain = ReadText(m_program.Offer());
    EXPECT_NE(sAgain, sKept) << "kept again with the new stamp";
    EXPECT_EQ(sAgain.substr(sAgain.find("\nname")), sKept.substr(sKept.find("\nname"))) << "the same offer";
    CStart start(m_program, m_data.Path());
    EXPECT_TRUE(start.Waits());
}

} // namespace
