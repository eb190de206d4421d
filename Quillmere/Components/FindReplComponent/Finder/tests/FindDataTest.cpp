// The search request: the histories' rules, find.xml and the settings store across restarts of
// the host (without a frame, over the real editor and parser libraries), the settings and the
// flag check boxes.
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindFlags.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/tests/HeadlessApp.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using QM::Find::CFDStringArray;
using QM::Find::CFindData;
using QM::Find::CSearchState;

namespace
{

std::vector<std::wstring> Entries(const QM::Find::IStringArray& list)
{
    std::vector<std::wstring> a;
    for (int i = 0; i < list.GetCount(); ++i)
        a.push_back(list.GetAt(i));
    return a;
}

// A list holding the entries, oldest last, with its signals counted.
struct SList
{
    CSearchState state;
    CFDStringArray list{&state};
    int nSignals = 0;
    boost::signals2::scoped_connection c = list.sigChanged.connect([this](QM::Find::IStringArray*) { ++nSignals; });

    explicit SList(const std::vector<std::wstring>& aEntries)
    {
        for (auto it = aEntries.rbegin(); it != aEntries.rend(); ++it)
            list.Add(*it);
        nSignals = 0;
        state.Start();
    }
};

} // namespace

TEST(FindHistory, AddMovesOrInsertsTheTextInFrontSignalsAndEndsThePass)
{
    struct SCase
    {
        std::vector<std::wstring> before;
        std::wstring sAdded;
        std::vector<std::wstring> after;
        bool bChanged;
    };
    const SCase cases[] = {
        {{L"a", L"b", L"c"}, L"b", {L"b", L"a", L"c"}, true},
        {{L"a", L"b"}, L"a", {L"a", L"b"}, false},
        {{L"a", L"b"}, L"A", {L"A", L"a", L"b"}, true},
        {{L"find", L"x"}, L"x", {L"x", L"find"}, true},
        {{}, L"", {L""}, true},
        {{L"a"}, L"", {L"", L"a"}, true},
    };
    for (const SCase& c : cases)
    {
        SList s(c.before);
        s.list.Add(c.sAdded);
        EXPECT_EQ(Entries(s.list), c.after) << Win::ToUtf8(c.sAdded);
        EXPECT_EQ(s.nSignals, c.bChanged ? 1 : 0) << Win::ToUtf8(c.sAdded);
        EXPECT_EQ(s.state.IsReset(), c.bChanged) << Win::ToUtf8(c.sAdded);
    }
}

TEST(FindHistory, TheTwentyFirstTextDropsTheOldestAndIndexesOutsideRaise)
{
    SList s({});
    EXPECT_EQ(s.list.GetFirst(), L"");
    EXPECT_EQ(s.list.GetCount(), 0);
    for (int i = 1; i <= 21; ++i)
        s.list.Add(L"t" + std::to_wstring(i));
    ASSERT_EQ(s.list.GetCount(), 20);
    EXPECT_EQ(s.list.GetFirst(), L"t21");
    EXPECT_EQ(s.list.GetAt(19), L"t2");
    for (int nIndex : {-1, 20})
    {
        try
        {
            s.list.GetAt(nIndex);
            ADD_FAILURE() << nIndex;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
}

// Random additions against a plain model of the rules.
TEST(FindHistory, RandomAdditionsFollowTheModel)
{
    std::mt19937 random(76);
    SList s({});
    std::vector<std::wstring> model;
    const std::wstring aWords[] = {L"a", L"A", L"b", L"", L"\u00e9t\u00e9", L"x y"};
    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        std::wstring sText = aWords[random() % std::size(aWords)];
        if (random() % 3 == 0)
            sText += std::to_wstring(random() % 30);
        const int nSignals = s.nSignals;
        const bool bSame = !model.empty() && model.front() == sText;
        if (!bSame)
        {
            std::erase(model, sText);
            model.insert(model.begin(), sText);
            if (model.size() > 20)
                model.resize(20);
        }
        s.list.Add(sText);
        ASSERT_EQ(Entries(s.list), model) << nStep;
        ASSERT_EQ(s.nSignals - nSignals, bSame ? 0 : 1) << nStep;
    }
}

TEST(FindHistory, ItemLinesLeaveEmptyEntriesOutAndEscapeForTheAttribute)
{
    SList s({L"", L"a\"b&c<d>e\tf\ng\rh'i", L""});
    EXPECT_EQ(s.list.ToXml(), L"\t<item value = \"a&quot;b&amp;c&lt;d&gt;e&#9;f&#10;g&#13;h'i\"/>\r\n");
    SList empty({L"", L""});
    EXPECT_EQ(empty.list.ToXml(), L"");
}

TEST(FindRequestFlags, StoredValuesDoNotEndThePassNewOnesDo)
{
    CSearchState state;
    CFindData data(&state);
    data.m_findOptions.SetFlags(9);
    data.m_scopeData.SetScope(3);
    state.Start();
    data.m_findOptions.SetFlags(9);
    data.m_scopeData.SetScope(3);
    EXPECT_FALSE(state.IsReset());
    data.m_scopeData.SetScope(1);
    EXPECT_TRUE(state.IsReset());
    state.Start();
    data.m_findOptions.SetFlags(8);
    EXPECT_TRUE(state.IsReset());
    EXPECT_EQ(data.m_findOptions.m_nFlags, 8);
    EXPECT_EQ(data.m_scopeData.m_nScope, 1);
    // A new find text ends the pass as well.
    state.Start();
    data.m_findOptions.GetFindHistory().Add(L"needle");
    EXPECT_TRUE(state.IsReset());
    EXPECT_EQ(data.GetFindText(), L"needle");
    EXPECT_EQ(data.GetReplaceText(), L"");
}

namespace
{

class CFlagsDialog : public Win::CDialog
{
public:
    CFlagsDialog() : CDialog(L"Find", 300, 200)
    {
        EXPECT_TRUE(Create(nullptr, 0, Win::RECT{0, 0, 300, 200}, Win::WS_POPUP | Win::WS_CAPTION, L"Find"));
        int nTop = 0;
        for (Win::UINT nId : {1510u, 1511u, 1535u, 1523u, 1513u})
        {
            EXPECT_NE(AddButton(nId, L"box", Win::RECT{0, nTop, 100, nTop + 20}, Win::BS_AUTOCHECKBOX), nullptr);
            nTop += 20;
        }
    }
};

QM::Find::CFlagControls DialogTable()
{
    QM::Find::CFlagControls table;
    QM::Find::AddFlagControl(table, 1510, 2);
    QM::Find::AddFlagControl(table, 1511, 1);
    QM::Find::AddFlagControl(table, 1535, 16);
    QM::Find::AddFlagControl(table, 1523, 32);
    QM::Find::AddFlagControl(table, 1513, 8);
    return table;
}

} // namespace

TEST(FindRequestFlags, ExchangeMovesTheNamedBitsBothWaysAndKeepsTheOthers)
{
    CFlagsDialog dialog;
    const QM::Find::CFlagControls table = DialogTable();
    struct SCase
    {
        int nFlags;
        std::vector<Win::UINT> checked;
    };
    const SCase cases[] = {
        {0, {}},
        {1, {1511}},
        {2 | 8, {1510, 1513}},
        {4 | 64, {}},
        {1 | 2 | 8 | 16 | 32, {1510, 1511, 1535, 1523, 1513}},
    };
    for (const SCase& c : cases)
    {
        int nFlags = c.nFlags;
        QM::Find::ExchangeFlags(table, dialog, false, nFlags);
        EXPECT_EQ(nFlags, c.nFlags);
        for (const auto& [nId, nBit] : table)
        {
            const bool bChecked = std::find(c.checked.begin(), c.checked.end(), nId) != c.checked.end();
            EXPECT_EQ(dialog.IsDlgButtonChecked(nId), bChecked ? Win::BST_CHECKED : Win::BST_UNCHECKED)
                << c.nFlags << " " << nId;
        }
    }
    // From the boxes: the named bits follow them; search up (4) and unknown bits stay.
    struct SSave
    {
        std::vector<Win::UINT> checked;
        int nBefore;
        int nAfter;
    };
    const SSave saves[] = {
        {{}, 1 | 2 | 4 | 128, 4 | 128},
        {{1511, 1523}, 0, 1 | 32},
        {{1510, 1513, 1535}, 1 | 4, 2 | 4 | 8 | 16},
    };
    for (const SSave& c : saves)
    {
        for (const auto& [nId, nBit] : table)
            dialog.CheckDlgButton(nId, std::find(c.checked.begin(), c.checked.end(), nId) != c.checked.end()
                                           ? Win::BST_CHECKED
                                           : Win::BST_UNCHECKED);
        int nFlags = c.nBefore;
        QM::Find::ExchangeFlags(table, dialog, true, nFlags);
        EXPECT_EQ(nFlags, c.nAfter) << c.nBefore;
    }
}

namespace
{

// The finder's share of the request: the host's own, as its find component made it at start-up.
struct SFinderParts
{
    explicit SFinderParts(QM::Find::CFinder& finder)
        : state(*finder.GetSearchState()), settings(*finder.GetSettings()), data(*finder.GetFindData())
    {
    }
    CSearchState& state;
    QM::Find::CFindSettings& settings;
    CFindData& data;
};

QM::Find::CFinder* HostFinder(QM::SDK::IApplication& application)
{
    for (const auto& pComponent : application.GetComponents(QM::Find::kFindReplComponentName))
        if (auto* pFind = dynamic_cast<QM::Find::CFindReplCmp*>(pComponent.get()))
            return pFind->GetFinder();
    return nullptr;
}

class FindRequestHost : public ::testing::Test
{
protected:
    QM::Testing::CTempFolder m_data{"qm_find_data"};
    QM::Testing::CTempFolder m_program{"qm_find_program"};
    std::unique_ptr<HostTest::CHeadlessApp> m_pApp;

    void SetUp() override
    {
        HostTest::UseDataFolder(m_data.Path());
        for (const char* szLibrary : {"/Editor.so", "/Synx.so", "/libqmpl_print.so"})
            Win::WriteFileAtomic(m_program.W() + Win::FromUtf8(szLibrary),
                                 Win::ReadWholeFile(Win::FromUtf8(std::string(QM_PROGRAM_BIN) + szLibrary)));
        std::filesystem::copy(QM_SOURCE_DATA, m_program.Path() + "/Data", std::filesystem::copy_options::recursive);
    }
    void TearDown() override { Stop(); }

    SFinderParts& Start()
    {
        Stop();
        m_pApp = std::make_unique<HostTest::CHeadlessApp>(m_program.W());
        EXPECT_TRUE(m_pApp->InitInstance());
        QM::Find::CFinder* pFinder = HostFinder(*m_pApp);
        EXPECT_NE(pFinder, nullptr) << "the host makes its find component";
        m_pParts = std::make_unique<SFinderParts>(*pFinder);
        return *m_pParts;
    }
    // As at exit: the host ends, and its finder saves and writes the settings store.
    void Stop()
    {
        m_pParts.reset();
        if (m_pApp)
            m_pApp->ExitInstance();
        m_pApp.reset();
    }
    std::wstring FindXml() const { return m_data.W() + L"/find.xml"; }
    void WriteFindXml(const std::string& sText) { Win::WriteFileAtomic(FindXml(), sText); }
    std::string ReadFindXml() const { return Win::ReadWholeFile(FindXml()); }

    // "*.*", then "*." and every extension of the registered file types, without repeats.
    std::vector<std::wstring> DefaultMasks()
    {
        std::vector<std::wstring> aMasks{L"*.*"};
        for (QM::SDK::IFileType* pType : m_pApp->GetDocManager()->GetFileTypes())
            for (const std::wstring& s : *pType->GetExtensions())
                if (std::find(aMasks.begin(), aMasks.end(), L"*." + s) == aMasks.end())
                    aMasks.push_back(L"*." + s);
        return aMasks;
    }

    std::unique_ptr<SFinderParts> m_pParts;
};

} // namespace

TEST_F(FindRequestHost, EntriesComeBackUnchangedAfterARestart)
{
    const std::vector<std::wstring> aTexts = {
        L"say \"hi\"", L"a & b", L"<?php", L"tab\there", L"two\nlines", L"cr\rlf\r\n",
        L"\u00fcber \u65e5\u672c \U0001F600", L"it's",
    };
    {
        SFinderParts& parts = Start();
        for (const std::wstring& s : aTexts)
            parts.data.m_findOptions.GetFindHistory().Add(s);
        parts.data.m_findOptions.GetReplaceHistory().Add(L"with\tthis");
        parts.data.m_scopeData.GetLookInHistory().Add(L"/srv/www/a&b");
        parts.data.m_scopeData.GetFileTypeHistory().Add(L"*.inc");
        parts.data.m_findOptions.SetFlags(2 | 32 | 256);
        parts.data.m_scopeData.SetScope(3);
    }
    Stop();
    const std::string sFile = ReadFindXml();
    EXPECT_EQ(sFile.rfind("<finddata>\r\n<flags value = \"290\"/>\r\n<find>\r\n\t<item value = \"it's\"/>\r\n", 0), 0u)
        << sFile;
    EXPECT_NE(sFile.find("<ext>\r\n\t<item value = \"*.inc\"/>\r\n\t<item value = \"*.*\"/>\r\n"), std::string::npos);
    EXPECT_TRUE(sFile.ends_with("</ext>\r\n</finddata>\r\n")) << sFile;

    SFinderParts& parts = Start();
    std::vector<std::wstring> aExpected(aTexts.rbegin(), aTexts.rend());
    EXPECT_EQ(Entries(parts.data.m_findOptions.GetFindHistory()), aExpected);
    EXPECT_EQ(Entries(parts.data.m_findOptions.GetReplaceHistory()), std::vector<std::wstring>{L"with\tthis"});
    EXPECT_EQ(Entries(parts.data.m_scopeData.GetLookInHistory()), std::vector<std::wstring>{L"/srv/www/a&b"});
    EXPECT_EQ(parts.data.m_scopeData.GetFileTypeHistory().GetFirst(), L"*.inc");
    EXPECT_EQ(parts.data.m_findOptions.m_nFlags, 2 | 32 | 256);
    EXPECT_EQ(parts.data.m_scopeData.m_nScope, 3);
}

TEST_F(FindRequestHost, EmptyEntriesAreNotWrittenAndAnEmptyListIsItsTwoLines)
{
    {
        SFinderParts& parts = Start();
        parts.data.m_findOptions.GetFindHistory().Add(L"kept");
        parts.data.m_findOptions.GetFindHistory().Add(L"");
        parts.data.m_findOptions.GetReplaceHistory().Add(L"");
    }
    Stop();
    const std::string sFile = ReadFindXml();
    EXPECT_NE(sFile.find("<find>\r\n\t<item value = \"kept\"/>\r\n</find>\r\n<replace>\r\n</replace>\r\n"
                         "<lookin>\r\n</lookin>\r\n"),
              std::string::npos)
        << sFile;
    SFinderParts& parts = Start();
    EXPECT_EQ(Entries(parts.data.m_findOptions.GetFindHistory()), std::vector<std::wstring>{L"kept"});
    EXPECT_EQ(parts.data.m_findOptions.GetReplaceHistory().GetCount(), 0);
}

TEST_F(FindRequestHost, AllItemsOfAFileLoadAndTheNextAddTrimsToTwenty)
{
    std::string sFile = "<finddata>\r\n<flags value = \"2\"/>\r\n<find>\r\n";
    for (int i = 0; i < 25; ++i)
        sFile += "\t<item value = \"f" + std::to_string(i) + "\"/>\r\n";
    sFile += "</find>\r\n<find>\r\n\t<item value = \"second find\"/>\r\n</find>\r\n"
             "<ext>\r\n\t<item value = \"*.one\"/>\r\n</ext>\r\n<ext>\r\n\t<item value = \"*.two\"/>\r\n</ext>\r\n"
             "</finddata>\r\n";
    WriteFindXml(sFile);
    SFinderParts& parts = Start();
    CFDStringArray& find = parts.data.m_findOptions.GetFindHistory();
    ASSERT_EQ(find.GetCount(), 25);
    EXPECT_EQ(find.GetFirst(), L"f0");
    EXPECT_EQ(find.GetAt(24), L"f24");
    const std::vector<std::wstring> aTypes = Entries(parts.data.m_scopeData.GetFileTypeHistory());
    ASSERT_GE(aTypes.size(), 3u);
    EXPECT_EQ(aTypes[0], L"*.one");
    EXPECT_EQ(aTypes[1], L"*.two");
    EXPECT_EQ(aTypes[2], L"*.*");
    EXPECT_EQ(parts.data.m_findOptions.m_nFlags, 2);
    find.Add(L"new");
    EXPECT_EQ(find.GetCount(), 20);
    EXPECT_EQ(find.GetAt(19), L"f18");
}

TEST_F(FindRequestHost, WithoutAFileTheMasksAreTheRegisteredTypesAndTheStoredFlagsHold)
{
    {
        // The request keeps its flags and scope in the settings store as it goes.
        SFinderParts& parts = Start();
        parts.data.m_findOptions.SetFlags(9);
        parts.data.m_scopeData.SetScope(4);
    }
    Stop();
    std::filesystem::remove(m_data.Path() + "/find.xml");
    SFinderParts& parts = Start();
    EXPECT_EQ(parts.data.m_findOptions.m_nFlags, QM::Find::kWholeWords | QM::Find::kRegularExpressions);
    EXPECT_EQ(parts.data.m_scopeData.m_nScope, QM::Find::kCurrentProject);
    const std::vector<std::wstring> aMasks = Entries(parts.data.m_scopeData.GetFileTypeHistory());
    EXPECT_EQ(aMasks, DefaultMasks());
    EXPECT_GT(aMasks.size(), 8u);
    for (const wchar_t* szMask : {L"*.php", L"*.html", L"*.css", L"*.js"})
        EXPECT_NE(std::find(aMasks.begin(), aMasks.end(), szMask), aMasks.end()) << Win::ToUtf8(szMask);
}

TEST_F(FindRequestHost, TheFilesFlagsWinAndABrokenFileKeepsWhatCameBefore)
{
    WriteFindXml("<finddata>\r\n<flags value = \"16\"/>\r\n<find>\r\n\t<item value = \"ok\"/>\r\n</find>\r\n"
                 "<replace>\r\n\t<item value = \"bro");
    {
        SFinderParts& parts = Start();
        parts.data.m_findOptions.SetFlags(1);
    }
    Stop();
    WriteFindXml("<finddata>\r\n<flags value = \"16\"/>\r\n<find>\r\n\t<item value = \"ok\"/>\r\n</find>\r\n"
                 "<replace>\r\n\t<item value = \"bro");
    // Not well-formed: nothing of the file, the stored flags, the default masks.
    SFinderParts& broken = Start();
    EXPECT_EQ(broken.data.m_findOptions.m_nFlags, 1);
    EXPECT_EQ(broken.data.m_findOptions.GetFindHistory().GetCount(), 0);
    EXPECT_EQ(broken.data.m_scopeData.GetFileTypeHistory().GetFirst(), L"*.*");
    m_pParts.reset();
    m_pApp->ExitInstance();
    m_pApp.reset();

    WriteFindXml("<finddata><flags value = \"16\"/><find><item value = \"ok\"/><item/></find></finddata>");
    SFinderParts& parts = Start();
    EXPECT_EQ(parts.data.m_findOptions.m_nFlags, 16);
    EXPECT_EQ(Entries(parts.data.m_findOptions.GetFindHistory()), (std::vector<std::wstring>{L"ok", L""}));
}

TEST_F(FindRequestHost, TheSettingsPutThePreferenceOnItsPageAndStartTheMarkFlagsAtZero)
{
    {
        SFinderParts& parts = Start();
        EXPECT_TRUE(parts.settings.IsFindTextAtCursor());
        parts.settings.GetFlagsVariable()->SetInt(3);
        m_pApp->GetASManager()->GetVariable(L"qm_findtextatcursor")->SetInt(0);
        m_pApp->GetASManager()->SaveAll();
    }
    Stop();
    SFinderParts& parts = Start();
    QM::SDK::IASManager* pPrefs = m_pApp->GetASManager();
    QM::SDK::IPreferenceVariable* pOption = pPrefs->GetVariable(L"qm_findtextatcursor");
    ASSERT_NE(pOption, nullptr);
    EXPECT_EQ(pOption->GetViewInfo()->GetCaption(), L"Find text at cursor");
    EXPECT_EQ(pOption->GetInt(false, true), 1);
    EXPECT_FALSE(parts.settings.IsFindTextAtCursor());
    ASSERT_NE(pPrefs->GetVariable(L"Find:Flags"), nullptr);
    EXPECT_EQ(pPrefs->GetVariable(L"Find:Flags")->GetInt(), 0);
    EXPECT_NE(pPrefs->GetVariable(L"Find:MarkerText"), nullptr);
}

TEST(FindHistory, ADestroyedSearchStateIsRefused)
{
    auto pState = std::make_unique<CSearchState>();
    CSearchState* pDead = pState.get();
    auto pList = std::make_unique<CFDStringArray>(pDead);
    pState.reset();
    EXPECT_THROW(CFDStringArray{pDead}, QM::Base::CAccessViolation);
    EXPECT_THROW(CFindData{pDead}, QM::Base::CAccessViolation);
    // A change, which would end the pass, is refused before it touches the list.
    EXPECT_THROW(pList->Add(L"text"), QM::Base::CAccessViolation);
    EXPECT_EQ(pList->GetCount(), 0);
}
