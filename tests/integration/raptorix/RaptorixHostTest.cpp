// The Raptorix plug-in in the running program: Raptorix.so as the program's own plug-in manager
// loads it from Plugins/ beside the program, its menus and its toggle over the real parser
// component's preparse manager, Volt completion in real .volt documents open in the editor, the
// framework's library in the real code model, and fixture projects opened and closed through
// the real project manager.

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/pluginkit/template/TemplateWordsProvider.h"
#include "Lib/testing/MenuItems.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/ShellRequests.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Raptorix/Components/Completion/VoltACHandler.h"
#include "Plugins/Raptorix/RaptorixComponent.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"
#include "Win/Gui/App.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Testing::MenuEntries;
using QM::Testing::MenuEntry;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_raptorix_host");

CRaptorixComponent* Plugin()
{
    return dynamic_cast<CRaptorixComponent*>(Host().Get().GetPlugin(L"Raptorix"));
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

bool LibraryAttached()
{
    return Parser().GetCodeStructure()->HasPreparsed(L"Raptorix");
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

QM::SDK::ICommand* CommandByName(const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

QMenu* TogglesMenu()
{
    QMenu* pView = HostTest::TopMenu(Host(), QStringLiteral("&View"));
    QAction* pAuto = pView ? MenuEntry(pView, QStringLiteral("Autocomplete for ...")) : nullptr;
    return pAuto ? pAuto->menu() : nullptr;
}

QAction* Toggle()
{
    QMenu* pToggles = TogglesMenu();
    return pToggles ? MenuEntry(pToggles, QStringLiteral("Raptorix")) : nullptr;
}

// The toggle's check mark as the menu shows it when it opens (the menu makes its entries anew).
bool Checked()
{
    if (QMenu* pToggles = TogglesMenu())
        Q_EMIT pToggles->aboutToShow();
    QAction* pToggle = Toggle();
    return pToggle && pToggle->isChecked();
}

// Chooses the toggle in its menu.
void Switch()
{
    QAction* pToggle = Toggle();
    ASSERT_NE(pToggle, nullptr);
    pToggle->trigger();
}

// The code model's members getter has its loaders once the definition tables are read, which
// the program does at an idle moment after a first document opened.
bool WaitForTheMembersGetter(const std::string& sFolder)
{
    QM::SyntaxParser::ICSACItemsGetter* pGetter = Parser().GetCodeStructure()->GetMembersGetter();
    const auto Ready = [&]
    {
        QM::SyntaxParser::CACItemList aItems;
        pGetter->CollectGlobalFunctions(aItems);
        return aItems.size() > 1000;
    };
    if (Ready())
        return true;
    const std::string sFile = sFolder + "/asks-for-tables.txt";
    std::ofstream(sFile) << "opened for the definition tables\n";
    if (!Host().Get().GetDocManager()->OpenDocument(Win::FromUtf8(sFile), nullptr, true))
        return false;
    // Idle work runs in a loop that waits for events, as the program's own does.
    QElapsedTimer clock;
    clock.start();
    while (!Ready() && clock.elapsed() < 30000)
        Win::CApp::PumpMessages(20);
    return Ready();
}

std::string ReadLog()
{
    std::ifstream log(Win::ToUtf8(Host().Get().GetDataFolder() + L"quillmere.log"));
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

std::vector<std::wstring> Texts(const QM::SyntaxParser::TACItems& aItems)
{
    VS aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem ? pItem->GetText() : L"(none)");
    return aTexts;
}

// Every test leaves the program as it found it: no project, no document, the toggle off.
class RaptorixTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(Plugin(), nullptr) << "Raptorix.so from the program's Plugins/"; }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        if (Checked())
            Switch();
        QM::Testing::Pump();
    }
};

// ---- The component and its menus ---------------------------------------------------------------

class RaptorixSpine : public RaptorixTest
{
};

TEST_F(RaptorixSpine, TheProgramLoadsRaptorixSoWithItsSubmenuAndItsToggleWhichAttachesAndDetachesTheLibrary)
{
    EXPECT_EQ(Plugin()->GetPluginName(), L"Raptorix");
    EXPECT_EQ(Plugin()->GetComponentName(), L"CRaptorixComponent");
    const Win::HICON hIcon = Plugin()->GetIcon();
    EXPECT_NE(hIcon, nullptr) << "its own picture 3001";
    EXPECT_EQ(Plugin()->GetIcon(), hIcon);

    QMenu* pPlugins = HostTest::TopMenu(Host(), QStringLiteral("Plug&ins"));
    ASSERT_NE(pPlugins, nullptr);
    QAction* pRaptorix = MenuEntry(pPlugins, QStringLiteral("Raptorix"));
    ASSERT_NE(pRaptorix, nullptr);
    ASSERT_NE(pRaptorix->menu(), nullptr);
    EXPECT_EQ(MenuEntries(pRaptorix->menu()), (VS{L"Go to raptorix.example", L"-"}));

    QM::SDK::ICommand* pSite = CommandByName(L"CGoToRaptorixSiteCmd");
    QM::SDK::ICommand* pToggleCmd = CommandByName(L"CRaptorixEnableACCmd");
    ASSERT_NE(pSite, nullptr);
    ASSERT_NE(pToggleCmd, nullptr);
    EXPECT_EQ(pSite->GetImageResourceId(), nullptr);
    EXPECT_EQ(pToggleCmd->GetImageResourceId(), hIcon);
    EXPECT_EQ(pToggleCmd->GetCaption(), L"Raptorix");

    // Unchecked at the start, nothing attached; on, off.
    ASSERT_NE(Toggle(), nullptr);
    EXPECT_FALSE(Checked());
    EXPECT_FALSE(LibraryAttached());
    Switch();
    EXPECT_TRUE(Checked());
    EXPECT_TRUE(LibraryAttached());
    Switch();
    EXPECT_FALSE(Checked());
    EXPECT_FALSE(LibraryAttached());
}

TEST_F(RaptorixSpine, TheSiteCommandHandsTheSettingsAddressToTheDesktopAsOneArgument)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    QM::SDK::ICommand* pCmd = CommandByName(L"CGoToRaptorixSiteCmd");
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{L"open https://raptorix.example/"});
}

// The site setting "Raptorix"/"WebSite", read at the start: a loopback address (a test's server)
// is taken as its scheme, host and port, and names the caption; one with user information or a
// path is refused, and the shipped placeholder serves.
TEST_F(RaptorixSpine, TheSiteSettingNamesTheCaptionAndTheAddressAndARefusedOneLeavesTheDefault)
{
    if (!Host().Get().GetMainFrame()->GetDefaultBrowserPath().empty())
        GTEST_SKIP() << "this desktop names a browser program, which the command would start";
    const auto StartWith = [](const wchar_t* szValue)
    {
        Host().Stop();
        Win::CRegistry registry(Host().DataFolder() + L"registry.db");
        Win::CRegKey key;
        ASSERT_TRUE(key.Create(registry, Win::HKEY_CURRENT_USER, L"Software\\QmStudio\\Quillmere\\Raptorix"));
        if (szValue)
            key.SetString(L"WebSite", szValue);
        else
            key.DeleteValue(L"WebSite");
    };
    struct SBack
    {
        std::function<void()> fn;
        ~SBack() { fn(); }
    } back{[&] { StartWith(nullptr); }};
    const struct
    {
        const wchar_t* szValue;
        const wchar_t* szCaption;
        const wchar_t* szOpened;
    } aCases[] = {
        {L"http://127.0.0.1:45123", L"Go to 127.0.0.1", L"open http://127.0.0.1:45123/"},
        {L"https://docs.raptorix.example.org/", L"Go to docs.raptorix.example.org", L"open https://docs.raptorix.example.org/"},
        {L"https://user:secret@raptorix.example.org", L"Go to raptorix.example", L"open https://raptorix.example/"},
        {L"https://raptorix.example.org/path", L"Go to raptorix.example", L"open https://raptorix.example/"},
        {L"http://raptorix.example.org", L"Go to raptorix.example", L"open https://raptorix.example/"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szValue));
        StartWith(c.szValue);
        QM::SDK::ICommand* pCmd = CommandByName(L"CGoToRaptorixSiteCmd");
        ASSERT_NE(pCmd, nullptr);
        EXPECT_EQ(pCmd->GetCaption(), c.szCaption);
        EXPECT_EQ(QM::Testing::ShellRequestsOf([pCmd] { pCmd->Execute(0); }), VS{c.szOpened});
    }
}

// The program over a program folder of links to the test program's, whose RaptorixData/ lacks
// raptorix_ac.xml: the start reads nothing of the library, the first attach meets the missing
// file (the preparse manager logs it), and a file put in place meanwhile is read at the next.
TEST_F(RaptorixSpine, AMissingLibraryFileIsFirstMetWhenTheToggleAttachesIt)
{
    const std::filesystem::path program = Win::ToUtf8(Host().Get().GetProgramFolder());
    QM::Testing::CTempFolder folder("qm_raptorix_program");
    const std::filesystem::path links = folder.Path();
    for (const auto& entry : std::filesystem::directory_iterator(program))
        if (entry.path().filename() != "Plugins")
            std::filesystem::create_symlink(entry.path(), links / entry.path().filename());
    std::filesystem::create_directories(links / "Plugins" / "RaptorixData");
    for (const auto& entry : std::filesystem::directory_iterator(program / "Plugins"))
        if (entry.path().filename() != "RaptorixData")
            std::filesystem::create_symlink(entry.path(), links / "Plugins" / entry.path().filename());
    for (const char* szFile : {"volt_ac.xml", "cp_volt.xml"})
        std::filesystem::create_symlink(program / "Plugins" / "RaptorixData" / szFile,
                                        links / "Plugins" / "RaptorixData" / szFile);

    Host().Stop();
    Host().SetProgramFolder(Win::FromUtf8(links.string()));
    struct SBack
    {
        ~SBack()
        {
            Host().Stop();
            Host().SetProgramFolder(L"");
        }
    } back;
    ASSERT_NE(Plugin(), nullptr);
    EXPECT_EQ(ReadLog().find("preparsed library \"Raptorix\""), std::string::npos) << "nothing read at the start";
    ASSERT_NE(Toggle(), nullptr);
    Switch();
    EXPECT_TRUE(Checked());
    EXPECT_TRUE(LibraryAttached()) << "attached with what was read";
    EXPECT_NE(ReadLog().find("preparsed library \"Raptorix\" could not be read"), std::string::npos) << ReadLog();
    Switch();
    EXPECT_FALSE(LibraryAttached());

    std::filesystem::copy_file(program / "Plugins" / "RaptorixData" / "raptorix_ac.xml",
                               links / "Plugins" / "RaptorixData" / "raptorix_ac.xml");
    Switch();
    ASSERT_TRUE(WaitForTheMembersGetter(folder.Path()));
    QM::SyntaxParser::CACItemList aItems;
    Parser().GetCodeStructure()->GetMembersGetter()->CollectClassMembers(aItems, L"Raptorix\\Mvc\\Model", 1, false);
    const VS aTexts = Texts(aItems);
    EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), L"findFirst"), aTexts.end()) << aTexts.size();
}

// ---- Volt completion ---------------------------------------------------------------------------

// A .volt file of the test's folder open in the editor, parsed to its end.
class CVoltFile
{
public:
    CVoltFile(const std::string& sPath, const std::string& sText)
    {
        WriteFile(sPath, sText);
        m_pHost = Host().Get().GetDocManager()->OpenDocument(Win::FromUtf8(sPath), nullptr, true);
        EXPECT_NE(m_pHost, nullptr);
        if (!m_pHost)
            return;
        m_pDocument = Parser().GetSynxDocManager()->GetDocument(m_pHost);
        Settle();
    }
    // Every pass of the document ended and none is due.
    void Settle()
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(m_pDocument->GetComponent(L"IParser"));
        int nParsed = 0;
        boost::signals2::scoped_connection parsed =
            m_pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { ++nParsed; });
        EXPECT_TRUE(PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 30000))
            << "the parse of the Volt file ends";
    }
    void Insert(int x, int y, const std::wstring& sText)
    {
        QM::Editor::IDocBuffer& buffer = *dynamic_cast<CQuillmereDoc*>(m_pHost)->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator at = buffer.Begin();
        at.SetPos(x, y);
        buffer.InsertText(at, sText);
        Settle();
    }
    std::shared_ptr<QM::SyntaxParser::IACHandler> Handler() const
    {
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
        return pManager ? pManager->FindHandler(L"CVoltACHandler") : nullptr;
    }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion() const
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(m_pDocument->GetComponent(L"IACManager"));
    }
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& Document() const { return m_pDocument; }

private:
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
};

class VoltCompletion : public RaptorixTest
{
protected:
    static VS Concat(VS a, const VS& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    QM::Testing::CTempFolder m_folder{"qm_raptorix_volt"};
};

TEST_F(VoltCompletion, AfterAFilterBarOnlyFiltersElsewhereKeywordsThenFunctionsAndOutsideVoltNothing)
{
    const QM::PluginKit::STemplateWords& words = Plugin()->GetVoltWords()->GetWords();
    ASSERT_FALSE(words.aKeywords.empty());
    ASSERT_FALSE(words.aFilters.empty());
    ASSERT_FALSE(words.aFunctions.empty());
    const VS aStatements = Concat(words.aKeywords, words.aFunctions);

    CVoltFile file(m_folder.Path() + "/page.volt", "<p>hello</p>\n"
                                                   "<p>{{ name }}</p>\n"
                                                   "{{ title\n"
                                                   "}}\n"
                                                   "{% for item in items %}{% endfor %}\n");
    auto pHandler = file.Handler();
    ASSERT_NE(pHandler, nullptr) << "the Volt document's completion handler";
    wchar_t chAny = L'|';
    EXPECT_FALSE(pHandler->IsTriggerChar(chAny));
    EXPECT_FALSE(pHandler->AcceptsItem(nullptr));
    EXPECT_EQ(pHandler->GetPriority(), 0);

    // Typed after the opening: the bar after the name, blanks and letters after a bar, and a
    // bar at the start of a line inside the output tag.
    file.Insert(10, 1, L"|");          // "<p>{{ name| }}</p>"
    file.Insert(0, 3, L"|ab ");        // "|ab }}"
    file.Insert(11, 1, L" | up");      // "<p>{{ name| | up }}</p>"
    const struct
    {
        int x, y;
        bool bInContext;
        const VS* pWanted;
        const char* szWhat;
    } aCases[] = {
        {11, 1, true, &words.aFilters, "right after name|"},
        {16, 1, true, &aStatements, "after a bar, a blank and two letters"},
        {3, 3, true, &aStatements, "a bar in column 0 is never looked at"},
        {7, 4, true, &aStatements, "inside a statement tag"},
        {5, 0, false, nullptr, "plain HTML"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(pHandler->IsInContext(c.x, c.y), c.bInContext);
        if (!c.pWanted)
            continue;
        QM::SyntaxParser::TACItems aItems;
        pHandler->CollectItems(aItems, c.x, c.y);
        EXPECT_EQ(Texts(aItems), *c.pWanted);
        for (const auto& pItem : aItems)
            EXPECT_EQ(pItem->GetImage(), Plugin()->GetIcon());
        // Any character, and an item chosen before, give the same list.
        for (wchar_t ch : {L'a', L'|', L' ', L'{', L'\x01'})
        {
            QM::SyntaxParser::TACItems aOnChar;
            pHandler->CollectItemsOnChar(aOnChar, c.x, c.y, ch);
            EXPECT_EQ(Texts(aOnChar), *c.pWanted) << static_cast<int>(ch);
        }
        QM::SyntaxParser::TACItems aAfter;
        pHandler->CollectItemsAfterItem(aAfter, c.x, c.y, aItems.empty() ? nullptr : aItems.front());
        EXPECT_EQ(Texts(aAfter), *c.pWanted);
    }
    // The document's completion manager asks the handler only inside Volt code.
    const auto Has = [](const QM::SyntaxParser::TACItems& aItems, const std::wstring& sText)
    {
        return std::any_of(aItems.begin(), aItems.end(), [&](const auto& p) { return p->GetText() == sText; });
    };
    EXPECT_TRUE(Has(file.Completion()->GetItems(QM::Base::CTextPoint(11, 1)), words.aFilters.front()));
    EXPECT_FALSE(Has(file.Completion()->GetItems(QM::Base::CTextPoint(5, 0)), words.aFilters.front()));
}

// The scan back from the caret stops at the first of the editor's word delimiters (or the
// placeholder character 1): only a bar there is a filter context, and the first character of the
// line is never looked at.
TEST(VoltCompletionContext, EveryDelimiterEndsTheScanAndOnlyTheBarMakesAFilterContext)
{
    const std::wstring sDelimiters = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<>,.? \t\n\r\x01";
    ASSERT_EQ(sDelimiters.size(), 36u);
    for (wchar_t ch : sDelimiters)
    {
        SCOPED_TRACE(static_cast<int>(ch));
        EXPECT_EQ(QM::PluginKit::CTemplateWordsProvider::IsFilterContext(std::wstring(L"{{ x|ab") + ch + L"cd"), ch == L'|');
        EXPECT_EQ(QM::PluginKit::CTemplateWordsProvider::IsFilterContext(std::wstring(L"{{ x") + ch), ch == L'|');
    }
    const struct
    {
        const wchar_t* szLine;
        bool bFilter;
    } aCases[] = {
        {L"", false},       {L"|", false},          {L"|ab", false},       {L"a|", true},
        {L"ab", false},     {L"{{ name|", true},    {L"{{ name|up", true}, {L"{{ name | up", false},
        {L"x|_é9", true},   {L"{{ a|b(c)|", true},  {L"{{ a|b(", false},   {L"{{ name|\x01", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(QM::PluginKit::CTemplateWordsProvider::IsFilterContext(c.szLine), c.bFilter) << Win::ToUtf8(c.szLine);
}

TEST_F(VoltCompletion, WordsComeInTableOrderWithRepeatsAndAnEmptyOrBrokenTableGivesNoneAndIsLoggedOnce)
{
    CVoltFile file(m_folder.Path() + "/words.volt", "{{ x|y }}\n{{ a }}\n");
    ASSERT_NE(file.Handler(), nullptr);
    const auto Collect = [&](const std::string& sTable, int x, int y)
    {
        QM::PluginKit::CTemplateWordsProvider words(Win::FromUtf8(m_folder.Path() + "/" + sTable));
        CVoltItemsProvider provider(&Host().Get(), *file.Document(), words, nullptr);
        QM::SyntaxParser::TACItems aItems;
        provider.CollectItems(aItems, x, y);
        provider.CollectItems(aItems, x, y);
        EXPECT_EQ(words.GetReadCount(), 1) << sTable;
        return Texts(aItems);
    };
    WriteFile(m_folder.Path() + "/twice.xml",
              "<root><keyword name=\"if\"/><function name=\"range\"/><filter name=\"upper\"/><keyword name=\"range\"/>"
              "<other name=\"skipped\"/><keyword/><function name=\"url\"/><filter name=\"e\" x=\"1\"/>"
              "<group><keyword name=\"nested\"/></group></root>");
    WriteFile(m_folder.Path() + "/empty.xml", "<root/>");
    WriteFile(m_folder.Path() + "/broken.xml", "<root><keyword name=\"if\"></root>");
    // Twice each, as the two collections appended them.
    EXPECT_EQ(Collect("twice.xml", 5, 0), (VS{L"upper", L"e", L"upper", L"e"}));
    EXPECT_EQ(Collect("twice.xml", 4, 1),
              (VS{L"if", L"range", L"range", L"url", L"if", L"range", L"range", L"url"}));
    EXPECT_EQ(Collect("empty.xml", 4, 1), VS{});
    EXPECT_EQ(Collect("broken.xml", 4, 1), VS{});
    EXPECT_EQ(Collect("missing.xml", 4, 1), VS{});
    const std::string sLog = ReadLog();
    for (const char* szFile : {"broken.xml", "missing.xml"})
        EXPECT_NE(sLog.find(std::string("/") + szFile + " could not be read"), std::string::npos) << szFile << sLog;
    EXPECT_EQ(sLog.find("empty.xml could not"), std::string::npos);
}

TEST_F(VoltCompletion, OnlyAHostedDocumentOfTheModeVoltGetsAHandlerInOrOutOfAProject)
{
    ASSERT_FALSE(Project().IsOpened());
    CVoltFile volt(m_folder.Path() + "/alone.volt", "{{ a }}\n");
    EXPECT_NE(volt.Handler(), nullptr) << "outside any project";

    CVoltFile html(m_folder.Path() + "/page.html", "<p>{{ a }}</p>\n");
    EXPECT_EQ(html.Handler(), nullptr);
    const std::wstring sMode = html.Document()->GetFactoryName();
    const auto HandlersAfterAnnouncing = [&](const std::wstring& sName)
    {
        html.Document()->SetFactoryName(sName);
        Plugin()->GetDocManager().OnDocumentCreated(html.Document());
        html.Document()->SetFactoryName(sMode);
        const auto aHandlers = html.Completion()->GetHandlers();
        return std::count_if(aHandlers.begin(), aHandlers.end(),
                             [](const auto& p) { return p->GetName() == L"CVoltACHandler"; });
    };
    EXPECT_EQ(HandlersAfterAnnouncing(L"volt"), 0);
    EXPECT_EQ(HandlersAfterAnnouncing(L"HTML"), 0);
    EXPECT_EQ(HandlersAfterAnnouncing(sMode), 0);
    EXPECT_EQ(HandlersAfterAnnouncing(L"Volt "), 0);
    EXPECT_EQ(HandlersAfterAnnouncing(L"Volt"), 1);
}

// ---- The framework's library -------------------------------------------------------------------

class RaptorixLib : public RaptorixTest
{
protected:
    // The members the code model holds below "__PREPARSED__" > sLibrary, with their owners.
    struct SMember
    {
        std::wstring sOwner;
        std::wstring sName;
        QM::SyntaxParser::SPhpMemberInfo info;
    };
    static std::vector<SMember> Members(const std::wstring& sLibrary)
    {
        std::vector<SMember> aMembers;
        auto* pTree = Parser().GetCodeStructure()->GetPhpTree();
        std::lock_guard lock(pTree->m_cs);
        using Tree = std::remove_pointer_t<decltype(pTree)>;
        for (auto* n = pTree->GetRoot(); n; n = Tree::next(n))
        {
            // The library's own node sits two below the root: "__PREPARSED__" > the library.
            bool bInLibrary = false;
            for (auto* p = n->parent; p; p = p->parent)
                if (p->data.m_sName == sLibrary && p->parent && p->parent->data.m_sName == L"__PREPARSED__")
                    bInLibrary = true;
            if (bInLibrary)
                aMembers.push_back({n->parent->data.m_sName, n->data.m_sName, n->data.m_Info.Unpacked()});
        }
        return aMembers;
    }
    static const SMember* Find(const std::vector<SMember>& aMembers, const std::wstring& sName)
    {
        const auto it = std::find_if(aMembers.begin(), aMembers.end(), [&](const SMember& m) { return m.sName == sName; });
        return it == aMembers.end() ? nullptr : &*it;
    }
    QM::Testing::CTempFolder m_folder{"qm_raptorix_lib"};
};

TEST_F(RaptorixLib, AFixtureLibraryGivesParentsInOrderParamsOfTheFunctionTopLevelFunctionsAndPlainVars)
{
    const std::string sFile = m_folder.Path() + "/raptorix_ac.xml";
    WriteFile(sFile, R"(<?xml version="1.0" encoding="utf-8"?>
<library name="Fixture">
  <class name="QmRxFirst"><function name="firstCall"/></class>
  <class name="QmRxSecond"><function name="secondCall"/></class>
  <class name="QmRxChild">
    <info descr="The child."/>
    <parent name="QmRxFirst"/>
    <parent name="QmRxSecond"/>
    <const name="LIMIT"/>
    <var name="$plain" type="int"/>
    <var name="$shared" type="string" visibility="1" static="1"/>
    <function name="run">
      <var name="$inner"/>
      <param name="$first"/>
      <info descr="Runs." return="bool" visibility="1" static="0"/>
      <param name="$second = null"/>
    </function>
  </class>
  <function name="qm_rx_top"><param name="$a"/></function>
</library>
)");
    QM::SyntaxParser::IPreparseManager* pManager = Parser().GetPreparseManager();
    pManager->AddLibrary(L"QmRxFixture", Win::FromUtf8(sFile));
    pManager->AttachLibrary(L"QmRxFixture");
    struct SDetach
    {
        ~SDetach() { Parser().GetPreparseManager()->DetachLibrary(L"QmRxFixture"); }
    } detach;

    ASSERT_TRUE(WaitForTheMembersGetter(m_folder.Path()));
    QM::SyntaxParser::CACItemList aItems;
    Parser().GetCodeStructure()->GetMembersGetter()->CollectClassMembers(aItems, L"QmRxChild", 4, false);
    VS aTexts = Texts(aItems);
    const auto At = [&](const wchar_t* sz) { return std::find(aTexts.begin(), aTexts.end(), sz) - aTexts.begin(); };
    for (const wchar_t* sz : {L"run", L"$plain", L"firstCall", L"secondCall"})
        EXPECT_LT(At(sz), static_cast<std::ptrdiff_t>(aTexts.size())) << Win::ToUtf8(sz);
    EXPECT_LT(At(L"firstCall"), At(L"secondCall")) << "the parents in document order";

    const std::vector<SMember> aMembers = Members(L"QmRxFixture");
    const SMember* pChild = Find(aMembers, L"QmRxChild");
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(pChild->info.m_aBases, (VS{L"QmRxFirst", L"QmRxSecond"}));
    EXPECT_EQ(pChild->info.m_sValue, L"The child.");
    const SMember* pRun = Find(aMembers, L"run");
    ASSERT_NE(pRun, nullptr);
    EXPECT_EQ(pRun->sOwner, L"QmRxChild");
    EXPECT_EQ(pRun->info.m_aParams, (VS{L"$first", L"$second = null"})) << "a param after a var is the function's";
    EXPECT_EQ(pRun->info.m_sReturnType, L"bool");
    const SMember* pInner = Find(aMembers, L"$inner");
    ASSERT_NE(pInner, nullptr);
    EXPECT_EQ(pInner->sOwner, L"run");
    const SMember* pTop = Find(aMembers, L"qm_rx_top");
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->sOwner, L"QmRxFixture") << "a function outside any class is at the top level";
    const SMember* pPlain = Find(aMembers, L"$plain");
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->info.m_nVisibility, 0);
    EXPECT_EQ(pPlain->info.m_nStatic, 0);
    EXPECT_EQ(pPlain->info.m_sType, L"int");
    const SMember* pShared = Find(aMembers, L"$shared");
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->info.m_nVisibility, 1);
    EXPECT_EQ(pShared->info.m_nStatic, 1);
    EXPECT_NE(Find(aMembers, L"LIMIT"), nullptr);
}

TEST_F(RaptorixLib, TheShippedTableHoldsTheFrameworksKnownRows)
{
    ASSERT_NE(Toggle(), nullptr);
    Switch();
    ASSERT_TRUE(LibraryAttached());
    const std::vector<SMember> aMembers = Members(L"Raptorix");
    const struct
    {
        const wchar_t* szOwner;
        const wchar_t* szName;
    } aKnown[] = {{L"Raptorix", L"Raptorix\\Mvc\\Application"}, {L"Raptorix\\Mvc\\Application", L"handle"},
                  {L"Raptorix", L"Raptorix\\Di\\FactoryDefault"},  {L"Raptorix\\Mvc\\Model", L"findFirst"},
                  {L"Raptorix\\Mvc\\View", L"setVar"},            {L"Raptorix\\Http\\Request", L"getPost"},
                  {L"Raptorix\\Di\\Injectable", L"$view"},         {L"Raptorix", L"Raptorix\\DiInterface"}};
    for (const auto& known : aKnown)
    {
        const auto it = std::find_if(aMembers.begin(), aMembers.end(),
                                     [&](const SMember& m) { return m.sOwner == known.szOwner && m.sName == known.szName; });
        EXPECT_NE(it, aMembers.end()) << Win::ToUtf8(known.szOwner) << " > " << Win::ToUtf8(known.szName);
    }
    const SMember* pFindFirst = Find(aMembers, L"findFirst");
    ASSERT_NE(pFindFirst, nullptr);
    EXPECT_EQ(pFindFirst->info.m_nStatic, 1);
    EXPECT_EQ(pFindFirst->info.m_aParams, VS{L"$parameters = null"});
    const SMember* pController = Find(aMembers, L"Raptorix\\Mvc\\Controller");
    ASSERT_NE(pController, nullptr);
    EXPECT_EQ(pController->info.m_aBases, (VS{L"Raptorix\\Di\\Injectable", L"Raptorix\\Mvc\\ControllerInterface"}));
}

// ---- Raptorix projects --------------------------------------------------------------------------

class RaptorixProject : public RaptorixTest
{
protected:
    // A project folder with a project file and, unless sIndex is null, its index.php.
    std::wstring MakeProject(const std::string& sName, const char* szIndex)
    {
        const std::string sFolder = m_folder.Path() + "/" + sName;
        if (szIndex)
            WriteFile(sFolder + "/index.php", szIndex);
        WriteFile(sFolder + "/public/index.php", "<?php new \\Raptorix\\Mvc\\Application($di);\n");
        WriteFile(sFolder + "/" + sName + ".qmpprj",
                  "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"" + sName +
                      "\"><settings></settings></project>");
        return Win::FromUtf8(sFolder + "/" + sName + ".qmpprj");
    }
    static void Open(const std::wstring& sProjectFile)
    {
        Project().OpenProject(sProjectFile);
        ASSERT_TRUE(Project().IsOpened());
        QM::Testing::Pump();
    }
    static void Close()
    {
        Project().CloseProject(false);
        QM::Testing::Pump();
    }
    QM::Testing::CTempFolder m_folder{"qm_raptorix_projects"};
};

TEST_F(RaptorixProject, TheRootIndexDecidesAndTheProjectHoldsTheLibraryUntilItCloses)
{
    const struct
    {
        const char* szName;
        const char* szIndex;
        bool bRaptorix;
    } aCases[] = {
        {"app", "<?php\n$application = new \\Raptorix\\Mvc\\Application($di);\necho $application->handle($uri);\n", true},
        {"uses", "<?php\nuse Raptorix\\Mvc\\Micro;\n$app = new Micro();\n", true},
        {"lower", "<?php\n// raptorix\\mvc\\application, the framework in lower case\nnew \\raptorix\\Mvc\\Application();\n",
         false},
        {"none", nullptr, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        Open(MakeProject(c.szName, c.szIndex));
        EXPECT_EQ(LibraryAttached(), c.bRaptorix);
        EXPECT_EQ(Plugin()->GetDocManager().IsHeldByProject(), c.bRaptorix);
        Close();
        EXPECT_FALSE(LibraryAttached());
    }
}

TEST_F(RaptorixProject, TheIndexIsComparedAsBytesUpToItsFirstZeroAndItsFirstMebibyte)
{
    const std::size_t nLimit = CRaptorixDocManager::kIndexReadLimit;
    // The shorter of the two marks, "Raptorix\\", ends where the longer one does.
    const std::string sMark = "new \\Raptorix\\";
    std::string sUtf16;
    for (char ch : "<?php " + sMark)
        sUtf16 += std::string{ch, '\0'};
    const struct
    {
        const char* szWhat;
        std::string sIndex;
        bool bRaptorix;
    } aCases[] = {
        {"the mark just inside the first mebibyte", std::string(nLimit - sMark.size(), ' ') + sMark, true},
        {"the mark one byte past it", std::string(nLimit - sMark.size() + 1, ' ') + sMark, false},
        {"after a zero byte", std::string("<?php\0", 6) + sMark, false},
        {"stored as UTF-16", sUtf16, false},
        {"empty", "", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        const std::string sFolder = m_folder.Path() + "/bytes";
        WriteFile(sFolder + "/index.php", c.sIndex);
        EXPECT_EQ(CRaptorixDocManager::IsRaptorixProject(Win::FromUtf8(sFolder)), c.bRaptorix);
    }
    // A folder named index.php is no file to read.
    std::filesystem::create_directories(m_folder.Path() + "/folder/index.php");
    EXPECT_FALSE(CRaptorixDocManager::IsRaptorixProject(Win::FromUtf8(m_folder.Path() + "/folder")));
}

TEST_F(RaptorixProject, TheToggleAndARaptorixProjectEachKeepTheLibraryWhileTheOtherLetsGo)
{
    const std::wstring sRaptorix = MakeProject("app", "<?php new \\Raptorix\\Mvc\\Application($di);\n");
    const std::wstring sOther = MakeProject("plain", "<?php echo 'hello';\n");
    ASSERT_NE(Toggle(), nullptr);
    const auto Agree = [&]
    {
        // The check mark never shows a library that is gone.
        if (Checked())
        {
            EXPECT_TRUE(LibraryAttached());
        }
    };

    // Toggle on, a Raptorix project opened and closed: still attached, still checked.
    Switch();
    Open(sRaptorix);
    Close();
    EXPECT_TRUE(LibraryAttached());
    EXPECT_TRUE(Checked());
    Agree();
    // Toggle on, an unrelated project opened and closed: the same.
    Open(sOther);
    Close();
    EXPECT_TRUE(LibraryAttached());
    Agree();
    Switch();
    EXPECT_FALSE(LibraryAttached());

    // A Raptorix project open, the toggle on then off: attached until the project closes.
    Open(sRaptorix);
    Switch();
    Switch();
    EXPECT_FALSE(Checked());
    EXPECT_TRUE(LibraryAttached());
    Close();
    EXPECT_FALSE(LibraryAttached());

    // The toggle loaded it earlier and let go: closing another project leaves nothing; had it
    // not let go, the close would leave it attached.
    Switch();
    Switch();
    Open(sOther);
    EXPECT_FALSE(LibraryAttached());
    Close();
    EXPECT_FALSE(LibraryAttached());
    Switch();
    Open(sOther);
    Close();
    EXPECT_TRUE(LibraryAttached());
    Agree();
}

// A seeded random run of toggles, opens (Raptorix or not) and closes against the simple rule:
// the library is attached exactly while the toggle is on or a Raptorix project is open.
TEST_F(RaptorixProject, ARandomRunOfTogglesOpensAndClosesFollowsTheHolders)
{
    const std::wstring aProjects[] = {MakeProject("app", "<?php new \\Raptorix\\Mvc\\Application();\n"),
                                      MakeProject("plain", "<?php echo 1;\n"), MakeProject("empty", nullptr)};
    const bool aRaptorix[] = {true, false, false};
    ASSERT_NE(Toggle(), nullptr);
    unsigned nState = 213;
    const auto Next = [&nState](unsigned n)
    {
        nState = nState * 1103515245u + 12345u;
        return (nState >> 16) % n;
    };
    bool bToggle = false;
    int nOpen = -1;
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const unsigned nAction = Next(3);
        if (nAction == 0)
        {
            Switch();
            bToggle = !bToggle;
        }
        else if (nAction == 1)
        {
            nOpen = static_cast<int>(Next(3));
            Open(aProjects[nOpen]);
        }
        else if (Project().IsOpened())
        {
            Close();
            nOpen = -1;
        }
        const bool bWanted = bToggle || (nOpen >= 0 && aRaptorix[nOpen]);
        ASSERT_EQ(LibraryAttached(), bWanted) << "step " << nStep << " action " << nAction;
        ASSERT_EQ(Checked(), bToggle) << "step " << nStep;
    }
}

} // namespace
