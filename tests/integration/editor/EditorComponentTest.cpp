// The editor component as the host program loads it from Editor.so, and the
// editor settings it registers with the host's preferences service.

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Editor/Undo/Controller.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Lib/testing/TempFolder.h"
#include "Logger/Logger.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Gdi.h"
#include "Win/Library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace QM::Editor::Test
{

namespace
{

using QM::SDK::IPreferenceVariable;

IPreferenceVariable* Var(const std::wstring& sName)
{
    return HostVariable(sName);
}

// Puts a variable back to its default when the test ends.
struct SRestore
{
    explicit SRestore(std::vector<std::wstring> aNames) : m_aNames(std::move(aNames)) {}
    ~SRestore()
    {
        for (const auto& sName : m_aNames)
            Var(sName)->ResetToDefault();
    }
    std::vector<std::wstring> m_aNames;
};

// The editor's own entry, as the host found it in the program folder.
using TEntry = QM::SDK::IApplicationComponent* (*)();
TEntry EditorEntry()
{
    static Win::CLibrary library;
    if (!library.IsOpen())
    {
        EXPECT_TRUE(library.Open(Host().GetProgramFolder() + L"Editor.so")) << library.GetError();
        library.Detach();
    }
    return reinterpret_cast<TEntry>(library.GetSymbol("GetModuleComponent"));
}

TEST(EditorComponent, TheHostLoadsEditorSoAndFindsItUnderIEditor)
{
    CQuillmereApp& app = Host();
    ASSERT_TRUE(Win::FileExists(app.GetProgramFolder() + L"Editor.so"));
    auto pComponent = app.GetComponent(L"IEditor");
    ASSERT_NE(pComponent, nullptr);
    EXPECT_EQ(pComponent->GetComponentName(), L"IEditor");
    // The interface and its exceptions cross the library boundary.
    IEditor* pEditor = dynamic_cast<IEditor*>(pComponent.get());
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->m_nValid, 10);
    EXPECT_EQ(app.GetComponents(L"IEditor").size(), 1u);
    EXPECT_THROW(app.GetComponent(L"IEditor "), QM::Base::CCriticalError);
    // One clipboard for every view.
    EXPECT_NE(pEditor->GetClipboard(), nullptr);
    EXPECT_EQ(pEditor->GetClipboard(), pEditor->GetClipboard());
    // No document is open: the application's own answer reaches the caller.
    EXPECT_THROW(pEditor->GetActiveViewEdit(), QM::SDK::CNoSuchDocumentException);
    // The settings are the registered preferences.
    EXPECT_NE(app.GetASManager()->GetPreferenceTab(L"Editor/Settings"), nullptr);
    ASSERT_NE(pEditor->GetSettings(), nullptr);
}

TEST(EditorComponent, ControllersComeAndGoInAnyOrder)
{
    // A second editor made by the library's own entry, so that it can be destroyed here.
    std::unique_ptr<QM::SDK::IApplicationComponent> pComponent(EditorEntry()());
    auto* pEditor = dynamic_cast<IEditor*>(pComponent.get());
    auto* pOwner = dynamic_cast<IControllerOwner*>(pComponent.get());
    ASSERT_NE(pEditor, nullptr);
    ASSERT_NE(pOwner, nullptr);
    EXPECT_EQ(pOwner->GetApp(), nullptr);

    for (bool bFirstGoesFirst : {true, false})
    {
        IController* pFirst = pEditor->CreateController(L"one\ntwo");
        IController* pSecond = pEditor->CreateController(L"");
        EXPECT_NE(pFirst->GetDocBuffer(), pSecond->GetDocBuffer());
        (bFirstGoesFirst ? pFirst : pSecond)->Release();
        (bFirstGoesFirst ? pSecond : pFirst)->Release();
    }
    // With no controller left, a removal is a fault of the caller.
    try
    {
        pOwner->OnRemoveController(nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Can't remove controller"), std::wstring::npos);
    }
    // A controller that outlives its editor never calls it back.
    IController* pLate = pEditor->CreateController(L"late");
    pComponent.reset();
    EXPECT_NO_THROW(pLate->Release());
}

TEST(EditorSettings, AFirstStartHasTheDocumentedDefaults)
{
    ISettings* pSettings = HostEditor().GetSettings();
    EXPECT_TRUE(pSettings->GetWordWrap());
    EXPECT_TRUE(pSettings->GetShowLineNumbers());
    EXPECT_TRUE(pSettings->GetHighlightActiveLine());
    EXPECT_TRUE(pSettings->GetSmartHighlighting());
    EXPECT_TRUE(pSettings->GetAutoFill());
    EXPECT_TRUE(pSettings->GetAutoIndent());
    EXPECT_TRUE(pSettings->GetCodeFolding());
    EXPECT_FALSE(pSettings->GetShowIndentGuides());
    EXPECT_FALSE(pSettings->GetShowLineBreaks());
    EXPECT_FALSE(pSettings->GetShowTabsAndSpaces());
    EXPECT_FALSE(pSettings->GetIndentWithSpaces());
    EXPECT_FALSE(pSettings->GetOverwriteMode());
    EXPECT_EQ(pSettings->GetTabSize(), 4);
    EXPECT_EQ(Var(L"editor_highlightreadonly")->GetInt(), 1);
    EXPECT_EQ(Var(L"editor_macbackspace")->GetInt(), 0);
    EXPECT_EQ(Var(L"editor_fontsize")->GetInt(), 10);

    Win::LOGFONTW lf;
    pSettings->GetFont(lf);
    EXPECT_EQ(Win::GetFaceName(lf), L"Courier New");
    EXPECT_EQ(lf.lfHeight, -Win::MulDiv(10, Win::CDC().GetDeviceCaps(Win::LOGPIXELSY), 72));
    EXPECT_EQ(lf.lfWeight, Win::FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);

    // Colours, and the fixed selection colour.
    QM::SDK::SPrefColor color;
    EXPECT_EQ(pSettings->GetLineNumbersColor(color), (QM::SDK::SPrefColor{0, 0xFDFDFD, 0x7F7F00}));
    EXPECT_EQ(pSettings->GetWhitespaceColor(color).m_dwFlags, QM::SDK::PrefColorBackTransparent);
    EXPECT_EQ(pSettings->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(pSettings->GetDefaultTextColor(), 0u);
    EXPECT_EQ(pSettings->GetDifferentLineColor(), 0x6EA0F5u);
    EXPECT_EQ(pSettings->GetFakeLineColor(), 0xE1DC82u);
    EXPECT_EQ(pSettings->GetSelectionColor(), 0x6A240Au);
    EXPECT_NE(Host().GetASManager()->GetVariable(L"Editor:Find highlight color"), nullptr);
    EXPECT_NE(Host().GetASManager()->GetVariable(L"Editor:Pair highlight_fnt"), nullptr);
}

TEST(EditorSettings, StoredValuesOutsideTheLimitsAreReadWithinThem)
{
    SRestore restore({L"editor_tabsize", L"editor_fontsize"});
    ISettings* pSettings = HostEditor().GetSettings();
    IPreferenceVariable* pTab = Var(L"editor_tabsize");
    const std::pair<int, int> tabs[] = {{0, 4}, {-3, 4}, {1, 1}, {8, 8}, {32, 32}, {33, 32}, {1000000, 32}};
    for (const auto& [nStored, nRead] : tabs)
    {
        pTab->FromRegString(L"INT:" + std::to_wstring(nStored), false);
        EXPECT_EQ(pSettings->GetTabSize(), nRead) << nStored;
    }

    IPreferenceVariable* pSize = Var(L"editor_fontsize");
    Win::LOGFONTW lf;
    const int nDpi = Win::CDC().GetDeviceCaps(Win::LOGPIXELSY);
    const std::pair<int, int> sizes[] = {{0, 3}, {-50, 3}, {12, 12}, {500000, 60}};
    for (const auto& [nStored, nRead] : sizes)
    {
        pSize->FromRegString(L"INT:" + std::to_wstring(nStored), false);
        EXPECT_EQ(pSettings->GetPlainFont(lf).lfHeight, -Win::MulDiv(nRead, nDpi, 72)) << nStored;
    }

    // Zooming stays within 3 to 60 whatever the step.
    const std::tuple<int, int, int> zooms[] = {{60, 1, 60}, {10, -100, 3},    {10, 2, 12},
                                               {3, -1, 3},  {500000, -1, 59}, {10, 2147483647, 60}};
    for (const auto& [nFrom, nDelta, nTo] : zooms)
    {
        pSize->FromRegString(L"INT:" + std::to_wstring(nFrom), false);
        pSettings->ChangeFontSize(nDelta);
        EXPECT_EQ(pSize->GetInt(), nTo) << nFrom << " " << nDelta;
    }
}

TEST(EditorSettings, EachChangeRaisesItsSignalsInOrder)
{
    SRestore restore({L"editor_fontname", L"editor_fontsize", L"editor_fontbold", L"editor_fontitalic",
                      L"editor_fontunderline", L"editor_fontstriked", L"editor_wordwrap", L"editor_tabsize",
                      L"editor_codefolding", L"editor_showlinenumbers", L"editor_iguides",
                      L"editor_autofill"});
    ISettings* pSettings = HostEditor().GetSettings();
    std::vector<std::string> seen;
    std::vector<boost::signals2::scoped_connection> connections;
    auto record = [&](boost::signals2::signal<void()>& signal, const char* szName)
    { connections.emplace_back(signal.connect([&seen, szName] { seen.emplace_back(szName); })); };
    record(pSettings->sigFontChanged, "font");
    record(pSettings->sigFontChangedAfter, "font after");
    record(pSettings->sigLineNumbersChanged, "line numbers");
    record(pSettings->sigActiveLineChanged, "active line");
    record(pSettings->sigLineBreaksChanged, "line breaks");
    record(pSettings->sigTabsAndSpacesChanged, "tabs and spaces");
    record(pSettings->sigWordWrapChanged, "word wrap");
    record(pSettings->sigOverwriteModeChanged, "overwrite");
    record(pSettings->sigTabSizeChanged, "tab size");
    connections.emplace_back(pSettings->sigCodeFoldingChanged.connect(
        [&seen](bool bOn) { seen.emplace_back(bOn ? "folding on" : "folding off"); }));

    struct SCase
    {
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> font = {"font", "font after"};
    const SCase cases[] = {
        {[] { Var(L"editor_fontname")->SetString(L"DejaVu Sans Mono"); }, font},
        {[] { Var(L"editor_fontsize")->SetInt(14); }, font},
        {[] { Var(L"editor_fontbold")->SetInt(1); }, font},
        {[] { Var(L"editor_fontitalic")->SetInt(1); }, font},
        {[] { Var(L"editor_fontunderline")->SetInt(1); }, font},
        {[] { Var(L"editor_fontstriked")->SetInt(1); }, font},
        {[=] { pSettings->ChangeFontSize(1); }, font},
        {[=] { pSettings->SetWordWrap(false); }, {"word wrap"}},
        {[=] { pSettings->SetShowLineNumbers(false); }, {"line numbers", "line numbers"}},
        {[] { Var(L"editor_tabsize")->SetInt(8); }, {"tab size"}},
        {[] { Var(L"editor_codefolding")->SetInt(0); }, {"folding off"}},
        {[] { Var(L"editor_activeline")->SetInt(0); }, {"active line"}},
        {[] { Var(L"editor_linebreak")->SetInt(1); }, {"line breaks"}},
        {[] { Var(L"editor_tabsspases")->SetInt(1); }, {"tabs and spaces"}},
        {[=] { pSettings->SetOverwriteMode(true); }, {"overwrite"}},
        {[=] { pSettings->SetOverwriteMode(true); }, {}},
        {[=] { pSettings->SetOverwriteMode(false); }, {"overwrite"}},
        // Read when needed, nothing to announce.
        {[] { Var(L"editor_iguides")->SetInt(1); }, {}},
        {[] { Var(L"editor_autofill")->SetInt(0); }, {}},
    };
    int nCase = 0;
    for (const SCase& c : cases)
    {
        seen.clear();
        c.change();
        EXPECT_EQ(seen, c.expected) << "case " << nCase;
        ++nCase;
    }

    // The styled font follows the style switches; the plain one never does.
    Win::LOGFONTW lf;
    pSettings->GetFont(lf);
    EXPECT_EQ(Win::GetFaceName(lf), L"DejaVu Sans Mono");
    EXPECT_EQ(lf.lfWeight, Win::FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    pSettings->GetPlainFont(lf);
    EXPECT_EQ(lf.lfWeight, 0);
    EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfHeight, -Win::MulDiv(15, Win::CDC().GetDeviceCaps(Win::LOGPIXELSY), 72));
}

} // namespace
} // namespace QM::Editor::Test
