// The preference manager: registration and lookup, the typed helpers, pages,
// applying, saving and restoring through the settings store.

#include "Quillmere/Preferences/ASManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Quillmere/Preferences/tests/TestEnvironment.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/Settings/SecretStore.h"
#include "Win/CodePage.h"
#include "Win/Registry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using PrefsTest::CFakeStore;
using QM::SDK::CASManager;
using QM::SDK::CPreferenceTab;
using QM::SDK::IPreferenceTab;
using QM::SDK::IPreferenceVariable;
using QM::SDK::SPrefColor;

namespace
{

const Win::RECT kRect{10, 25, 300, 40};

class ASManager : public ::testing::Test
{
protected:
    CFakeStore m_store;
    std::unique_ptr<CASManager> m_pManager = std::make_unique<CASManager>(nullptr, &m_store);

    CASManager& Manager() { return *m_pManager; }
    IPreferenceTab* Page(const std::wstring& sPath = L"IDE/General")
    {
        return Manager().AddPreferenceTab(sPath);
    }
    // A new manager over the same store: the next start of the program.
    void Restart() { m_pManager = std::make_unique<CASManager>(nullptr, &m_store); }
    void Stored(const std::wstring& sName, const std::wstring& sText)
    {
        m_store.Put(CASManager::kVariablesKey, sName, sText);
    }
};

const std::vector<IPreferenceVariable*>& PageVariables(IPreferenceTab* pTab)
{
    return dynamic_cast<CPreferenceTab&>(*pTab).GetVariables();
}

} // namespace

TEST_F(ASManager, RegisterVariableReadsTheStoredValueOnceAndKeepsTheVariable)
{
    Stored(L"editor_tabsize", L"INT:7");
    IPreferenceVariable* pVar = Manager().RegisterVariable(L"editor_tabsize");
    ASSERT_NE(pVar, nullptr);
    EXPECT_EQ(pVar->GetType(), QM::SDK::QM_PV_INT);
    EXPECT_EQ(pVar->GetInt(), 7);
    EXPECT_EQ(pVar->GetInt(true), 7);
    EXPECT_EQ(m_store.m_aReads, std::vector<std::wstring>{L"Variables/editor_tabsize"});

    // Registered again, under any case: the same variable, not read again.
    EXPECT_EQ(Manager().RegisterVariable(L"EDITOR_TabSize"), pVar);
    EXPECT_EQ(m_store.m_aReads.size(), 1u);
}

TEST_F(ASManager, RegisterVariableWithNothingStoredGivesAnEmptyTextVariable)
{
    IPreferenceVariable* pVar = Manager().RegisterVariable(L"fresh");
    EXPECT_EQ(pVar->GetType(), QM::SDK::QM_PV_STRING);
    EXPECT_EQ(pVar->GetString(), L"");
    EXPECT_FALSE(static_cast<QM::SDK::CPreferenceVariable*>(pVar)->IsLoaded());
}

TEST_F(ASManager, GetVariableFindsRegisteredVariablesIgnoringCase)
{
    IPreferenceVariable* pTab = Manager().RegisterVariable(L"editor_tabsize");
    IPreferenceVariable* pColor = Manager().RegisterVariable(L"Editor:Background");
    EXPECT_EQ(Manager().GetVariable(L"EDITOR_TABSIZE"), pTab);
    EXPECT_EQ(Manager().GetVariable(L"editor:background"), pColor);
    EXPECT_EQ(Manager().GetVariable(L"editor_tabsiz"), nullptr);
    EXPECT_EQ(Manager().GetVariable(L""), nullptr);
    // Unregistered variables are not found.
    IPreferenceVariable* pLoose = Manager().CreateVariable(L"loose");
    EXPECT_EQ(Manager().GetVariable(L"loose"), nullptr);
    pLoose->Release();
}

// Names outside ASCII match as the settings store matches them, whatever the process locale:
// in the "C" locale the C library folds no letter beyond ASCII.
TEST_F(ASManager, NonAsciiNamesMatchAsTheStoreMatchesThemInAnyLocale)
{
    const std::string sOldLocale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const std::wstring sName = L"colour_\u00C4rger\u0416";
    const std::wstring sOtherCase = L"COLOUR_\u00E4RGER\u0436";
    ASSERT_EQ(Win::FoldRegName(sName), Win::FoldRegName(sOtherCase));
    IPreferenceVariable* pVariable = Manager().RegisterVariable(sName);
    EXPECT_EQ(Manager().GetVariable(sOtherCase), pVariable);
    EXPECT_EQ(Manager().RegisterVariable(sOtherCase), pVariable);
    EXPECT_EQ(Manager().GetVariable(L"colour_\u00C5rger\u0416"), nullptr);
    std::setlocale(LC_CTYPE, sOldLocale.c_str());
}

TEST_F(ASManager, CreateVariableNeitherReadsNorRegisters)
{
    Stored(L"loose", L"INT:5");
    IPreferenceVariable* pVar = Manager().CreateVariable(L"loose");
    EXPECT_EQ(pVar->GetType(), QM::SDK::QM_PV_NONE);
    EXPECT_TRUE(m_store.m_aReads.empty());
    pVar->SetInt(1);
    Manager().SaveAll();
    EXPECT_EQ(m_store.Get(L"Variables", L"loose"), L"INT:5");
    // The caller's to release, before or after the manager.
    m_pManager.reset();
    EXPECT_TRUE(QM::Base::IsAlive(pVar));
    pVar->Release();
}

TEST_F(ASManager, DeclarationKeepsAStoredValueSilently)
{
    Stored(L"editor_tabsize", L"INT:7");
    IPreferenceVariable* pVar = Manager().RegisterVariable(L"editor_tabsize");
    int nChanged = 0;
    pVar->m_sigChanged.connect([&](IPreferenceVariable*) { ++nChanged; });
    pVar->SetInt(0, true, false);
    EXPECT_EQ(pVar->GetInt(), 7);
    EXPECT_EQ(pVar->GetInt(false, true), 0);
    EXPECT_EQ(nChanged, 0);
}

TEST_F(ASManager, DeclarationWithNothingStoredSetsEveryCopyAndFiresOnce)
{
    IPreferenceVariable* pVar = Manager().RegisterVariable(L"editor_tabsize");
    int nChanged = 0;
    pVar->m_sigChanged.connect([&](IPreferenceVariable*) { ++nChanged; });
    pVar->SetInt(0, true, false);
    EXPECT_EQ(pVar->GetType(), QM::SDK::QM_PV_INT);
    EXPECT_EQ(pVar->GetInt(), 0);
    EXPECT_EQ(pVar->GetInt(true), 0);
    EXPECT_EQ(pVar->GetInt(false, true), 0);
    EXPECT_EQ(nChanged, 1);
}

TEST_F(ASManager, CheckBoxDeclaredTwiceIsOneVariable)
{
    // Nothing stored: the second default replaces current and default.
    IPreferenceTab* pPage = Page();
    IPreferenceVariable* pFirst = Manager().AddCheckBoxVariable(L"qm_flag", pPage, 1, L"Flag", kRect);
    IPreferenceVariable* pSecond = Manager().AddCheckBoxVariable(L"qm_flag", pPage, 0, L"Flag", kRect);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(pSecond->GetInt(), 0);
    EXPECT_EQ(pSecond->GetInt(false, true), 0);
    // The page lists it once per call.
    EXPECT_EQ(PageVariables(pPage), (std::vector<IPreferenceVariable*>{pFirst, pFirst}));

    // Stored value: neither default replaces it.
    Stored(L"qm_stored", L"INT:1");
    IPreferenceVariable* pStored = Manager().AddCheckBoxVariable(L"qm_stored", pPage, 0, L"Stored", kRect);
    Manager().AddCheckBoxVariable(L"qm_stored", pPage, 0, L"Stored", kRect);
    EXPECT_EQ(pStored->GetInt(), 1);
    EXPECT_EQ(pStored->GetInt(false, true), 0);
}

TEST_F(ASManager, TypedHelpersDescribeTheirControls)
{
    IPreferenceTab* pPage = Page(L"Editor/Settings");
    const std::wstring sExt = L"exe";
    const std::wstring sFilter = L"Programs (*.exe)|*.exe||";

    struct SCase
    {
        std::wstring m_sName;
        std::function<IPreferenceVariable*(CASManager&, IPreferenceTab*)> m_add;
        QM::SDK::EPrefVarType m_eType;
        int m_nKind;
        bool m_bBrowseFolder;
        bool m_bBrowseFile;
        std::function<void(IPreferenceVariable*)> m_check;
    };
    const std::vector<SCase> aCases = {
        {L"check",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddCheckBoxVariable(L"check", p, 1, L"Check it", kRect); },
         QM::SDK::QM_PV_INT, 0, false, false, [](IPreferenceVariable* v) { EXPECT_EQ(v->GetInt(), 1); }},
        {L"text",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddTextVariable(L"text", p, L"abc", L"Text:", kRect, false); },
         QM::SDK::QM_PV_STRING, 1, false, false,
         [](IPreferenceVariable* v) { EXPECT_EQ(v->GetString(), L"abc"); }},
        {L"folder",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddTextVariable(L"folder", p, L"/tmp", L"Folder:", kRect, true); },
         QM::SDK::QM_PV_STRING, 1, true, false,
         [](IPreferenceVariable* v) { EXPECT_EQ(v->GetString(), L"/tmp"); }},
        {L"number",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddNumberVariable(L"number", p, 42, L"Number:", kRect); },
         QM::SDK::QM_PV_INT, 1, false, false, [](IPreferenceVariable* v) { EXPECT_EQ(v->GetInt(), 42); }},
        {L"colour",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddColorComboVariable(L"colour", p, 0x123456, L"Colour:", kRect); },
         QM::SDK::QM_PV_COLOR, 2, false, false,
         [](IPreferenceVariable* v) {
             EXPECT_EQ(v->GetColor(), (SPrefColor{2, 0x123456, 0x123456}));
         }},
        {L"file",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddFileVariable(L"file", p, L"/usr/bin/php", L"PHP:", kRect, &sExt, &sFilter); },
         QM::SDK::QM_PV_STRING, 1, false, true,
         [&](IPreferenceVariable* v)
         {
             EXPECT_EQ(v->GetString(), L"/usr/bin/php");
             EXPECT_EQ(v->GetViewInfo()->GetDefaultExtension(), sExt);
             EXPECT_EQ(v->GetViewInfo()->GetFilter(), sFilter);
         }},
        {L"file_nulls",
         [&](CASManager& m, IPreferenceTab* p)
         { return m.AddFileVariable(L"file_nulls", p, L"", L"File:", kRect, nullptr, nullptr); },
         QM::SDK::QM_PV_STRING, 1, false, true,
         [](IPreferenceVariable* v)
         {
             EXPECT_EQ(v->GetViewInfo()->GetDefaultExtension(), L"");
             EXPECT_EQ(v->GetViewInfo()->GetFilter(), L"");
         }},
        {L"combo",
         [&](CASManager& m, IPreferenceTab* p) {
             return m.AddComboVariable(L"combo", p, {L"one", L"two"}, L"Choose:", kRect, 1);
         },
         QM::SDK::QM_PV_STRING, 4, false, false,
         [](IPreferenceVariable* v)
         {
             EXPECT_EQ(v->GetString(), L"");
             EXPECT_EQ(v->GetViewInfo()->GetItems(), (std::vector<std::wstring>{L"one", L"two"}));
             EXPECT_EQ(v->GetViewInfo()->GetEditable(), 1);
         }},
    };
    std::vector<IPreferenceVariable*> aAdded;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.m_sName));
        IPreferenceVariable* pVar = c.m_add(Manager(), pPage);
        ASSERT_NE(pVar, nullptr);
        aAdded.push_back(pVar);
        EXPECT_EQ(Manager().GetVariable(c.m_sName), pVar);
        EXPECT_EQ(pVar->GetType(), c.m_eType);
        QM::SDK::IVarViewInfo* pView = pVar->GetViewInfo();
        EXPECT_EQ(pView->GetKind(), c.m_nKind);
        EXPECT_EQ(pView->GetRect(), kRect);
        EXPECT_EQ(pView->GetCaptionAbove(), 0);
        EXPECT_FALSE(pView->GetCaption().empty());
        EXPECT_EQ(pView->IsBrowseFolder(), c.m_bBrowseFolder);
        EXPECT_EQ(pView->IsBrowseFile(), c.m_bBrowseFile);
        c.m_check(pVar);
    }
    EXPECT_EQ(PageVariables(pPage), aAdded);
}

TEST_F(ASManager, TypedHelperOnNoPageRegistersNothing)
{
    EXPECT_THROW(Manager().AddCheckBoxVariable(L"orphan", nullptr, 1, L"Orphan", kRect),
                 QM::Base::CAccessViolation);
    EXPECT_EQ(Manager().GetVariable(L"orphan"), nullptr);
}

TEST_F(ASManager, ColorVariableIsKeyedByGroupAndKeepsItsFirstDeclaration)
{
    const SPrefColor defaultColor{QM::SDK::PrefColorBackTransparent, 0, 0x808080};
    IPreferenceVariable* pVar =
        Manager().AddColorVariable(L"Readonly text color", L"Editor", defaultColor, 2);
    ASSERT_NE(pVar, nullptr);
    EXPECT_EQ(pVar->GetName(), L"Editor:Readonly text color");
    EXPECT_EQ(Manager().GetVariable(L"editor:readonly text color"), pVar);
    EXPECT_EQ(pVar->GetType(), QM::SDK::QM_PV_COLOR);
    EXPECT_EQ(pVar->GetColor(), defaultColor);
    EXPECT_EQ(pVar->GetColor(false, true), defaultColor);
    EXPECT_EQ(pVar->GetUserData(), 2);

    IPreferenceVariable* pAgain =
        Manager().AddColorVariable(L"Readonly text color", L"Editor", SPrefColor{0, 1, 1}, 3);
    EXPECT_EQ(pAgain, pVar);
    EXPECT_EQ(pVar->GetColor(false, true), defaultColor);
    EXPECT_EQ(pVar->GetUserData(), 2);
}

TEST_F(ASManager, StoredColourOutlivesTheDeclaredDefault)
{
    Stored(L"Editor:Find highlight color", L"COLOR:TR:65535");
    IPreferenceVariable* pVar =
        Manager().AddColorVariable(L"Find highlight color", L"Editor", SPrefColor{1, 0x00FF00, 0}, 1);
    EXPECT_EQ(pVar->GetColor(), (SPrefColor{1, 0x00FFFF, 0}));
    EXPECT_EQ(pVar->GetColor(false, true), (SPrefColor{1, 0x00FF00, 0}));
}

TEST_F(ASManager, ApplyAllCommitsThenSignalsThenSavesEverything)
{
    IPreferenceTab* pPage = Page();
    IPreferenceVariable* pA = Manager().AddNumberVariable(L"a", pPage, 1, L"A", kRect);
    IPreferenceVariable* pB = Manager().AddNumberVariable(L"b", pPage, 2, L"B", kRect);
    IPreferenceVariable* pC = Manager().AddTextVariable(L"c", pPage, L"x", L"C", kRect, false);

    std::vector<std::wstring> aLog;
    for (IPreferenceVariable* pVar : {pA, pB, pC})
        pVar->m_sigChanged.connect(
            [&](IPreferenceVariable* p) {
                aLog.push_back(L"changed " + p->GetName() + L" in store: " +
                               m_store.Get(L"Variables", p->GetName()));
            });
    Manager().m_sigApplied.connect(
        [&] { aLog.push_back(L"applied, writes so far: " + std::to_wstring(m_store.m_aWrites.size())); });

    pB->SetInt(20, false, true);
    Manager().ApplyAll();

    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"changed b in store: ", L"applied, writes so far: 0"}));
    EXPECT_EQ(m_store.m_aWrites,
              (std::vector<std::wstring>{L"Variables/a=INT:1", L"Variables/b=INT:20", L"Variables/c=x"}));
    EXPECT_EQ(pB->GetInt(), 20);

    // Nothing pending: nothing fires, everything is written again.
    aLog.clear();
    Manager().ApplyAll();
    EXPECT_EQ(aLog, (std::vector<std::wstring>{L"applied, writes so far: 3"}));
    EXPECT_EQ(m_store.m_aWrites.size(), 6u);
}

TEST_F(ASManager, ValuesComeBackAtTheNextStart)
{
    {
        IPreferenceTab* pPage = Page();
        Manager().AddCheckBoxVariable(L"qm_flag", pPage, 0, L"Flag", kRect)->SetInt(1);
        Manager().AddTextVariable(L"qm_path", pPage, L"", L"Path", kRect, true)->SetString(L"/home/ü/𝄞 x:y");
        Manager().AddNumberVariable(L"qm_count", pPage, 10, L"Count", kRect)->SetInt(-3, false, true);
        Manager()
            .AddColorVariable(L"Background", L"Editor", SPrefColor{0, 0xFFFFFF, 0}, 1)
            ->SetColor(SPrefColor{QM::SDK::PrefColorForeTransparent, 0x0000FF, 0});
        IPreferenceVariable* pRuntime =
            Manager().AddNumberVariable(L"qm_runtime", pPage, 5, L"Runtime", kRect);
        pRuntime->SetRuntimeOnly(true);
        pRuntime->SetInt(99);
        Manager().ApplyAll();
    }
    EXPECT_EQ(m_store.Get(L"Variables", L"qm_runtime"), L"RUNTIME:");

    Restart();
    IPreferenceTab* pPage = Page();
    // Declared again with the same defaults, as the components do at every start.
    EXPECT_EQ(Manager().AddCheckBoxVariable(L"qm_flag", pPage, 0, L"Flag", kRect)->GetInt(), 1);
    EXPECT_EQ(Manager().AddTextVariable(L"qm_path", pPage, L"", L"Path", kRect, true)->GetString(),
              L"/home/ü/𝄞 x:y");
    EXPECT_EQ(Manager().AddNumberVariable(L"qm_count", pPage, 10, L"Count", kRect)->GetInt(), -3);
    EXPECT_EQ(Manager().AddColorVariable(L"Background", L"Editor", SPrefColor{0, 0xFFFFFF, 0}, 1)->GetColor(),
              (SPrefColor{QM::SDK::PrefColorForeTransparent, 0x0000FF, 0}));
    // The runtime-only value was never kept: the declared default is back.
    EXPECT_EQ(Manager().AddNumberVariable(L"qm_runtime", pPage, 5, L"Runtime", kRect)->GetInt(), 5);
}

TEST_F(ASManager, DestructionSavesNothing)
{
    Manager().AddNumberVariable(L"n", Page(), 1, L"N", kRect)->SetInt(2);
    Restart();
    EXPECT_TRUE(m_store.m_aWrites.empty());
}

TEST_F(ASManager, SaveAllWritesTheOthersAndReportsRefusedWrites)
{
    IPreferenceTab* pPage = Page();
    Manager().AddNumberVariable(L"first", pPage, 1, L"First", kRect);
    Manager().AddNumberVariable(L"refused", pPage, 2, L"Refused", kRect);
    Manager().AddNumberVariable(L"last", pPage, 3, L"Last", kRect);
    m_store.m_failing.insert(L"refused");
    try
    {
        Manager().SaveAll();
        ADD_FAILURE() << "a refused write was reported as saved";
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"refused"), std::wstring::npos);
    }
    EXPECT_EQ(m_store.Get(L"Variables", L"first"), L"INT:1");
    EXPECT_EQ(m_store.Get(L"Variables", L"last"), L"INT:3");
}

TEST_F(ASManager, SaveAllLeavesAnUntypedVariableAsStoredAndSavesTheRest)
{
    // Stored by a runtime-only variable, registered but not declared (yet) this run.
    Stored(L"was_runtime", L"RUNTIME:");
    IPreferenceVariable* pUntyped = Manager().RegisterVariable(L"was_runtime");
    ASSERT_EQ(pUntyped->GetType(), QM::SDK::QM_PV_NONE);
    EXPECT_THROW(pUntyped->ToRegString(), QM::Base::CCriticalError);
    Manager().AddNumberVariable(L"after", Page(), 4, L"After", kRect);

    EXPECT_NO_THROW(Manager().SaveAll());
    EXPECT_EQ(m_store.Get(L"Variables", L"was_runtime"), L"RUNTIME:");
    EXPECT_EQ(m_store.Get(L"Variables", L"after"), L"INT:4");

    // Marked runtime-only again, it writes its marker.
    pUntyped->SetRuntimeOnly(true);
    Manager().SaveAll();
    EXPECT_EQ(m_store.m_aWrites.back(), L"Variables/after=INT:4");
    EXPECT_EQ(m_store.m_aWrites[m_store.m_aWrites.size() - 2], L"Variables/was_runtime=RUNTIME:");
}

TEST_F(ASManager, NoStoreIsAClearErrorNotALostValue)
{
    CASManager orphan(nullptr);
    EXPECT_THROW(orphan.RegisterVariable(L"x"), QM::Base::CCriticalError);
    EXPECT_EQ(orphan.GetVariable(L"x"), nullptr);
    EXPECT_THROW(orphan.SaveAll(), QM::Base::CCriticalError);
    // Variables that need no store still work.
    IPreferenceVariable* pVar = orphan.CreateVariable(L"free");
    pVar->SetInt(1);
    pVar->Release();
}

TEST_F(ASManager, DestructionEndsEveryRegisteredVariable)
{
    IPreferenceVariable* pVar = Manager().RegisterVariable(L"v");
    boost::signals2::connection c = pVar->m_sigChanged.connect([](IPreferenceVariable*) {});
    IPreferenceTab* pPage = Page();
    m_pManager.reset();
    EXPECT_FALSE(QM::Base::IsAlive(pVar));
    EXPECT_FALSE(QM::Base::IsAlive(pPage));
    EXPECT_FALSE(c.connected());
}

// --- Pages ------------------------------------------------------------------

TEST_F(ASManager, PagesAreIdentifiedByTheirPath)
{
    IPreferenceTab* pGeneral = Manager().AddPreferenceTab(L"IDE/General");
    IPreferenceTab* pEditor = Manager().AddPreferenceTab(L"Editor/Settings");
    ASSERT_NE(pGeneral, nullptr);
    EXPECT_NE(pGeneral, pEditor);
    EXPECT_EQ(Manager().AddPreferenceTab(L"IDE/General"), pGeneral);
    EXPECT_EQ(Manager().GetPreferenceTab(L"IDE/General"), pGeneral);
    EXPECT_EQ(Manager().GetPreferenceTab(L"Editor/Settings"), pEditor);
    EXPECT_EQ(pGeneral->GetName(), L"IDE/General");
    // Paths compare exactly.
    EXPECT_EQ(Manager().GetPreferenceTab(L"ide/general"), nullptr);
    EXPECT_EQ(Manager().GetPreferenceTab(L"IDE/Portable"), nullptr);
    // The help page, the hot-key page and the colours page, which the manager makes itself,
    // come first.
    const std::vector<IPreferenceTab*> aTabs = Manager().GetPreferenceTabs();
    ASSERT_EQ(aTabs.size(), 5u);
    EXPECT_EQ(aTabs[0]->GetName(), L"Context Help/Settings");
    EXPECT_EQ(aTabs[1]->GetName(), L"IDE/HotKeys");
    EXPECT_EQ(aTabs[2]->GetName(), L"Editor/Colors");
    EXPECT_EQ(std::vector<IPreferenceTab*>(aTabs.begin() + 3, aTabs.end()),
              (std::vector<IPreferenceTab*>{pGeneral, pEditor}));
}

namespace
{
// A component's own page; reports its end.
class CCustomTab : public CPreferenceTab
{
public:
    CCustomTab(int* pnDestroyed) : CPreferenceTab(L"Custom/Page"), m_pnDestroyed(pnDestroyed) {}
    ~CCustomTab() override { ++*m_pnDestroyed; }
    int* m_pnDestroyed;
};
} // namespace

TEST_F(ASManager, CustomPagesJoinTheListAndBelongToTheManager)
{
    int nDestroyed = 0;
    IPreferenceTab* pGeneral = Page();
    auto* pCustom = new CCustomTab(&nDestroyed);
    Manager().AddCustomPreferenceTab(pCustom);
    // Handed over twice by mistake: listed twice, destroyed once.
    Manager().AddCustomPreferenceTab(pCustom);
    const std::vector<IPreferenceTab*> aTabs = Manager().GetPreferenceTabs();
    ASSERT_EQ(aTabs.size(), 6u); // after the help, hot-key and colours pages
    EXPECT_EQ(std::vector<IPreferenceTab*>(aTabs.begin() + 3, aTabs.end()),
              (std::vector<IPreferenceTab*>{pGeneral, pCustom, pCustom}));
    EXPECT_EQ(Manager().GetPreferenceTab(L"Custom/Page"), pCustom);
    EXPECT_THROW(Manager().AddCustomPreferenceTab(nullptr), QM::Base::CAccessViolation);
    m_pManager.reset();
    EXPECT_EQ(nDestroyed, 1);
}

TEST_F(ASManager, HooksOfLaterPartsAnswerWithoutSideEffects)
{
    EXPECT_EQ(Manager().GetHelpSettings(L"PHP"), nullptr);
    EXPECT_NE(Manager().GetColorSettings(), nullptr);
    EXPECT_EQ(Manager().ShowPreferences(L"IDE/General"), Win::IDCANCEL);
    EXPECT_EQ(Manager().ShowPreferences(), Win::IDCANCEL);
    Manager().Init();
    Manager().ConnectMainMenu();
    Manager().LoadAll();
    Manager().Reserved();
    EXPECT_TRUE(m_store.m_aWrites.empty());
}

// --- The real settings store --------------------------------------------------

TEST(ASManagerWithSettingsStore, ValuesSurviveAnotherProcessOpeningTheStore)
{
    const std::wstring sFile = Win::FromUtf8((PrefsTest::NewTempFolder("store") / "registry.db").string());
    const std::wstring sRoot = L"Software\\QmStudio\\Quillmere\\";
    {
        Win::CRegistry registry(sFile);
        CQMRegistryManager store(registry);
        store.Init(nullptr, sRoot);
        CASManager manager(nullptr, &store);
        IPreferenceTab* pPage = manager.AddPreferenceTab(L"IDE/General");
        manager
            .AddCheckBoxVariable(L"qm_allowmultiinstance", pPage, 0, L"Allow multiple instances",
                                 Win::RECT{10, 25, 300, 40})
            ->SetInt(1, false, true);
        manager.AddTextVariable(L"qm_ls_language", pPage, L"english", L"Language:", kRect, false)
            ->SetString(L"deutsch");
        manager.AddColorVariable(L"Readonly text color", L"Editor", SPrefColor{2, 0, 0x808080}, 2);
        manager.ApplyAll();
        EXPECT_EQ(store.ReadString(L"Variables", L"qm_allowmultiinstance"), L"INT:1");
    }
    Win::CRegistry registry(sFile);
    CQMRegistryManager store(registry);
    store.Init(nullptr, sRoot);
    // The values live where the system keeps them.
    EXPECT_EQ(store.ReadString(L"Variables", L"Editor:Readonly text color"), L"COLOR:8421504:TR");

    CASManager manager(nullptr, &store);
    EXPECT_EQ(manager.RegisterVariable(L"QM_ALLOWMULTIINSTANCE")->GetInt(), 1);
    EXPECT_EQ(manager.RegisterVariable(L"qm_ls_language")->GetString(), L"deutsch");
    EXPECT_EQ(manager.AddColorVariable(L"Readonly text color", L"Editor", SPrefColor{}, 2)->GetColor(),
              (SPrefColor{2, 0, 0x808080}));
}

// As the program starts, the variables' stored texts are read at once: each variable gets what
// a read of its own would give, and once the start is over (or anything is saved) variables
// registered later read what the store holds then.
TEST(ASManagerWithSettingsStore, StartupReadsGiveEachVariableItsOwnStoredText)
{
    const std::wstring sFile = Win::FromUtf8((PrefsTest::NewTempFolder("store") / "registry.db").string());
    Win::CRegistry registry(sFile);
    CQMRegistryManager store(registry);
    store.Init(nullptr, L"Software\\QmStudio\\Quillmere\\");
    const std::vector<std::pair<std::wstring, std::wstring>> aStored = {
        {L"editor_TabSize", L"INT:7"},
        {L"Editor:Background", L"COLOR:16777215:TR"},
        {L"qm_ls_language", L"deutsch \u00DF \U0001F600"},
        {L"back\\slash", L"INT:3"}, // a value name, not a deeper key
        {L"empty", L""},
    };
    for (const auto& [sName, sText] : aStored)
        ASSERT_EQ(store.WriteString(L"Variables", sName, sText), 0);
    const unsigned char aBytes[] = {'I', 'N', 'T', ':', '5', 0, 'x'};
    ASSERT_EQ(store.WriteBinary(L"Variables", L"bytes", aBytes, sizeof aBytes), 0);
    ASSERT_EQ(store.WriteString(L"Variables\\Deeper", L"editor_tabsize", L"INT:9"), 0);

    const std::vector<std::wstring> aAsked = {L"EDITOR_TABSIZE", L"editor:background", L"QM_LS_LANGUAGE",
                                              L"Back\\Slash",    L"empty",             L"bytes",
                                              L"missing"};
    CASManager single(nullptr, &store);
    CASManager atOnce(nullptr, &store);
    atOnce.SetStartupReads(true);
    for (const std::wstring& sName : aAsked)
        EXPECT_EQ(atOnce.RegisterVariable(sName)->ToRegString(), single.RegisterVariable(sName)->ToRegString())
            << Win::ToUtf8(sName);
    EXPECT_EQ(atOnce.GetVariable(L"editor_tabsize")->GetInt(), 7);
    EXPECT_EQ(atOnce.GetVariable(L"bytes")->GetInt(), 5);

    // Saved, or the start over: what the store holds now is read.
    ASSERT_EQ(store.WriteString(L"Variables", L"later", L"INT:1"), 0);
    atOnce.SaveAll();
    EXPECT_EQ(atOnce.RegisterVariable(L"later")->GetInt(), 1);
    CASManager started(nullptr, &store);
    started.SetStartupReads(true);
    started.RegisterVariable(L"editor_tabsize");
    started.SetStartupReads(false);
    ASSERT_EQ(store.WriteString(L"Variables", L"after start", L"INT:2"), 0);
    EXPECT_EQ(started.RegisterVariable(L"after start")->GetInt(), 2);
}
