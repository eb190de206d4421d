// The generic preferences page: what it records and how it orders its
// variables; and page names and captions in another interface language.

#include "Quillmere/Preferences/PreferenceTab.h"

#include "Interface/Base/Exception.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Quillmere/Preferences/tests/TestEnvironment.h"
#include "Win/CodePage.h"

#include "Quillmere/Preferences/tests/RecordingControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using QM::SDK::CPreferenceTab;
using QM::SDK::CPreferenceVariable;
using QM::SDK::IPreferenceVariable;

namespace
{

struct SReleaser
{
    void operator()(QM::Base::IBase* p) const { p->Release(); }
};
template <class T> using Owned = std::unique_ptr<T, SReleaser>;

Owned<CPreferenceVariable> VarAt(const std::wstring& sName, int nLeft, int nTop)
{
    Owned<CPreferenceVariable> var(new CPreferenceVariable(sName));
    var->GetViewInfo()->SetRect(Win::RECT{nLeft, nTop, nLeft + 100, nTop + 15});
    return var;
}

using PrefsTest::CRecordingControl;

} // namespace

TEST(PreferenceTab, RecordsVariablesGroupsLabelsAndCustomControlsInOrder)
{
    Owned<CPreferenceTab> page(new CPreferenceTab(L"IDE/File Associations"));
    EXPECT_EQ(page->GetName(), L"IDE/File Associations");
    Owned<CPreferenceVariable> a = VarAt(L"a", 10, 10);
    Owned<CPreferenceVariable> b = VarAt(L"b", 10, 30);
    page->AddVariable(b.get());
    page->AddVariable(a.get());
    EXPECT_EQ(page->GetVariables(), (std::vector<IPreferenceVariable*>{b.get(), a.get()}));
    EXPECT_THROW(page->AddVariable(nullptr), QM::Base::CAccessViolation);

    page->AddLabel(Win::RECT{10, 50, 400, 70}, L"Portable mode keeps the settings beside the program.", 0);
    page->AddLabel(Win::RECT{10, 80, 20, 90}, L"Short", 1);
    ASSERT_EQ(page->GetLabels().size(), 2u);
    EXPECT_EQ(page->GetLabels()[0].m_rc, (Win::RECT{10, 50, 400, 70}));
    EXPECT_EQ(page->GetLabels()[0].m_sText, L"Portable mode keeps the settings beside the program.");
    EXPECT_EQ(page->GetLabels()[1].m_nAutoWidth, 1);

    std::vector<std::wstring> aLog;
    CRecordingControl list(L"list", &aLog);
    page->AddCustomControl(&list);
    EXPECT_EQ(page->GetCustomControls(), std::vector<QM::SDK::IPFCustomControl*>{&list});
    EXPECT_THROW(page->AddCustomControl(nullptr), QM::Base::CCriticalError);
}

TEST(PreferenceTab, EachGroupEndsTenPixelsAboveTheNext)
{
    Owned<CPreferenceTab> page(new CPreferenceTab(L"p"));
    page->AddGroup(10, L"General:");
    page->AddGroup(120, L"Files:");
    page->AddGroup(200, L"Other:");
    const auto& aGroups = page->GetGroups();
    ASSERT_EQ(aGroups.size(), 3u);
    EXPECT_EQ(aGroups[0].m_sCaption, L"General:");
    EXPECT_EQ(aGroups[0].m_nTop, 10);
    EXPECT_EQ(aGroups[0].m_nBottom, 110);
    EXPECT_EQ(aGroups[1].m_nTop, 120);
    EXPECT_EQ(aGroups[1].m_nBottom, 190);
    EXPECT_EQ(aGroups[2].m_nTop, 200);
    EXPECT_EQ(aGroups[2].m_nBottom, -1); // to the bottom of the page
}

TEST(PreferenceTab, OrderByPositionSortsRowsThenColumnsAndNumbersFromOne)
{
    Owned<CPreferenceTab> page(new CPreferenceTab(L"p"));
    Owned<CPreferenceVariable> first = VarAt(L"first", 10, 20);    // key 2010
    Owned<CPreferenceVariable> second = VarAt(L"second", 200, 18); // key 2000
    Owned<CPreferenceVariable> same1 = VarAt(L"same1", 5, 40);
    Owned<CPreferenceVariable> same2 = VarAt(L"same2", 5, 40);
    Owned<CPreferenceVariable> top = VarAt(L"top", 400, 0);
    for (CPreferenceVariable* p : {first.get(), second.get(), same1.get(), same2.get(), top.get()})
        page->AddVariable(p);
    EXPECT_FALSE(page->IsOrdered());
    page->OrderByPosition();
    EXPECT_TRUE(page->IsOrdered());
    EXPECT_EQ(page->GetVariables(), (std::vector<IPreferenceVariable*>{top.get(), second.get(), first.get(),
                                                                       same1.get(), same2.get()}));
    EXPECT_EQ(top->GetViewInfo()->GetTabIndex(), 1);
    EXPECT_EQ(second->GetViewInfo()->GetTabIndex(), 2);
    EXPECT_EQ(first->GetViewInfo()->GetTabIndex(), 3);
    EXPECT_EQ(same1->GetViewInfo()->GetTabIndex(), 4);
    EXPECT_EQ(same2->GetViewInfo()->GetTabIndex(), 5);
}

TEST(PreferenceTab, SetDefaultsResetsEveryVariableOfThePage)
{
    Owned<CPreferenceTab> page(new CPreferenceTab(L"p"));
    Owned<CPreferenceVariable> a = VarAt(L"a", 0, 0);
    Owned<CPreferenceVariable> b = VarAt(L"b", 0, 10);
    a->SetInt(1, true, false);
    a->SetInt(5);
    b->SetString(L"default", true, false);
    b->SetString(L"edited", false, true);
    page->AddVariable(a.get());
    page->AddVariable(b.get());
    int nChanged = 0;
    a->m_sigChanged.connect([&](IPreferenceVariable*) { ++nChanged; });
    page->SetDefaults();
    EXPECT_EQ(a->GetInt(), 1);
    EXPECT_EQ(b->GetString(true), L"default");
    EXPECT_EQ(nChanged, 1);
}

// --- Another interface language ----------------------------------------------

namespace
{
void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}
} // namespace

// The translation table is process-wide and only grows, so this is the one test
// that loads a language, and only texts no other test uses are translated.
TEST(PreferenceTranslation, PagesAndCaptionsCarryTheTranslatedTexts)
{
    const std::filesystem::path folder = PrefsTest::NewTempFolder("program");
    WriteFile(folder / "Data/Language/LangKeeper.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>"
              "<lang name=\"prefstest\" file=\"prefstest.xml\"/></LanguageSupport>\n");
    WriteFile(folder / "Data/Language/prefstest.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>"
              "<Lexem english=\"Translated/Page\" current=\"Übersetzt/Seite\"/>"
              "<Lexem english=\"Translated caption\" current=\"Übersetzte Beschriftung\"/>"
              "<Lexem english=\"Translated row\" current=\"Übersetzte Zeile\"/>"
              "<Lexem english=\"Translated description\" current=\"Übersetzte Beschreibung\"/>"
              "</LanguageSupport>\n");
    WriteFile(folder / "InterfaseLang.txt", "prefstest\n");
    QM::Polyglot::CPolyglot language(Win::FromUtf8(folder.string()), nullptr);
    ASSERT_EQ(QM::Polyglot::CPolyglot::LoadStr(std::wstring(L"Translated/Page")), L"Übersetzt/Seite")
        << "the language fixture was not loaded";

    PrefsTest::CFakeStore store;
    QM::SDK::CASManager manager(nullptr, &store);
    QM::SDK::IPreferenceTab* pPage = manager.AddPreferenceTab(L"Translated/Page");
    EXPECT_EQ(pPage->GetName(), L"Übersetzt/Seite");
    // Callers always ask by the English path.
    EXPECT_EQ(manager.GetPreferenceTab(L"Translated/Page"), pPage);
    EXPECT_EQ(manager.AddPreferenceTab(L"Translated/Page"), pPage);

    IPreferenceVariable* pVar =
        manager.AddCheckBoxVariable(L"translated_flag", pPage, 1, L"Translated caption", Win::RECT{});
    EXPECT_EQ(pVar->GetViewInfo()->GetCaption(), L"Übersetzte Beschriftung");
    pVar->GetPropInfo()->SetName(L"Translated row");
    pVar->GetPropInfo()->SetDescription(L"Translated description");
    EXPECT_EQ(pVar->GetPropInfo()->GetName(), L"Übersetzte Zeile");
    EXPECT_EQ(pVar->GetPropInfo()->GetDescription(), L"Übersetzte Beschreibung");

    // A group caption is kept in English: the page translates it when it draws the frame.
    pPage->AddGroup(0, L"Translated caption");
    EXPECT_EQ(dynamic_cast<CPreferenceTab&>(*pPage).GetGroups()[0].m_sCaption, L"Translated caption");
}
