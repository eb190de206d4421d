// The Vellum help provider over a fixture index in a program folder of the test's own: the
// captions of each kind of element, the class context, the addresses, a broken index and a
// second Init; and a few rows of the shipped index.

#include "Plugins/Vellum/Components/VellumDynHelp.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using Pages = std::vector<QM::DynHelp::SHelpPage>;

const char* const kIndex = R"(<?xml version="1.0" encoding="utf-8"?>
<index>
  <method name="orphan" dispname="orphan" location="api/orphan"/>
  <class name="Alpha" dispname="Alpha" location="api/Alpha"/>
  <method name="beta" dispname="beta" location="api/Alpha/beta"/>
  <var name="Count" dispname="count" location="api/Alpha/count"/>
  <function name="beta" dispname="beta" location="api/functions/beta"/>
  <other name="beta" dispname="ignored" location="api/other"/>
  <class name="Gamma" dispname="Gamma" location="api/Gamma"/>
  <method name="beta" dispname="beta" location="api/Gamma/beta"/>
  <function name="twice" dispname="twice" location="api/first"/>
  <function name="twice" dispname="twice" location="api/second"/>
  <function name="alpha" dispname="alpha" location="api/functions/alpha"/>
</index>
)";

class CHelpFixture
{
public:
    explicit CHelpFixture(const std::string& sIndex)
    {
        std::filesystem::create_directories(m_folder.Path() + "/Plugins/VellumData");
        std::ofstream(m_folder.Path() + "/Plugins/VellumData/vellumhlp.xml", std::ios::binary) << sIndex;
        m_app.m_sProgramFolder = Win::FromUtf8(m_folder.Path());
    }
    QM::Testing::CFakeApplication& App() { return m_app; }

private:
    QM::Testing::CTempFolder m_folder{"qm_vellum_help"};
    QM::Testing::CFakeApplication m_app;
};

std::vector<std::wstring> Captions(const Pages& pages)
{
    std::vector<std::wstring> a;
    for (const auto& page : pages)
        a.push_back(page.m_sCaption);
    return a;
}

TEST(VellumHelp, TopicsOfAWordInAndOutOfAClass)
{
    CHelpFixture fixture(kIndex);
    Vellum::CVellumDynHelpHandler help(&fixture.App());
    EXPECT_EQ(help.GetTitle(), L" : Vellum");
    help.Init(&fixture.App());
    struct SCase
    {
        const wchar_t* szWord;
        const wchar_t* szContext;
        std::vector<std::wstring> aCaptions;
    };
    const SCase aCases[] = {
        {L"beta", L"alpha", {L"Alpha::beta method : Vellum"}},
        {L"beta", L"ALPHA", {L"Alpha::beta method : Vellum"}},
        {L"beta", L"gamma", {L"Gamma::beta method : Vellum"}},
        {L"beta", L"delta", {}},
        {L"beta", L"", {L"Alpha::beta method : Vellum", L"beta function : Vellum", L"Gamma::beta method : Vellum"}},
        {L"alpha", L"", {L"Alpha class : Vellum", L"alpha function : Vellum"}},
        {L"count", L"alpha", {L"Alpha::count method : Vellum"}},
        {L"orphan", L"", {L"::orphan method : Vellum"}},
        {L"twice", L"", {L"twice function : Vellum", L"twice function : Vellum"}},
        {L"nothing", L"", {}},
    };
    for (const SCase& c : aCases)
    {
        Pages pages;
        help.FindTopics(c.szWord, pages, c.szContext);
        EXPECT_EQ(Captions(pages), c.aCaptions) << Win::ToUtf8(c.szWord) << " in " << Win::ToUtf8(c.szContext);
    }
    // Two topics of one name keep the file's order, each with its own page.
    Pages twice;
    help.FindTopics(L"twice", twice, L"");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].m_sAddress, L"https://docs.vellum.example/api/first");
    EXPECT_EQ(twice[1].m_sAddress, L"https://docs.vellum.example/api/second");
}

TEST(VellumHelp, TopicUrlOfACaption)
{
    CHelpFixture fixture(kIndex);
    Vellum::CVellumDynHelpHandler help(&fixture.App());
    help.Init(&fixture.App());
    Pages pages;
    help.FindTopics(L"beta", pages, L"gamma");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].m_sAddress, L"https://docs.vellum.example/api/Gamma/beta");
    EXPECT_EQ(help.GetTopicUrl(L"beta", pages[0].m_sCaption), pages[0].m_sAddress);
    EXPECT_EQ(help.GetTopicUrl(L"BETA", L"beta function : Vellum"), L"https://docs.vellum.example/api/functions/beta");
    EXPECT_EQ(help.GetTopicUrl(L"beta", L"Delta::beta method : Vellum"), L"");
    EXPECT_EQ(help.GetTopicUrl(L"none", L"none function"), L"");
}

TEST(VellumHelp, SecondInitReadsNothingMore)
{
    CHelpFixture fixture(kIndex);
    Vellum::CVellumDynHelpHandler help(&fixture.App());
    help.Init(&fixture.App());
    const std::size_t nTopics = help.GetIndex()->size();
    help.Init(&fixture.App());
    EXPECT_EQ(help.GetIndex()->size(), nTopics);
    Pages pages;
    help.FindTopics(L"alpha", pages, L"");
    EXPECT_EQ(pages.size(), 2u);
}

TEST(VellumHelp, BrokenIndexRaisesOnceAndKeepsWhatWasRead)
{
    CHelpFixture fixture("<index>\n<function name=\"first\" dispname=\"first\" location=\"api/first\"/>\n<function name=");
    Vellum::CVellumDynHelpHandler help(&fixture.App());
    EXPECT_THROW(help.Init(&fixture.App()), QM::XML::CXmlError);
    // The pane shows the error of the first call; a second call has nothing to say again.
    EXPECT_NO_THROW(help.Init(&fixture.App()));
    Pages pages;
    help.FindTopics(L"first", pages, L"");
    EXPECT_EQ(Captions(pages), std::vector<std::wstring>{L"first function : Vellum"});
}

TEST(VellumHelp, NoActiveViewIsNotPhp)
{
    CHelpFixture fixture(kIndex);
    Vellum::CVellumDynHelpHandler help(&fixture.App());
    bool bPhp = true;
    EXPECT_NO_THROW(bPhp = help.IsCurrentLanguage());
    EXPECT_FALSE(bPhp);
}

TEST(VellumHelp, ShippedIndexRows)
{
    QM::Testing::CTempFolder folder("qm_vellum_help");
    std::filesystem::create_directories(folder.Path() + "/Plugins");
    std::filesystem::copy(QM_VELLUM_DATA_FOLDER, folder.Path() + "/Plugins/VellumData");
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(folder.Path());
    Vellum::CVellumDynHelpHandler help(&app);
    help.Init(&app);
    Pages pages;
    help.FindTopics(L"getuser", pages, L"davozadu");
    EXPECT_EQ(Captions(pages), std::vector<std::wstring>{L"DAvozadu::getUser method : Vellum"});
    pages.clear();
    help.FindTopics(L"jimport", pages, L"");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].m_sAddress, L"https://docs.vellum.example/api/functions/jimport");
    pages.clear();
    help.FindTopics(L"username", pages, L"juser");
    EXPECT_EQ(Captions(pages), std::vector<std::wstring>{L"JUser::username method : Vellum"});
}

} // namespace
