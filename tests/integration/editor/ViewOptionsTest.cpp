// The View menu's editor toggles, the zoom commands and the font sample of the preference page,
// over the running host's own editor preferences.

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Editor/Components/Editor/Commands/ViewOptionCmds.h"
#include "Editor/Components/Editor/FontPreview.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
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

// Puts the variable back as it was when the test is over.
struct SKeep
{
    explicit SKeep(IPreferenceVariable* p) : pVar(p), nValue(p->GetInt()) {}
    ~SKeep() { pVar->SetInt(nValue); }
    IPreferenceVariable* pVar;
    int nValue;
};

TEST(ViewOptions, TogglesFlipTheirPreferenceAndCheckItsCurrentValue)
{
    IPreferenceVariable* pGuides = Var(L"editor_iguides");
    SKeep keep(pGuides);
    CMenuViewPropItem toggle(L"Indent &Guides", pGuides, nullptr);
    EXPECT_EQ(toggle.GetCategory(), L"View");
    EXPECT_TRUE(toggle.GetDefaultHotKeys().empty());
    for (const auto& [nBefore, nAfter] : {std::pair{5, 0}, std::pair{0, 1}, std::pair{1, 0}})
    {
        pGuides->SetInt(nBefore);
        toggle.Execute(0);
        EXPECT_EQ(pGuides->GetInt(), nAfter) << nBefore;
        EXPECT_EQ(pGuides->GetInt(true), nAfter) << "the edited copy follows";
    }
    // An open preferences dialog's edit does not move the check mark.
    pGuides->SetInt(1);
    pGuides->SetInt(0, false, true);
    Win::CCmdUI ui;
    toggle.UpdateUI(&ui);
    EXPECT_EQ(ui.m_nCheck, 1);

    // A toggle that the views listen to changes them at once.
    IPreferenceVariable* pWrap = Var(L"editor_wordwrap");
    SKeep keepWrap(pWrap);
    CMenuViewPropItem wrap(L"Wor&d Wrap", pWrap, 'W', 3, nullptr);
    ASSERT_EQ(wrap.GetDefaultHotKeys().size(), 1u);
    EXPECT_EQ(wrap.GetDefaultHotKeys()[0].m_nModifiers, 3);
    pWrap->SetInt(0);
    wrap.Execute(0);
    EXPECT_TRUE(HostEditor().GetSettings()->GetWordWrap());
}

TEST(ViewOptions, ZoomStepsTheFontSizeWithinItsLimits)
{
    IPreferenceVariable* pSize = Var(L"editor_fontsize");
    SKeep keep(pSize);
    ISettings* pSettings = HostEditor().GetSettings();
    CIncreaseFontSizeCmd bigger(pSettings);
    CDecreaseFontSizeCmd smaller(pSettings);
    EXPECT_EQ(bigger.GetDefaultHotKeys()[0].m_nKey, 107);
    EXPECT_EQ(smaller.GetDefaultHotKeys()[0].m_nKey, 109);
    pSize->SetInt(10);
    bigger.Execute(0);
    EXPECT_EQ(pSize->GetInt(), 11);
    smaller.Execute(0);
    smaller.Execute(0);
    EXPECT_EQ(pSize->GetInt(), 9);
    pSize->SetInt(60);
    bigger.Execute(0);
    EXPECT_EQ(pSize->GetInt(), 60);
    pSize->SetInt(3);
    smaller.Execute(0);
    EXPECT_EQ(pSize->GetInt(), 3);
}

// A menu that lists what it was given, in order.
class CListingMenu : public QM::SDK::IMenuItem
{
public:
    void Release() override {}
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int) override
    {
        Insert(pCmd->GetCaption(), nPosition);
        m_aCommands.emplace_back(pCmd);
    }
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int nPosition) override
    {
        Insert(pCaption->GetCaption() + L">", nPosition);
        pCaption->Release();
        m_aSubMenus.push_back(boost::shared_ptr<CListingMenu>(new CListingMenu));
        return m_aSubMenus.back();
    }
    void AddSeparator(int nPosition) override { Insert(L"-", nPosition); }
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override { m_aEntries.clear(); }
    int GetItemCount() override { return static_cast<int>(m_aEntries.size()); }

    std::vector<std::wstring> m_aEntries;
    std::vector<boost::shared_ptr<CListingMenu>> m_aSubMenus;
    std::vector<std::shared_ptr<QM::SDK::ICommand>> m_aCommands;

private:
    void Insert(const std::wstring& s, int nPosition)
    {
        if (nPosition < 0 || nPosition > GetItemCount())
            m_aEntries.push_back(s);
        else
            m_aEntries.insert(m_aEntries.begin() + nPosition, s);
    }
};

TEST(ViewOptions, TheViewMenuGetsTheTogglesAtThreeAndZoomAtTheEnd)
{
    CListingMenu view;
    view.m_aEntries = {L"a", L"b", L"c", L"d"};
    FillEditorViewMenu(&view, HostEditor().GetSettings(),
                       {Var(L"editor_wordwrap"), Var(L"editor_showlinenumbers"), Var(L"editor_activeline"),
                        Var(L"editor_tabsspases"), Var(L"editor_iguides"), Var(L"editor_linebreak")});
    EXPECT_EQ(view.m_aEntries,
              (std::vector<std::wstring>{L"a", L"b", L"c", L"Wor&d Wrap", L"&Line Numbers", L"&Active Line",
                                         L"Tabs &and Spaces", L"Indent &Guides", L"Line Br&eaks", L"d", L"-",
                                         L"-", L"Zoom>"}));
    ASSERT_EQ(view.m_aSubMenus.size(), 1u);
    EXPECT_EQ(view.m_aSubMenus[0]->m_aEntries,
              (std::vector<std::wstring>{L"Increase font size", L"Decrease font size"}));
}

TEST(FontPreview, FollowsTheEditedFontAtOnce)
{
    IPreferenceVariable* aVars[] = {Var(L"editor_fontname"),    Var(L"editor_fontsize"),
                                    Var(L"editor_fontbold"),    Var(L"editor_fontitalic"),
                                    Var(L"editor_fontstriked"), Var(L"editor_fontunderline")};
    const std::wstring sFace = aVars[0]->GetString();
    SKeep keepSize(aVars[1]);
    SKeep keepBold(aVars[2]);
    Win::CWnd page;
    ASSERT_TRUE(page.Create(nullptr, 0, Win::RECT{0, 0, 450, 520}, Win::WS_POPUP | Win::WS_VISIBLE));
    auto* pPreview = new CFontPreview(aVars[0], aVars[1], aVars[2], aVars[3], aVars[4], aVars[5],
                                      Win::RECT{10, 440, 420, 490});
    aVars[1]->SetInt(12);
    aVars[2]->SetInt(1);
    ASSERT_EQ(pPreview->Create(&page, 7), 1);
    Win::CDC screen;
    const int nDpi = screen.GetDeviceCaps(Win::LOGPIXELSY);
    EXPECT_EQ(pPreview->GetLogFont().lfHeight, -Win::MulDiv(12, nDpi, 72));
    EXPECT_EQ(pPreview->GetLogFont().lfWeight, 700);

    // The dialog's controls change the edited copies; the sample follows before any confirmation.
    aVars[1]->SetInt(20, false, true);
    EXPECT_EQ(pPreview->GetLogFont().lfHeight, -Win::MulDiv(20, nDpi, 72));
    aVars[2]->SetInt(0, false, true);
    EXPECT_EQ(pPreview->GetLogFont().lfWeight, 400);
    aVars[0]->SetString(L"A Face Name Much Longer Than Thirty-One Characters", false, true);
    EXPECT_EQ(Win::GetFaceName(pPreview->GetLogFont()), L"A Face Name Much Longer Than Th");

    // A white box with the sample in the middle.
    QImage image(410, 50, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        Win::CImageDC dc(image);
        pPreview->GetArea().Paint(dc);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    bool bInk = false;
    for (int x = 150; x < 260 && !bInk; ++x)
        bInk = qGray(image.pixel(x, 25)) < 128;
    EXPECT_TRUE(bInk) << "the sample is drawn in the middle";
    aVars[0]->SetString(sFace, false, true);
    aVars[0]->DiscardEdit();
    aVars[1]->DiscardEdit();
    aVars[2]->DiscardEdit();
    pPreview->Release();
}

} // namespace
} // namespace QM::Editor::Test
