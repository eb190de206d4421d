// The Raptorix help provider in the running program: Raptorix.so and HelpLens.so as the program
// loads them, the provider as the program's help manager holds it after its loader read the
// shipped index on its worker thread, fixture indexes read by the same class, and PHP files
// opened in the editor with the caret on a name.

#include "HelpLens/Components/HelpLensManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Raptorix/Components/Help/RaptorixDynHelpHandler.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_raptorix_help_host");

} // namespace

#include "tests/integration/helplens/HelpLensHostKit.h"

namespace
{

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// The provider Raptorix.so gave the program's help manager, once the loader has read it.
CRaptorixDynHelpHandler* Shipped()
{
    static CRaptorixDynHelpHandler* s_pProvider = []() -> CRaptorixDynHelpHandler*
    {
        CRaptorixDynHelpHandler* pFound = nullptr;
        for (const auto& pProvider : HelpManager().GetProviders())
            if (auto* p = dynamic_cast<CRaptorixDynHelpHandler*>(pProvider.get()))
                pFound = p;
        if (!pFound)
            return nullptr;
        HelpManager().WantIndexes();
        EXPECT_TRUE(PumpUntil([&] { return HelpManager().IsSearchable(pFound) && !HelpManager().IsLoading(); }, 20000))
            << "the loader reads the shipped index";
        return pFound;
    }();
    return s_pProvider;
}

// The provider over an index of the test's own.
class CFixture : public CRaptorixDynHelpHandler
{
public:
    explicit CFixture(std::wstring sFile) : CRaptorixDynHelpHandler(&Host().Get()), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    std::wstring m_sFile;
};

const std::wstring kApi = L"https://docs.raptorix.example/en/latest/api/";

class RaptorixHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Raptorix"), nullptr);
        ASSERT_NE(Shipped(), nullptr) << "the plug-in gives the help manager its provider at the start";
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
    std::wstring Index(const std::string& sText)
    {
        const std::string sPath = m_folder.Path() + "/index" + std::to_string(++m_nIndexes) + ".xml";
        WriteFile(sPath, sText);
        return Win::FromUtf8(sPath);
    }
    QM::Testing::CTempFolder m_folder{"qm_raptorix_help"};
    int m_nIndexes = 0;
};

const char* const kManagerIndex = "<help>\n"
                                  "<topic name=\"orphan\" dispname=\"method\" location=\"orphan.html\"/>\n"
                                  "<class name=\"Manager\" location=\"mvc.html#manager\"/>\n"
                                  "<topic name=\"get\" dispname=\"method\" location=\"mvc.html#manager-get\"/>\n"
                                  "<topic name=\"get\" dispname=\"(static)\" location=\"mvc.html#manager-get-static\"/>\n"
                                  "<group><interface name=\"ShapeInterface\" location=\"shape.html\"/></group>\n"
                                  "<topic name=\"draw\" dispname=\"method\"/>\n"
                                  "<topic name=\"away\" dispname=\"method\" location=\"https://other/x\"/>\n"
                                  "<topic name=\"up\" dispname=\"method\" location=\"../x\"/>\n"
                                  "<Class name=\"Loud\" location=\"loud.html\"/>\n"
                                  "</help>\n";

TEST_F(RaptorixHelp, TheShippedIndexGivesTheFrameworksClassesInterfacesAndMethods)
{
    CRaptorixDynHelpHandler& provider = *Shipped();
    EXPECT_EQ(provider.GetTitle(), L" : Raptorix");
    EXPECT_EQ(Find(provider, L"controller"), VS{L"Controller class : Raptorix -> " + kApi + L"raptorix_mvc.html#controller"});
    EXPECT_EQ(Find(provider, L"diinterface"), VS{L"DiInterface interface : Raptorix -> " + kApi + L"raptorix.html#diinterface"});
    EXPECT_EQ(Find(provider, L"get", L"Di"), VS{L"Di::get method : Raptorix -> " + kApi + L"raptorix.html#di-get"});
    EXPECT_EQ(Find(provider, L"get", L"di").size(), 1u) << "the class named in any case";
    EXPECT_GE(Find(provider, L"get").size(), 2u) << "the interface's and the class's";
    EXPECT_EQ(provider.GetTopicUrl(L"Get", L"Di::get method : Raptorix"), kApi + L"raptorix.html#di-get");
}

// The vocabulary, the class filter and the addresses over a fixture index.
TEST_F(RaptorixHelp, TheIndexVocabularyTheFilterAndTheAddresses)
{
    CFixture provider(Index(kManagerIndex));
    provider.Init(&Host().Get());
    provider.Init(&Host().Get());
    const std::wstring kGet = L"Manager::get method : Raptorix -> " + kApi + L"mvc.html#manager-get";
    const std::wstring kGetStatic = L"Manager::get (static) : Raptorix -> " + kApi + L"mvc.html#manager-get-static";
    struct SCase
    {
        const wchar_t* szWord;
        const wchar_t* szContext;
        VS aExpected;
    };
    const SCase aCases[] = {
        {L"get", L"Manager", {kGet, kGetStatic}},
        {L"get", L"mANAGER", {kGet, kGetStatic}},
        {L"get", L"Other", {}},
        {L"get", L"", {kGet, kGetStatic}},
        {L"manager", L"", {L"Manager class : Raptorix -> " + kApi + L"mvc.html#manager"}},
        {L"manager", L"Manager", {}},
        {L"Manager", L"", {}},
        {L"orphan", L"", {L"::orphan method : Raptorix -> " + kApi + L"orphan.html"}},
        {L"shapeinterface", L"", {L"ShapeInterface interface : Raptorix -> " + kApi + L"shape.html"}},
        // An interface heads the topics after it, as a class does; no location: the base alone.
        {L"draw", L"ShapeInterface", {L"ShapeInterface::draw method : Raptorix -> " + kApi}},
        // Off the documentation's path: no page is offered.
        {L"away", L"", {}},
        {L"up", L"", {}},
        // Element names are matched as written.
        {L"loud", L"", {}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Find(provider, c.szWord, c.szContext), c.aExpected)
            << Win::ToUtf8(c.szWord) << " in " << Win::ToUtf8(c.szContext);
    EXPECT_EQ(provider.GetTopicUrl(L"get", L"Manager::get (static) : Raptorix"), kApi + L"mvc.html#manager-get-static");
    EXPECT_EQ(provider.GetTopicUrl(L"get", L"Other::get method : Raptorix"), L"");
    EXPECT_EQ(provider.GetTopicUrl(L"away", L"ShapeInterface::away method : Raptorix"), L"");
    EXPECT_EQ(provider.GetTopicUrl(L"up", L"ShapeInterface::up method : Raptorix"), L"");
}

TEST_F(RaptorixHelp, ABrokenIndexIsToldOnceOnTheWindowThreadAndKeepsWhatCameBefore)
{
    const std::wstring sIndex = Index("<help>\n<class name=\"Manager\" location=\"mvc.html#manager\"/>\n"
                                      "<topic name=\"get\" dispname=\"method\" location=\"mvc.html#manager-get\"/>\n<topic name=\"x\" \n");
    Win::CScriptedResponder responder;
    std::thread::id messageThread;
    responder.PushHandler(
        [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
        {
            messageThread = std::this_thread::get_id();
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QM::DynHelp::CHelpLensManager manager(&Host().Get());
    auto pBroken = std::make_shared<CFixture>(sIndex);
    manager.AddHandler(pBroken);
    manager.Start(&Host().Get(), nullptr, nullptr);
    manager.WantIndexes();
    ASSERT_TRUE(PumpUntil([&] { return manager.IsSearchable(pBroken.get()) && !manager.IsLoading(); }, 20000));
    Pump(50);
    // A second reading (another start) neither reads again nor tells again.
    pBroken->Init(&Host().Get());
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(messageThread, std::this_thread::get_id());
    EXPECT_NE(responder.GetRequests()[0].sText.find(Win::Path::FileName(sIndex)), std::wstring::npos)
        << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_EQ(Find(*pBroken, L"get"), VS{L"Manager::get method : Raptorix -> " + kApi + L"mvc.html#manager-get"});
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

// A lookup while the loader's thread is still filling the index finds nothing, not a half-read
// index; once the reading is over, everything.
TEST_F(RaptorixHelp, TheIndexIsPublishedOnlyOnceItIsRead)
{
    class CPausing final : public CFixture
    {
    public:
        using CFixture::CFixture;
        QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
        {
            QM::XML::IXmlElementHandler* p = CFixture::OnElementStart(element);
            if (element.m_sName == L"topic" && !m_bPaused)
            {
                m_bPaused = true;
                std::unique_lock lock(m_mutex);
                m_bReading = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_bGoOn; });
            }
            return p;
        }
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_bReading = false;
        bool m_bGoOn = false;
        bool m_bPaused = false;
    };
    CPausing provider(Index(kManagerIndex));
    std::thread loader([&] { provider.Init(&Host().Get()); });
    {
        std::unique_lock lock(provider.m_mutex);
        ASSERT_TRUE(provider.m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return provider.m_bReading; }))
            << "the reading reaches its first topic";
    }
    EXPECT_EQ(Find(provider, L"orphan"), VS{});
    EXPECT_EQ(provider.GetTopicUrl(L"orphan", L"::orphan method : Raptorix"), L"");
    EXPECT_TRUE(provider.GetIndex()->empty());
    {
        std::lock_guard lock(provider.m_mutex);
        provider.m_bGoOn = true;
    }
    provider.m_changed.notify_all();
    loader.join();
    EXPECT_EQ(Find(provider, L"orphan"), VS{L"::orphan method : Raptorix -> " + kApi + L"orphan.html"});
    EXPECT_EQ(provider.GetIndex()->size(), 8u);
}

// The language test in a real PHP document, and the pane showing the topics of the name at the
// caret, a click handing the page to the desktop's opener.
TEST_F(RaptorixHelp, ThePaneListsTheTopicsOfTheNameAtTheCaretInPhpCode)
{
    const std::string sPath = m_folder.Path() + "/app/controllers/IndexController.php";
    WriteFile(sPath, "<h1>Controller</h1>\n<?php\nclass IndexController extends Controller\n{\n}\n");
    EXPECT_FALSE(Shipped()->IsCurrentLanguage()) << "no view open: false, no error";
    HostTest::CParsedView file(Host(), Win::FromUtf8(sPath));
    ASSERT_NE(file.Doc(), nullptr);
    file.Caret(CTextPoint(6, 0));
    EXPECT_FALSE(Shipped()->IsCurrentLanguage()) << "the HTML before the PHP block";
    file.Caret(CTextPoint(36, 2));
    EXPECT_TRUE(Shipped()->IsCurrentLanguage());
    const SPaneClick click = ShowAndClick(L"Controller class : Raptorix");
    EXPECT_NE(std::find(click.aShown.begin(), click.aShown.end(), L"Controller class : Raptorix"), click.aShown.end());
    EXPECT_EQ(click.aOpened, VS{kApi + L"raptorix_mvc.html#controller"});
}

} // namespace
