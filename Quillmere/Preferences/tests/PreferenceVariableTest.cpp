// Preference variables: the three copies, the setters' rules, both signals,
// the stored text form and the description records.

#include "Quillmere/Preferences/PreferenceVariable.h"

#include "Interface/Base/Exception.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using QM::SDK::CPreferenceVariable;
using QM::SDK::IPreferenceVariable;
using QM::SDK::SPrefColor;

namespace
{

const SPrefColor kFreshColor{QM::SDK::PrefColorBackTransparent, 0xFFFFFFFF, 0xFFFFFFFF};

// Records every signal of one variable as "changed" / "edit", with the
// argument checked to be the variable itself.
struct SRecorder
{
    explicit SRecorder(IPreferenceVariable& var) : m_pVar(&var)
    {
        m_aConnections.push_back(var.m_sigChanged.connect(
            [this](IPreferenceVariable* p)
            { m_aEvents.push_back(p == m_pVar ? L"changed" : L"changed(wrong variable)"); }));
        m_aConnections.push_back(var.m_sigEditChanged.connect(
            [this](IPreferenceVariable* p)
            { m_aEvents.push_back(p == m_pVar ? L"edit" : L"edit(wrong variable)"); }));
    }
    IPreferenceVariable* m_pVar;
    std::vector<std::wstring> m_aEvents;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

using Events = std::vector<std::wstring>;

// The variables are released by their owner, never deleted.
struct SReleaser
{
    void operator()(CPreferenceVariable* p) const { p->Release(); }
};
using VarPtr = std::unique_ptr<CPreferenceVariable, SReleaser>;

VarPtr MakeVar(const std::wstring& sName = L"test_var")
{
    return VarPtr(new CPreferenceVariable(sName));
}

} // namespace

TEST(PreferenceVariable, FreshVariableHoldsTheInitialValuesInEveryCopy)
{
    VarPtr var = MakeVar(L"editor_tabsize");
    EXPECT_EQ(var->GetName(), L"editor_tabsize");
    EXPECT_EQ(var->GetType(), QM::SDK::QM_PV_NONE);
    EXPECT_EQ(var->GetUserData(), 3);
    EXPECT_EQ(var->m_nValid, QM::Base::kValidAlive);
    EXPECT_FALSE(var->IsLoaded());
    for (const auto& [bEdited, bDefault] : {std::pair{false, false}, {true, false}, {false, true}})
    {
        EXPECT_EQ(var->GetInt(bEdited, bDefault), 0);
        EXPECT_EQ(var->GetColor(bEdited, bDefault), kFreshColor);
    }
    // An untyped variable has neither a text nor a stored form.
    EXPECT_THROW(var->GetString(), QM::Base::CWorkError);
    EXPECT_THROW(var->ToRegString(), QM::Base::CCriticalError);
}

TEST(PreferenceVariable, GetStringOnAnotherTypeRaisesTheWorkErrorWithTheCheckText)
{
    for (auto set :
         std::vector<std::function<void(IPreferenceVariable&)>>{[](IPreferenceVariable& v) { v.SetInt(1); },
                                                                [](IPreferenceVariable& v) {
                                                                    v.SetColor(SPrefColor{0, 1, 2});
                                                                }})
    {
        VarPtr var = MakeVar();
        set(*var);
        try
        {
            var->GetString();
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CWorkError& e)
        {
            EXPECT_NE(e.GetMessage().find(L"m_vType == QM_PV_STRING"), std::wstring::npos)
                << e.GetNarrowMessage();
            EXPECT_NE(e.GetFile().find("PreferenceVariable"), std::string::npos);
            EXPECT_GT(e.GetLine(), 0);
        }
    }
    // The other getters read their representation whatever the type.
    VarPtr var = MakeVar();
    var->SetString(L"text");
    EXPECT_EQ(var->GetString(), L"text");
    EXPECT_EQ(var->GetInt(), 0);
}

TEST(PreferenceVariable, ToRegStringOfAnUntypedVariableNamesTheFault)
{
    VarPtr var = MakeVar();
    try
    {
        var->ToRegString();
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"CPreferenceVariable::ToRegString - Undefined Type"),
                  std::wstring::npos);
    }
}

// The same rules hold for each setter; the table runs them all. Values are
// numbered: setter n puts the n-th value of its type, Text(n) is how the
// getter's result of that value reads.
struct SSetterCase
{
    const char* m_pszName;
    QM::SDK::EPrefVarType m_eType;
    std::function<void(IPreferenceVariable&, int, bool, bool)> m_set;
    std::function<std::wstring(const IPreferenceVariable&, bool, bool)> m_get;
    std::function<std::wstring(int)> m_text;
    std::wstring m_sFresh; // the representation of a fresh variable
};

void PrintTo(const SSetterCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszName;
}

class PreferenceVariableSetter : public ::testing::TestWithParam<SSetterCase>
{
};

TEST_P(PreferenceVariableSetter, EditChangesOnlyTheEditedCopyAndKeepsTheType)
{
    const SSetterCase& c = GetParam();
    VarPtr var = MakeVar();
    c.m_set(*var, 1, false, false);
    SRecorder rec(*var);
    c.m_set(*var, 2, false, true);
    EXPECT_EQ(rec.m_aEvents, Events{L"edit"});
    EXPECT_EQ(c.m_get(*var, true, false), c.m_text(2));
    EXPECT_EQ(c.m_get(*var, false, false), c.m_text(1));
    EXPECT_EQ(c.m_get(*var, false, true), c.m_sFresh);

    VarPtr untyped = MakeVar();
    c.m_set(*untyped, 2, false, true);
    EXPECT_EQ(untyped->GetType(), QM::SDK::QM_PV_NONE);
}

TEST_P(PreferenceVariableSetter, DefaultWithoutStoredValueBecomesCurrentAndFiresOnce)
{
    const SSetterCase& c = GetParam();
    VarPtr var = MakeVar();
    SRecorder rec(*var);
    c.m_set(*var, 4, true, false);
    EXPECT_EQ(rec.m_aEvents, Events{L"changed"});
    ASSERT_EQ(var->GetType(), c.m_eType);
    EXPECT_EQ(c.m_get(*var, false, true), c.m_text(4));
    EXPECT_EQ(c.m_get(*var, false, false), c.m_text(4));
    EXPECT_EQ(c.m_get(*var, true, false), c.m_text(4));
}

TEST_P(PreferenceVariableSetter, DefaultAfterAStoredValueChangesOnlyTheDefault)
{
    const SSetterCase& c = GetParam();
    VarPtr stored = MakeVar();
    c.m_set(*stored, 7, false, false);
    VarPtr var = MakeVar();
    var->FromRegString(stored->ToRegString(), false);
    ASSERT_TRUE(var->IsLoaded());
    SRecorder rec(*var);
    c.m_set(*var, 3, true, false);
    EXPECT_TRUE(rec.m_aEvents.empty());
    EXPECT_EQ(var->GetType(), c.m_eType);
    EXPECT_EQ(c.m_get(*var, false, false), c.m_text(7));
    EXPECT_EQ(c.m_get(*var, true, false), c.m_text(7));
    EXPECT_EQ(c.m_get(*var, false, true), c.m_text(3));
}

TEST_P(PreferenceVariableSetter, CurrentSetOvertakesAPendingEditAndLeavesTheDefault)
{
    const SSetterCase& c = GetParam();
    VarPtr var = MakeVar();
    c.m_set(*var, 3, false, true);
    SRecorder rec(*var);
    c.m_set(*var, 5, false, false);
    EXPECT_EQ(rec.m_aEvents, Events{L"changed"});
    ASSERT_EQ(var->GetType(), c.m_eType);
    EXPECT_EQ(c.m_get(*var, false, false), c.m_text(5));
    EXPECT_EQ(c.m_get(*var, true, false), c.m_text(5));
    EXPECT_EQ(c.m_get(*var, false, true), c.m_sFresh);
}

TEST_P(PreferenceVariableSetter, StoredFormRoundTrips)
{
    const SSetterCase& c = GetParam();
    for (int n : {0, 1, -1, 12345})
    {
        VarPtr var = MakeVar();
        c.m_set(*var, n, false, false);
        VarPtr back = MakeVar();
        back->FromRegString(var->ToRegString(), false);
        EXPECT_EQ(back->GetType(), c.m_eType) << var->ToRegString();
        EXPECT_EQ(c.m_get(*back, false, false), c.m_text(n)) << var->ToRegString();
    }
}

std::wstring ColorText(const SPrefColor& c)
{
    return std::to_wstring(c.m_dwFlags) + L"/" + std::to_wstring(c.m_crBack) + L"/" +
           std::to_wstring(c.m_crFore);
}

INSTANTIATE_TEST_SUITE_P(
    AllSetters, PreferenceVariableSetter,
    ::testing::Values(
        SSetterCase{"Int", QM::SDK::QM_PV_INT,
                    [](IPreferenceVariable& v, int n, bool d, bool e) { v.SetInt(n * 11, d, e); },
                    [](const IPreferenceVariable& v, bool e, bool d)
                    { return std::to_wstring(v.GetInt(e, d)); },
                    [](int n) { return std::to_wstring(n * 11); }, L"0"},
        SSetterCase{"String", QM::SDK::QM_PV_STRING,
                    [](IPreferenceVariable& v, int n, bool d, bool e)
                    { v.SetString(L"value:" + std::to_wstring(n), d, e); },
                    [](const IPreferenceVariable& v, bool e, bool d) { return v.GetString(e, d); },
                    [](int n) { return L"value:" + std::to_wstring(n); }, L""},
        // Colours alternate the transparency flags, so both channels' "TR" forms are exercised.
        SSetterCase{"Color", QM::SDK::QM_PV_COLOR,
                    [](IPreferenceVariable& v, int n, bool d, bool e)
                    {
                        v.SetColor(SPrefColor{Win::DWORD(n & 3), n & 2 ? 0 : Win::COLORREF(n * 3),
                                              n & 1 ? 0 : Win::COLORREF(n * 2)},
                                   d, e);
                    },
                    [](const IPreferenceVariable& v, bool e, bool d) { return ColorText(v.GetColor(e, d)); },
                    [](int n)
                    {
                        return ColorText(SPrefColor{Win::DWORD(n & 3), n & 2 ? 0 : Win::COLORREF(n * 3),
                                                    n & 1 ? 0 : Win::COLORREF(n * 2)});
                    },
                    ColorText(kFreshColor)}),
    [](const ::testing::TestParamInfo<SSetterCase>& info) { return std::string(info.param.m_pszName); });

TEST(PreferenceVariable, CommitEditMakesAPendingEditCurrentOnce)
{
    VarPtr var = MakeVar();
    var->SetInt(3);
    SRecorder rec(*var);
    var->SetInt(5, false, true);
    EXPECT_EQ(var->GetInt(), 3);
    EXPECT_EQ(var->GetInt(true), 5);
    EXPECT_TRUE(var->CommitEdit());
    EXPECT_EQ(var->GetInt(), 5);
    EXPECT_FALSE(var->CommitEdit());
    EXPECT_EQ(rec.m_aEvents, (Events{L"edit", L"changed"}));
}

TEST(PreferenceVariable, CommitEditLooksOnlyAtTheRepresentationOfTheType)
{
    // An integer variable whose edited text differs has nothing to commit.
    VarPtr var = MakeVar();
    var->SetInt(3);
    var->SetString(L"other", false, true);
    SRecorder rec(*var);
    EXPECT_FALSE(var->CommitEdit());
    EXPECT_TRUE(rec.m_aEvents.empty());

    // A colour commit compares every field.
    VarPtr color = MakeVar();
    color->SetColor(SPrefColor{0, 1, 2});
    color->SetColor(SPrefColor{1, 1, 2}, false, true);
    EXPECT_TRUE(color->CommitEdit());
    EXPECT_EQ(color->GetColor(), (SPrefColor{1, 1, 2}));

    // An untyped variable is never committed, whatever its edited copy holds.
    VarPtr untyped = MakeVar();
    untyped->SetInt(9, false, true);
    SRecorder recUntyped(*untyped);
    EXPECT_FALSE(untyped->CommitEdit());
    EXPECT_EQ(untyped->GetInt(), 0);
    EXPECT_TRUE(recUntyped.m_aEvents.empty());
}

TEST(PreferenceVariable, DiscardEditRestoresEveryRepresentationSilently)
{
    VarPtr var = MakeVar();
    var->SetInt(3);
    var->SetInt(5, false, true);
    var->SetColor(SPrefColor{1, 2, 3}, false, true);
    SRecorder rec(*var);
    var->DiscardEdit();
    EXPECT_EQ(var->GetInt(true), 3);
    EXPECT_EQ(var->GetColor(true), kFreshColor);
    EXPECT_TRUE(rec.m_aEvents.empty());

    // A pending edit in any representation is thrown away, whatever the type.
    VarPtr text = MakeVar();
    text->SetString(L"a");
    text->SetString(L"b", false, true);
    text->SetInt(5, false, true);
    text->DiscardEdit();
    EXPECT_EQ(text->GetString(true), L"a");
    EXPECT_EQ(text->GetInt(true), 0);
}

TEST(PreferenceVariable, DefaultOperationsMoveTheRightCopiesAndFireTheRightSignals)
{
    VarPtr var = MakeVar();
    var->SetInt(1, true, false);
    var->SetInt(2);
    var->SetInt(3, false, true);

    {
        SRecorder rec(*var);
        var->EditDefault();
        EXPECT_EQ(rec.m_aEvents, Events{L"edit"});
        EXPECT_EQ(var->GetInt(true), 1);
        EXPECT_EQ(var->GetInt(), 2);
    }
    {
        var->SetInt(3, false, true);
        SRecorder rec(*var);
        var->ResetToDefault();
        EXPECT_EQ(rec.m_aEvents, (Events{L"changed", L"edit"}));
        EXPECT_EQ(var->GetInt(), 1);
        EXPECT_EQ(var->GetInt(true), 1);
    }
    {
        var->SetInt(8);
        SRecorder rec(*var);
        var->SetDefaultFromCurrent();
        EXPECT_TRUE(rec.m_aEvents.empty());
        EXPECT_EQ(var->GetInt(false, true), 8);
    }
}

TEST(PreferenceVariable, ChangedSignalSeesOnlyLaterSets)
{
    VarPtr var = MakeVar();
    var->SetInt(1);
    std::vector<int> aSeen;
    boost::signals2::scoped_connection c =
        var->m_sigChanged.connect([&](IPreferenceVariable* p) { aSeen.push_back(p->GetInt()); });
    EXPECT_TRUE(aSeen.empty());
    var->SetInt(2);
    var->SetInt(2); // every set fires, changed value or not
    EXPECT_EQ(aSeen, (std::vector<int>{2, 2}));
}

TEST(PreferenceVariable, SlotsRunInConnectionOrderInsideTheSetter)
{
    VarPtr var = MakeVar();
    std::vector<std::wstring> aOrder;
    var->m_sigChanged.connect([&](IPreferenceVariable* p)
                              { aOrder.push_back(L"a" + std::to_wstring(p->GetInt())); });
    var->m_sigChanged.connect([&](IPreferenceVariable* p)
                              { aOrder.push_back(L"b" + std::to_wstring(p->GetInt())); });
    var->SetInt(4);
    aOrder.push_back(L"after");
    EXPECT_EQ(aOrder, (std::vector<std::wstring>{L"a4", L"b4", L"after"}));
}

namespace
{
// A subscriber of the kind components are: trackable, bound with boost::bind.
struct CSubscriber : boost::signals2::trackable
{
    void OnChanged(IPreferenceVariable*) { ++(*m_pnCalls); }
    int* m_pnCalls;
};
} // namespace

TEST(PreferenceVariable, TrackableSubscriberIsDisconnectedWhenItDies)
{
    VarPtr var = MakeVar();
    int nCalls = 0;
    {
        CSubscriber sub;
        sub.m_pnCalls = &nCalls;
        var->m_sigChanged.connect(boost::bind(&CSubscriber::OnChanged, &sub, boost::placeholders::_1));
        var->SetInt(1);
    }
    var->SetInt(2);
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(var->m_sigChanged.num_slots(), 0u);
}

TEST(PreferenceVariable, DestructionDisconnectsAndMarksTheVariableDead)
{
    auto* var = new CPreferenceVariable(L"v");
    boost::signals2::connection c = var->m_sigChanged.connect([](IPreferenceVariable*) {});
    boost::signals2::connection e = var->m_sigEditChanged.connect([](IPreferenceVariable*) {});
    ASSERT_TRUE(QM::Base::IsAlive(var));
    var->Release();
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(e.connected());
    EXPECT_FALSE(QM::Base::IsAlive(var));
}

TEST(PreferenceVariable, ToRegStringWritesTheStoredForms)
{
    struct SCase
    {
        std::function<void(IPreferenceVariable&)> m_set;
        std::wstring m_sExpected;
    };
    const std::vector<SCase> aCases = {
        {[](IPreferenceVariable& v) { v.SetInt(0); }, L"INT:0"},
        {[](IPreferenceVariable& v) { v.SetInt(-42); }, L"INT:-42"},
        {[](IPreferenceVariable& v) { v.SetInt(INT_MIN); }, L"INT:-2147483648"},
        {[](IPreferenceVariable& v) { v.SetString(L""); }, L""},
        {[](IPreferenceVariable& v) { v.SetString(L"a:b INT:1"); }, L"a:b INT:1"},
        {[](IPreferenceVariable& v) {
             v.SetColor(SPrefColor{2, 0x00FF00, 0x0000FF});
         },
         L"COLOR:255:TR"},
        {[](IPreferenceVariable& v) {
             v.SetColor(SPrefColor{1, 0xFF0000, 5});
         },
         L"COLOR:TR:16711680"},
        {[](IPreferenceVariable& v) {
             v.SetColor(SPrefColor{3, 1, 1});
         },
         L"COLOR:TR:TR"},
        // The untouched colour is all bits set: written signed.
        {[](IPreferenceVariable& v) {
             v.SetColor(SPrefColor{0, 0xFFFFFFFF, 0xFFFFFFFF});
         },
         L"COLOR:-1:-1"},
        {[](IPreferenceVariable& v) { v.SetRuntimeOnly(true); }, L"RUNTIME:"},
        {[](IPreferenceVariable& v)
         {
             v.SetInt(5);
             v.SetRuntimeOnly(true);
         },
         L"RUNTIME:"},
        // The stored form follows the edited copy.
        {[](IPreferenceVariable& v)
         {
             v.SetInt(5);
             v.SetInt(6, false, true);
         },
         L"INT:6"},
    };
    for (const SCase& c : aCases)
    {
        VarPtr var = MakeVar();
        c.m_set(*var);
        EXPECT_EQ(var->ToRegString(), c.m_sExpected);
    }
}

TEST(PreferenceVariable, FromRegStringParsesLikeTheWindowsProgram)
{
    struct SCase
    {
        std::wstring m_sText;
        QM::SDK::EPrefVarType m_eType;
        int m_nInt;             // checked for INT
        SPrefColor m_color;     // checked for COLOR
        std::wstring m_sString; // checked for STRING
    };
    using enum QM::SDK::EPrefVarType;
    const std::vector<SCase> aCases = {
        {L"INT:7", QM_PV_INT, 7, {}, {}},
        {L"INT:  -12abc", QM_PV_INT, -12, {}, {}},
        {L"INT:+3", QM_PV_INT, 3, {}, {}},
        {L"INT:x1", QM_PV_INT, 0, {}, {}},
        {L"INT:", QM_PV_INT, 0, {}, {}},
        {L"INT:99999999999", QM_PV_INT, INT_MAX, {}, {}},
        {L"INT:-99999999999", QM_PV_INT, INT_MIN, {}, {}},
        {L"COLOR:TR:16711680", QM_PV_COLOR, 0, {1, 0xFF0000, 0}, {}},
        {L"COLOR:255:TR", QM_PV_COLOR, 0, {2, 0, 255}, {}},
        {L"COLOR:5", QM_PV_COLOR, 0, {0, 5, 5}, {}},
        {L"COLOR:TR", QM_PV_COLOR, 0, {3, 0, 0}, {}},
        {L"COLOR:-1:-1", QM_PV_COLOR, 0, {0, 0xFFFFFFFF, 0xFFFFFFFF}, {}},
        {L"COLOR:1:2:3", QM_PV_COLOR, 0, {0, 2, 1}, {}},
        {L"COLOR:", QM_PV_COLOR, 0, {0, 0, 0}, {}},
        // Only a prefix at the very start counts.
        {L"xINT:5", QM_PV_STRING, 0, {}, L"xINT:5"},
        {L" COLOR:5", QM_PV_STRING, 0, {}, L" COLOR:5"},
        {L"int:5", QM_PV_STRING, 0, {}, L"int:5"},
        {L"C:/Program Files/php", QM_PV_STRING, 0, {}, L"C:/Program Files/php"},
        {L"RUNTIME", QM_PV_STRING, 0, {}, L"RUNTIME"},
        {L"", QM_PV_STRING, 0, {}, L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_sText.begin(), c.m_sText.end()));
        VarPtr var = MakeVar();
        var->FromRegString(c.m_sText, false);
        ASSERT_EQ(var->GetType(), c.m_eType);
        EXPECT_EQ(var->IsLoaded(), !c.m_sText.empty());
        for (bool bEdited : {false, true})
        {
            if (c.m_eType == QM_PV_INT)
            {
                EXPECT_EQ(var->GetInt(bEdited), c.m_nInt);
            }
            else if (c.m_eType == QM_PV_COLOR)
            {
                EXPECT_EQ(var->GetColor(bEdited), c.m_color);
            }
            else
            {
                EXPECT_EQ(var->GetString(bEdited), c.m_sString);
            }
        }
    }
}

TEST(PreferenceVariable, FromRegStringEditOnlyLeavesTheCurrentCopy)
{
    VarPtr var = MakeVar();
    var->SetInt(3);
    SRecorder rec(*var);
    var->FromRegString(L"INT:9", true);
    EXPECT_EQ(var->GetInt(true), 9);
    EXPECT_EQ(var->GetInt(), 3);
    EXPECT_TRUE(rec.m_aEvents.empty());
    var->FromRegString(L"INT:10", false);
    EXPECT_EQ(var->GetInt(), 10);
    EXPECT_TRUE(rec.m_aEvents.empty());
}

TEST(PreferenceVariable, EmptyStoredTextRestoresTheDefaultOfATypedVariable)
{
    VarPtr var = MakeVar();
    var->SetInt(4, true, false);
    var->SetInt(9);
    var->FromRegString(L"", false);
    EXPECT_EQ(var->GetType(), QM::SDK::QM_PV_INT);
    EXPECT_EQ(var->GetInt(), 4);
    EXPECT_EQ(var->GetInt(true), 4);
    EXPECT_FALSE(var->IsLoaded());
    // ... and so a later declaration still sets the value.
    var->SetInt(6, true, false);
    EXPECT_EQ(var->GetInt(), 6);
}

TEST(PreferenceVariable, RuntimeTextIsNoValue)
{
    VarPtr var = MakeVar();
    var->FromRegString(L"RUNTIME:", false);
    EXPECT_EQ(var->GetType(), QM::SDK::QM_PV_NONE);
    EXPECT_FALSE(var->IsLoaded());
    // The declared default is therefore in force.
    var->SetInt(12, true, false);
    EXPECT_EQ(var->GetInt(), 12);

    VarPtr typed = MakeVar();
    typed->SetString(L"keep");
    typed->FromRegString(L"RUNTIME:", false);
    EXPECT_EQ(typed->GetString(), L"keep");
}

TEST(PreferenceVariable, ColorDeclarationTypesTheVariableEvenWhenTheStoredValueWins)
{
    // A colour stored in a form that reads as text stays a colour variable once declared,
    // so it is saved as a colour again.
    VarPtr var = MakeVar();
    var->FromRegString(L"garbage", false);
    var->SetColor(SPrefColor{0, 1, 2}, true, false);
    EXPECT_EQ(var->GetType(), QM::SDK::QM_PV_COLOR);
    EXPECT_EQ(var->GetColor(false, true), (SPrefColor{0, 1, 2}));

    // Integers and texts keep the stored type.
    VarPtr num = MakeVar();
    num->FromRegString(L"garbage", false);
    num->SetInt(1, true, false);
    EXPECT_EQ(num->GetType(), QM::SDK::QM_PV_STRING);
}

TEST(PreferenceVariable, ViewInfoRecordsThePageControl)
{
    VarPtr var = MakeVar();
    QM::SDK::IVarViewInfo* pView = var->GetViewInfo();
    EXPECT_EQ(pView->GetOwner(), var.get());
    EXPECT_EQ(pView->GetKind(), 0);
    EXPECT_EQ(pView->GetRect(), Win::RECT{});
    EXPECT_EQ(pView->GetCaption(), L"");
    EXPECT_FALSE(pView->IsBrowseFolder() || pView->IsBrowseFile());

    pView->SetCaption(L"Tab size:", 1);
    pView->SetRect(Win::RECT{10, 20, 300, 40});
    pView->SetControlWidth(50);
    pView->SetBrowseFolder();
    pView->SetBrowseFile(L"exe", L"Programs|*.exe||");
    pView->SetItems({L"a", L"b"}, 1);
    EXPECT_EQ(pView->GetCaption(), L"Tab size:");
    EXPECT_EQ(pView->GetCaptionAbove(), 1);
    EXPECT_EQ(pView->GetRect(), (Win::RECT{10, 20, 300, 40}));
    EXPECT_EQ(pView->GetControlWidth(), 50);
    EXPECT_TRUE(pView->IsBrowseFolder());
    EXPECT_TRUE(pView->IsBrowseFile());
    EXPECT_EQ(pView->GetDefaultExtension(), L"exe");
    EXPECT_EQ(pView->GetFilter(), L"Programs|*.exe||");
    EXPECT_EQ(pView->GetItems(), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(pView->GetEditable(), 1);

    // Choosing the kind clears both browse buttons.
    pView->SetKind(QM::SDK::PrefViewEdit);
    EXPECT_EQ(pView->GetKind(), 1);
    EXPECT_FALSE(pView->IsBrowseFolder());
    EXPECT_FALSE(pView->IsBrowseFile());
}

TEST(PreferenceVariable, PropInfoRecordsTheGridRow)
{
    VarPtr var = MakeVar();
    QM::SDK::IPropInfo* pProp = var->GetPropInfo();
    EXPECT_EQ(pProp->GetOwner(), var.get());
    EXPECT_FALSE(pProp->IsBrowse() || pProp->IsReadOnly() || pProp->IsCheckBox());
    EXPECT_EQ(pProp->GetPasswordChar(), 0);

    pProp->SetName(L"Host");
    pProp->SetDescription(L"The server's name");
    pProp->SetBrowse(1);
    pProp->SetItems({L"x"}, 0);
    pProp->SetReadOnly();
    pProp->SetCheckBox();
    pProp->SetPasswordChar(L'*');
    EXPECT_EQ(pProp->GetName(), L"Host");
    EXPECT_EQ(pProp->GetDescription(), L"The server's name");
    EXPECT_TRUE(pProp->IsBrowse());
    EXPECT_EQ(pProp->GetBrowseMode(), 1);
    EXPECT_EQ(pProp->GetItems(), std::vector<std::wstring>{L"x"});
    EXPECT_EQ(pProp->GetItemsEditable(), 0);
    EXPECT_TRUE(pProp->IsReadOnly());
    EXPECT_TRUE(pProp->IsCheckBox());
    EXPECT_EQ(pProp->GetPasswordChar(), L'*');
}

TEST(PreferenceVariable, PageAndGridInfoAreMadeAtTheFirstAskAndKeptAfter)
{
    // Most variables are never shown by a page or a grid of their own: their info is made only
    // when asked for, and from then on every ask finds the same one with what was set on it.
    VarPtr var = MakeVar();
    EXPECT_FALSE(var->IsSecret());
    QM::SDK::IVarViewInfo* pView = var->GetViewInfo();
    pView->SetCaption(L"Port:", 0);
    EXPECT_EQ(var->GetViewInfo(), pView);
    EXPECT_EQ(var->GetViewInfo()->GetCaption(), L"Port:");
    // The view's info does not make the variable secret; a password character on its grid row does.
    EXPECT_FALSE(var->IsSecret());
    QM::SDK::IPropInfo* pProp = var->GetPropInfo();
    EXPECT_FALSE(var->IsSecret());
    pProp->SetPasswordChar(L'*');
    EXPECT_EQ(var->GetPropInfo(), pProp);
    EXPECT_TRUE(var->IsSecret());
}
