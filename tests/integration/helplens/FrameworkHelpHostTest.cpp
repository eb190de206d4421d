// The Strata and Brisk help providers in the running program: Strata.so, Brisk.so and HelpLens.so
// as the program loads them, the providers as the program's help manager holds them after its
// loader read the shipped indexes on its worker thread, fixture indexes read by the same classes,
// and PHP files opened in the editor with the caret on a name.

#include "HelpLens/Components/HelpLensComponent.h"
#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/HelpLensManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Brisk/Components/BriskDynHelp.h"
#include "Plugins/Strata/Components/StrataDynHelp.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;
using QM::Base::CTextPoint;
using QM::DynHelp::SHelpPage;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM_RUNNING_HOST("qm_framework_help_host");

} // namespace

#include "tests/integration/helplens/HelpLensHostKit.h"

namespace
{

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    std::ofstream(sPath, std::ios::binary) << sText;
}

// A PHP file open in a view, parsed.
class COpenFile : public HostTest::CParsedView
{
public:
    explicit COpenFile(const std::wstring& sPath) : CParsedView(Host(), sPath) {}
    ~COpenFile()
    {
        if (m_pHost)
            m_pHost->Close();
        Pump(5);
    }
};

// The providers the plug-ins gave the program's help manager, in the order they joined, once a
// view has had them read.
const std::vector<QM::DynHelp::IHelpLensHandler*>& Providers()
{
    static const std::vector<QM::DynHelp::IHelpLensHandler*> s_aProviders = []
    {
        std::vector<QM::DynHelp::IHelpLensHandler*> aFound;
        for (const auto& pProvider : HelpManager().GetProviders())
            if (dynamic_cast<CStrata2DynHelpHandler*>(pProvider.get()) || dynamic_cast<CStrata3DynHelpHandler*>(pProvider.get()) ||
                dynamic_cast<CBriskDynHelpHandler1*>(pProvider.get()) || dynamic_cast<CBriskDynHelpHandler2*>(pProvider.get()))
                aFound.push_back(pProvider.get());
        QM::Testing::CTempFolder folder("qm_framework_help_first");
        WriteFile(folder.Path() + "/first.php", "<?php\n");
        {
            COpenFile first(Win::FromUtf8(folder.Path() + "/first.php"));
            // Every index, as the index bar asks when it is first shown.
            HelpManager().WantIndexes();
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    return !HelpManager().IsLoading() &&
                           std::all_of(aFound.begin(), aFound.end(), [](auto* p) { return HelpManager().IsSearchable(p); });
                },
                20000))
                << "the loader reads the indexes";
        }
        return aFound;
    }();
    return s_aProviders;
}

template <class T> T* ProviderOf()
{
    for (QM::DynHelp::IHelpLensHandler* p : Providers())
        if (auto* pFound = dynamic_cast<T*>(p))
            return pFound;
    return nullptr;
}

// The handlers of each major over an index of the test's own.
template <class THandler> class CFixture final : public THandler
{
public:
    explicit CFixture(std::wstring sFile) : THandler(&Host().Get()), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    std::wstring m_sFile;
};

const char* const kWidgetIndex = "<help>\n"
                                 "<topic name=\"orphan\" dispname=\"orphan()\" location=\"/doc/orphan\"/>\n"
                                 "<class name=\"Widget\" location=\"/doc/widget\"/>\n"
                                 "<topic name=\"render\" dispname=\"render()\" location=\"/doc/widget#render\"/>\n"
                                 "<topic name=\"bare\" dispname=\"\" location=\"/doc/widget#bare\"/>\n"
                                 "<CLASS name=\"Shout\" location=\"/doc/shout\"/>\n"
                                 "<Topic name=\"loud\" dispname=\"loud()\" location=\"/doc/loud\"/>\n"
                                 "<interface name=\"Shape\" location=\"/doc/shape\"/>\n"
                                 "<group><class name=\"WidgetBase\" location=\"/doc/widgetbase\"/></group>\n"
                                 "<topic name=\"render\" dispname=\"render()\" location=\"/doc/widgetbase#render\"/>\n"
                                 "<topic name=\"away\" dispname=\"away()\" location=\"https://elsewhere/x\"/>\n"
                                 "<topic name=\"away\" dispname=\"near()\" location=\"//x\"/>\n"
                                 "</help>\n";

class FrameworkHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Host().Get().GetPlugin(L"Strata Plugin"), nullptr);
        ASSERT_NE(Host().Get().GetPlugin(L"Brisk Plugin"), nullptr);
        ASSERT_EQ(Providers().size(), 4u) << "both plug-ins give the help manager their two providers at the start";
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
    QM::Testing::CTempFolder m_folder{"qm_framework_help"};
    std::wstring Index(const char* szText)
    {
        const std::string sPath = m_folder.Path() + "/index" + std::to_string(++m_nIndexes) + ".xml";
        WriteFile(sPath, szText);
        return Win::FromUtf8(sPath);
    }
    int m_nIndexes = 0;
};

using StrataHelp = FrameworkHelp;
using BriskHelp = FrameworkHelp;

const std::wstring kStrataApi = L"https://api.strata.example";
const std::wstring kBriskSite = L"https://brisk.example";

TEST_F(StrataHelp, TheShippedIndexesGiveTheirClassesAndMembersUnderTheirTitlesStrata3First)
{
    // The order the providers joined in: Strata 3's before Strata 2's.
    const auto it3 = std::find(Providers().begin(), Providers().end(), ProviderOf<CStrata3DynHelpHandler>());
    const auto it2 = std::find(Providers().begin(), Providers().end(), ProviderOf<CStrata2DynHelpHandler>());
    ASSERT_NE(it3, Providers().end());
    ASSERT_NE(it2, Providers().end());
    EXPECT_LT(it3, it2);
    CStrata3DynHelpHandler& strata3 = *ProviderOf<CStrata3DynHelpHandler>();
    CStrata2DynHelpHandler& strata2 = *ProviderOf<CStrata2DynHelpHandler>();
    EXPECT_EQ(strata3.GetTitle(), L" : Strata3");
    EXPECT_EQ(strata2.GetTitle(), L" : Strata2");
    EXPECT_EQ(Find(strata3, L"getcontent"),
              VS{L"stWebRequest::getContent getContent() : Strata3 -> " + kStrataApi + L"/api/3/stWebRequest.html#method_getContent"});
    EXPECT_EQ(Find(strata2, L"getcontent"), VS{}) << "the second major's request has no such method";
    EXPECT_EQ(Find(strata2, L"stcontext"), VS{L"stContext class : Strata2 -> " + kStrataApi + L"/api/2/stContext.html"});
    EXPECT_EQ(Find(strata2, L"getname", L"STCOMMANDOPTION"),
              VS{L"stCommandOption::getName getName() : Strata2 -> " + kStrataApi + L"/api/2/stCommandOption.html#method_getName"});
    EXPECT_EQ(Find(strata2, L"getname").size(), 3u) << "the argument's, the option's and the task's";
}

TEST_F(StrataHelp, TheIndexVocabularyTheClassFilterAndTheAddresses)
{
    CFixture<CStrata3DynHelpHandler> strata3(Index(kWidgetIndex));
    strata3.Init(&Host().Get());
    strata3.Init(&Host().Get());
    const std::wstring kWidgetRender = L"Widget::render render() : Strata3 -> " + kStrataApi + L"/doc/widget#render";
    const std::wstring kBaseRender = L"WidgetBase::render render() : Strata3 -> " + kStrataApi + L"/doc/widgetbase#render";
    EXPECT_EQ(Find(strata3, L"widget"), VS{L"Widget class : Strata3 -> " + kStrataApi + L"/doc/widget"});
    EXPECT_EQ(Find(strata3, L"render"), (VS{kWidgetRender, kBaseRender})) << "both classes, in the file's order, read once";
    EXPECT_EQ(Find(strata3, L"render", L"Widget"), VS{kWidgetRender});
    EXPECT_EQ(Find(strata3, L"render", L"wIDGETbASE"), VS{kBaseRender}) << "the class's case does not matter";
    EXPECT_EQ(Find(strata3, L"Render"), VS{}) << "the word is looked up as given";
    EXPECT_EQ(Find(strata3, L"orphan"), VS{L"::orphan orphan() : Strata3 -> " + kStrataApi + L"/doc/orphan"});
    EXPECT_EQ(Find(strata3, L"bare", L"widget"), VS{L"Widget::bare  : Strata3 -> " + kStrataApi + L"/doc/widget#bare"})
        << "an empty display text still passes the class's filter";
    EXPECT_EQ(Find(strata3, L"shout"), VS{});
    EXPECT_EQ(Find(strata3, L"loud"), VS{});
    EXPECT_EQ(Find(strata3, L"shape"), VS{}) << "an interface element is none of this index's";
    EXPECT_EQ(Find(strata3, L"away"), VS{}) << "a page off the documentation site is never offered";
    EXPECT_EQ(strata3.GetTopicUrl(L"render", L"WidgetBase::render render() : Strata3"), kStrataApi + L"/doc/widgetbase#render");
    EXPECT_EQ(strata3.GetTopicUrl(L"away", L"away() : Strata3"), L"");

    // One topic in both majors' indexes: each answers it once, with its own title.
    CFixture<CStrata2DynHelpHandler> strata2(Index(kWidgetIndex));
    strata2.Init(&Host().Get());
    EXPECT_EQ(Find(strata2, L"render", L"widget"), VS{L"Widget::render render() : Strata2 -> " + kStrataApi + L"/doc/widget#render"});
}

// An index outside the plain form the reader takes in one reading (text inside an element, a
// DOCTYPE) is read again from its start by libxml2: the topics heard before the reader met it
// are not listed twice, and the class read before it does not head the topics before that class.
TEST_F(StrataHelp, AnIndexReadAgainFromItsStartListsItsTopicsOnceUnderTheirOwnClasses)
{
    const char* const aTails[] = {"<note>a text the plain form has not</note>\n</help>\n",
                                  "<note><![CDATA[x]]></note>\n</help>\n"};
    for (const char* szTail : aTails)
    {
        SCOPED_TRACE(szTail);
        const std::string sText = std::string("<help>\n<topic name=\"orphan\" dispname=\"orphan()\" location=\"/doc/orphan\"/>\n"
                                              "<class name=\"Widget\" location=\"/doc/widget\"/>\n"
                                              "<topic name=\"render\" dispname=\"render()\" location=\"/doc/widget#render\"/>\n") +
                                  szTail;
        CFixture<CStrata3DynHelpHandler> strata3(Index(sText.c_str()));
        strata3.Init(&Host().Get());
        EXPECT_EQ(Find(strata3, L"orphan"), VS{L"::orphan orphan() : Strata3 -> " + kStrataApi + L"/doc/orphan"});
        EXPECT_EQ(Find(strata3, L"render"), VS{L"Widget::render render() : Strata3 -> " + kStrataApi + L"/doc/widget#render"});
        EXPECT_EQ(strata3.GetIndex()->size(), 3u);
    }
}

TEST_F(StrataHelp, ABrokenIndexIsToldOnceAndKeepsWhatCameBefore)
{
    const std::wstring sIndex = Index("<help>\n<class name=\"Widget\" location=\"/doc/widget\"/>\n"
                                      "<topic name=\"render\" dispname=\"render()\" location=\"/doc/widget#render\"/>\n<topic name=\"x\" \n");
    Win::CScriptedResponder responder;
    responder.PushHandler([](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
                          { return Win::SDialogAnswer{Win::IDOK, {}}; });
    QM::DynHelp::CHelpLensManager manager(&Host().Get());
    auto pBroken = std::make_shared<CFixture<CStrata2DynHelpHandler>>(sIndex);
    manager.AddHandler(pBroken);
    manager.Start(&Host().Get(), nullptr, nullptr);
    manager.WantIndexes();
    ASSERT_TRUE(PumpUntil([&] { return manager.IsSearchable(pBroken.get()) && !manager.IsLoading(); }, 20000));
    Pump(50);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_NE(responder.GetRequests()[0].sText.find(Win::Path::FileName(sIndex)), std::wstring::npos)
        << Win::ToUtf8(responder.GetRequests()[0].sText);
    EXPECT_EQ(Find(*pBroken, L"render"), VS{L"Widget::render render() : Strata2 -> " + kStrataApi + L"/doc/widget#render"});
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(BriskHelp, TheFirstMajorLooksUpAnyCaseTheSecondAsGiven)
{
    const auto it1 = std::find(Providers().begin(), Providers().end(), ProviderOf<CBriskDynHelpHandler1>());
    const auto it2 = std::find(Providers().begin(), Providers().end(), ProviderOf<CBriskDynHelpHandler2>());
    ASSERT_NE(it1, Providers().end());
    ASSERT_NE(it2, Providers().end());
    EXPECT_LT(it1, it2) << "Brisk 1's provider joins first";
    EXPECT_EQ(Find(*ProviderOf<CBriskDynHelpHandler1>(), L"render"),
              VS{L"CController::render render() : Brisk1 -> " + kBriskSite + L"/doc/api/1/CController#render-detail"});
    EXPECT_EQ(Find(*ProviderOf<CBriskDynHelpHandler2>(), L"render"),
              VS{L"CController::render render() : Brisk2 -> " + kBriskSite + L"/doc/api/2/CController#render-detail"});

    CFixture<CBriskDynHelpHandler1> brisk1(Index(kWidgetIndex));
    brisk1.Init(&Host().Get());
    CFixture<CBriskDynHelpHandler2> brisk2(Index(kWidgetIndex));
    brisk2.Init(&Host().Get());
    const std::wstring kRender1 = L"Widget::render render() : Brisk1 -> " + kBriskSite + L"/doc/widget#render";
    const std::wstring kBase1 = L"WidgetBase::render render() : Brisk1 -> " + kBriskSite + L"/doc/widgetbase#render";
    EXPECT_EQ(Find(brisk1, L"Render"), (VS{kRender1, kBase1}));
    EXPECT_EQ(Find(brisk1, L"render"), (VS{kRender1, kBase1}));
    EXPECT_EQ(Find(brisk2, L"Render"), VS{});
    EXPECT_EQ(Find(brisk1, L"render", L"Widget"), VS{kRender1}) << "WidgetBase's is no topic of Widget";
    EXPECT_EQ(Find(brisk1, L"Render", L"Widget"), VS{}) << "the filter compares the word as given";
    EXPECT_EQ(Find(brisk2, L"orphan"), VS{L"::orphan orphan() : Brisk2 -> " + kBriskSite + L"/doc/orphan"});
    EXPECT_EQ(brisk1.GetTopicUrl(L"render", L"Widget::render render() : Brisk1"), kBriskSite + L"/doc/widget#render");
    EXPECT_EQ(Find(brisk1, L"away"), VS{});
    EXPECT_EQ(brisk1.GetTopicUrl(L"away", L"away() : Brisk1"), L"");
}

TEST_F(BriskHelp, AllFourAnswerInPhpCodeAndTheHtmlOrNoViewGivesFalse)
{
    const std::string sPath = m_folder.Path() + "/site/protected/controllers/SiteController.php";
    WriteFile(sPath, "<h1>render</h1>\n<?php\nclass SiteController extends CController {\n"
                     "  public function actionIndex() { $this->render('index'); }\n}\n");
    for (QM::DynHelp::IHelpLensHandler* p : Providers())
        EXPECT_FALSE(p->IsCurrentLanguage()) << "no view open: false, no error";
    COpenFile file(Win::FromUtf8(sPath));
    ASSERT_NE(file.Doc(), nullptr);
    file.Caret(CTextPoint(42, 3));
    for (QM::DynHelp::IHelpLensHandler* p : Providers())
        EXPECT_TRUE(p->IsCurrentLanguage()) << Win::ToUtf8(p->GetTitle());
    VS aFramework;
    for (const std::wstring& s : Captions(HelpManager().FindPages()))
        if (s.find(L" : Brisk") != std::wstring::npos || s.find(L" : Strata") != std::wstring::npos)
            aFramework.push_back(s);
    EXPECT_EQ(aFramework, (VS{L"CController::render render() : Brisk1 -> " + kBriskSite + L"/doc/api/1/CController#render-detail",
                              L"CController::render render() : Brisk2 -> " + kBriskSite + L"/doc/api/2/CController#render-detail"}))
        << "the caret on render, whichever toggle is on";
    file.Caret(CTextPoint(6, 0));
    for (QM::DynHelp::IHelpLensHandler* p : Providers())
        EXPECT_FALSE(p->IsCurrentLanguage()) << "the HTML before the PHP block: " << Win::ToUtf8(p->GetTitle());

    // The pane shows the topic, and a click hands its address to the desktop's opener.
    file.Caret(CTextPoint(42, 3));
    const SPaneClick click = ShowAndClick(L"CController::render render() : Brisk2");
    EXPECT_NE(std::find(click.aShown.begin(), click.aShown.end(), L"CController::render render() : Brisk1"), click.aShown.end());
    EXPECT_EQ(click.aOpened, VS{kBriskSite + L"/doc/api/2/CController#render-detail"});
}

} // namespace
