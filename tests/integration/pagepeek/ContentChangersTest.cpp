// An edit in the CSS pane through the wired inspector in the running host: the element picked in
// the page, a character typed into a declaration of its rule from a linked style sheet; the
// sheet's document holds it as one undo step of its editor, and the inspector's page restyles.
// The content changers' gate and pairing over the pane's real parse, with a changer that counts.

#include "Interface/Editor/IWnd.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeToBufferCSSChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "Quillmere/View/QuillmereView.h"
#include "tests/integration/pagepeek/InspectorWiringHost.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace ContentChangersTest
{

using namespace InspectorWiringTest;

class ContentChangersHost : public InspectorWiringHost
{
protected:
    // The page's element of that id.
    std::shared_ptr<CHTMLDOMContentNode> Element(const std::wstring& sId)
    {
        return ElementOf(m_pStorage->GetHTMLDOMManager()->GetDOMContent(), sId);
    }
    // The element picked as a click in the page picks it: its CSS built, every pane shown it.
    bool Pick(const std::wstring& sId)
    {
        const std::shared_ptr<CHTMLDOMContentNode> pNode = Element(sId);
        if (!pNode)
            return false;
        m_pStorage->GetHighLighterManager()->HighLight(pNode, m_pStorage->GetHTMLDOMManager()->GetDOMContent(),
                                                       L"onmouseclick");
        // The pane's text is parsed before the user types into it: until then it is the
        // highlight's (state 3), which no edit follows.
        return !PaneText().empty() &&
               DocTest::PumpUntil([&] { return m_pStorage->GetDynCSSManager()->GetDynContent()->GetState() == 0; });
    }
};

TEST_F(ContentChangersHost, ACharacterTypedInThePaneIsOneUndoStepOfTheSheetAndRestylesThePage)
{
    Write(L"css/site.css", "/* site */\np.x { color: rgb(25, 0, 0); font-size: 64px; margin: 0 }\n");
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                       "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
                                       "</head><body><p id=\"last\" class=\"x\">text</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    QM::SDK::IDocument* pSheet = OpenDocumentOf(L"css/site.css");
    ASSERT_NE(pSheet, nullptr);
    QM::Editor::IViewEdit* pSheetEdit = pSheet->GetActiveView()->GetViewEdit();
    const std::wstring sBefore = TextOf(pSheet);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Pick(L"last") && PaneText().find(L"rgb(25, 0, 0") != std::wstring::npos; }))
        << Narrow(PaneText());
    EXPECT_EQ(Computed(L"last", L"color"), L"rgb(25, 0, 0)");
    int nWrites = 0;
    boost::signals2::scoped_connection c =
        pSheetEdit->GetDocBuffer()->sigBeforeTextInsert.connect([&](const auto&, int) { ++nWrites; });

    ASSERT_TRUE(CaretAfter(L"rgb(25")) << Narrow(PaneText());
    Shot(pSheet, "before");
    TypeInPane("5");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"rgb(255, 0, 0)") != std::wstring::npos; }))
        << Narrow(TextOf(pSheet)) << "\npane:\n" << Narrow(PaneText());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"last", L"color") == L"rgb(255, 0, 0)"; }))
        << Narrow(Computed(L"last", L"color"));
    Shot(pSheet, "after");
    // Written once, the rest of the sheet as it was.
    EXPECT_EQ(nWrites, 1);
    const std::wstring sAfter = TextOf(pSheet);
    EXPECT_EQ(sAfter.substr(0, 15), L"/* site */\np.x ") << Narrow(sAfter);
    // One undo step brings the sheet back.
    ASSERT_TRUE(pSheetEdit->GetUndoRedo()->CanUndo());
    pSheetEdit->GetUndoRedo()->Undo(pSheetEdit);
    EXPECT_EQ(TextOf(pSheet), sBefore);
    EXPECT_FALSE(pSheetEdit->GetUndoRedo()->CanUndo());
}

// The sheet's rules that the page and the file list for the element must be the same ones: an
// at-rule's block, a selector over two lines after a comment, ":where(...)" and ":not(...)" before
// a pseudo-element, as a real theme's sheet writes them.
TEST_F(ContentChangersHost, AnEditReachesThePageWhenTheElementsSheetHasAtRulesAndWhereSelectors)
{
    Write(L"blocks.css", "@charset \"UTF-8\";\n"
                         "@media (min-width: 1px) {\n  .wide { margin: 1px }\n}\n"
                         "@supports (display: grid) {\n  .grid { display: grid }\n}\n"
                         "/**\n * Paddings\n */\n"
                         ":where(.nav .item a:not(.button)),\n:where(.nav .sub a:not(.button)) {\n  padding: 0.5em;\n}\n"
                         ":where(.x) { border-style: none }\n"
                         ".drop:not(:focus)::first-letter {\n  float: left;\n}\n"
                         "p.x { color: rgb(25, 0, 0); font-size: 64px }\n"
                         "@keyframes spin {\n  from { opacity: 0 }\n  to { opacity: 1 }\n}\n");
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n"
                                       "<link rel=\"stylesheet\" href=\"blocks.css\">\n"
                                       "</head><body><div class=\"nav\"><p id=\"last\" class=\"x\">text</p></div>"
                                       "</body></html>\n"));
    ASSERT_TRUE(Wire());
    QM::SDK::IDocument* pSheet = OpenDocumentOf(L"blocks.css");
    ASSERT_NE(pSheet, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Pick(L"last") && PaneText().find(L"rgb(25, 0, 0") != std::wstring::npos; }))
        << Narrow(PaneText());
    // The file's rules are listed under their whole selectors, the at-rules' blocks under none.
    EXPECT_EQ(PaneText().find(L"@media"), std::wstring::npos) << Narrow(PaneText());
    EXPECT_EQ(PaneText().find(L"::first-letter"), std::wstring::npos) << Narrow(PaneText());
    CCSSChangeList* pChanges = m_pStorage->GetDOMChanger()->GetChangeList();
    const std::size_t nRecords = pChanges->GetRecords().size();

    ASSERT_TRUE(CaretAfter(L"rgb(25")) << Narrow(PaneText());
    TypeInPane("5");
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(pSheet).find(L"rgb(255, 0, 0)") != std::wstring::npos; }))
        << Narrow(TextOf(pSheet));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pChanges->GetRecords().size() > nRecords; }))
        << "awaited the page's record of the edit\npane:\n" << Narrow(PaneText());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"last", L"color") == L"rgb(255, 0, 0)"; }))
        << Narrow(Computed(L"last", L"color"));
}

TEST_F(ContentChangersHost, ACharacterTypedIntoAnInlineStyleGoesIntoTheAttributeAndThePage)
{
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head></head><body>\n"
                                       "<p id=\"last\" style=\"color: rgb(0, 0, 25)\">text</p>\n</body></html>\n"));
    ASSERT_TRUE(Wire());
    QM::Editor::IViewEdit* pSource = m_pDocument->GetActiveView()->GetViewEdit();
    const std::wstring sBefore = TextOf(m_pDocument);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Pick(L"last") && PaneText().find(L"rgb(0, 0, 25") != std::wstring::npos; }))
        << Narrow(PaneText());
    ASSERT_TRUE(CaretAfter(L"rgb(0, 0, 25")) << Narrow(PaneText());
    TypeInPane("5");
    // The attribute holds the declarations on one line, without the pane's braces.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return TextOf(m_pDocument).find(L"rgb(0, 0, 255)") != std::wstring::npos; }))
        << Narrow(TextOf(m_pDocument));
    const std::wstring sAfter = TextOf(m_pDocument);
    const std::size_t nStyle = sAfter.find(L"style=\"");
    ASSERT_NE(nStyle, std::wstring::npos);
    const std::wstring sValue = sAfter.substr(nStyle + 7, sAfter.find(L'"', nStyle + 7) - nStyle - 7);
    EXPECT_EQ(sValue.find_first_of(L"{}\n\t"), std::wstring::npos) << Narrow(sValue);
    // The page's element has its new style from the DOM changer.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Computed(L"last", L"color") == L"rgb(0, 0, 255)"; }))
        << Narrow(Computed(L"last", L"color"));
    pSource->GetUndoRedo()->Undo(pSource);
    EXPECT_EQ(TextOf(m_pDocument), sBefore);
}

// A changer that only counts what it is handed.
class CCountingChanger : public CCSSRuleChanger
{
public:
    explicit CCountingChanger(int nApplyAlways) { m_nApplyAlways = nApplyAlways; }
    void ChangeRule(CCSSStyleRuleWrap*, const std::wstring& sText) override { aRules.push_back(sText); }
    void ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText) override
    {
        aStyles.push_back(sText);
        pLastElement = pElement;
    }
    std::vector<std::wstring> aRules;
    std::vector<std::wstring> aStyles;
    CHtmlElementWraped* pLastElement = nullptr;
};

TEST_F(ContentChangersHost, TheGateAndThePairingAsATable)
{
    Write(L"site.css", "p { color: red }\n.x { margin: 0 }\n");
    ASSERT_TRUE(OpenPage(L"page.html", "<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"site.css\">\n"
                                       "</head><body><p id=\"last\" class=\"x\" style=\"padding: 0\">t</p></body></html>\n"));
    ASSERT_TRUE(Wire());
    // The linked sheet's rules come once the sheet has been read and parsed: a pick before that
    // shows the inline style alone.
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            return Pick(L"last") && PaneText().find(L"margin") != std::wstring::npos &&
                   PaneText().find(L"red") != std::wstring::npos;
        }))
        << Narrow(PaneText());
    CDynCSSCodeContent* pDyn = m_pStorage->GetDynCSSManager()->GetDynContent();
    CBufferCSSCodeContent* pCode = Opener()->GetBufferCSSCodeContent();
    auto top = pDyn->GetContentNodeTree()->begin();
    ASSERT_TRUE(top && top->first_child);
    const std::shared_ptr<CDynCSSCodeContentNode> pRoot = top->first_child->data;
    const auto pSection =
        std::dynamic_pointer_cast<CBufferCSSSectionNode>(m_binds.FindBind(pRoot.get(), pDyn)->GetNode(pCode));
    ASSERT_NE(pSection, nullptr);
    const auto& aPaneRules = pRoot->GetRules()->GetRules();
    const std::vector<std::shared_ptr<CBufferCSSRule>> aRules = pSection->GetRules();
    // The inline style first, then ".x" and "p".
    ASSERT_EQ(aRules.size(), 3u) << Narrow(PaneText());
    ASSERT_EQ(aPaneRules.size(), 3u);
    ASSERT_NE(aRules[0]->GetInlineStyle(), nullptr);
    CChangedRuleObserver observer(pDyn, pCode, &m_binds, nullptr);
    auto track = [&](std::size_t i)
    {
        observer.OnRuleTextChanged(aPaneRules[i]->GetCodeIterator()->data.m_ptStart);
        ASSERT_EQ(observer.GetTrackedRule(), aRules[i]);
    };

    const struct
    {
        const char* szWhat;
        int nApplyAlways, nState, nEdit, nLock, nSkip;
        bool bWritten;
        int nSkipAfter;
    } aCases[] = {
        {"the page's changer takes every edit", 1, 0, 0, 1, 1, true, 1},
        {"typed in the pane", 0, 1, 1, 0, 0, true, 0},
        {"the pane not edited", 0, 0, 1, 0, 0, false, 0},
        {"the pane without the keyboard", 0, 1, 0, 0, 0, false, 0},
        {"held", 0, 1, 1, 1, 0, false, 0},
        {"one skip asked for: used up", 0, 1, 1, 0, 1, false, 0},
        {"the skip is tested last", 0, 1, 0, 0, 1, false, 1},
    };
    track(1);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        auto pCounter = std::make_shared<CCountingChanger>(c.nApplyAlways);
        CDynCSSCodeToBufferCSSDOMContentChanger changer(&m_binds, pDyn, pCode, pCounter, &observer);
        pDyn->SetState(c.nState);
        pDyn->SetEditFlag(c.nEdit);
        pDyn->SetLockFlag(c.nLock);
        pDyn->SetSkipOnceFlag(c.nSkip);
        changer.Refill();
        EXPECT_EQ(pCounter->aRules.size(), c.bWritten ? 1u : 0u);
        EXPECT_TRUE(pCounter->aStyles.empty());
        EXPECT_EQ(pDyn->GetSkipOnceFlag(), c.nSkipAfter);
        EXPECT_EQ(changer.GetName(), L"DynCSSCodeToBufferCSSContentChanger");
    }
    pDyn->SetState(0);
    pDyn->SetLockFlag(0);
    pDyn->SetSkipOnceFlag(0);

    auto pCounter = std::make_shared<CCountingChanger>(1);
    CDynCSSCodeToBufferCSSDOMContentChanger changer(&m_binds, pDyn, pCode, pCounter, &observer);
    // A sheet's rule: its text through ChangeRule, kept as the rule's body and written text, and
    // the pane counts as edited.
    pDyn->SetEditFlag(0);
    changer.Refill();
    ASSERT_EQ(pCounter->aRules.size(), 1u);
    EXPECT_EQ(pCounter->aRules[0], aPaneRules[1]->GetRuleText());
    EXPECT_EQ(aRules[1]->GetRuleText(), aPaneRules[1]->GetRuleText());
    EXPECT_EQ(aRules[1]->GetCurrentStyleText(), aPaneRules[1]->GetRuleText());
    EXPECT_EQ(pDyn->GetEditFlag(), 1);
    // The inline style ("ELEMENT.STYLE") through ChangeElementStyle, with its element.
    track(0);
    changer.Refill();
    ASSERT_EQ(pCounter->aStyles.size(), 1u);
    EXPECT_EQ(pCounter->pLastElement, aRules[0]->GetInlineStyle().get());
    EXPECT_EQ(pCounter->aRules.size(), 1u);
    // A rule added in the pane: the lists differ and nothing is written.
    auto pShort = std::make_shared<CBufferCSSSectionNode>(pSection->GetElementId(), 0, 0);
    pShort->AddRule(aRules[0]);
    pShort->AddRule(aRules[1]);
    EXPECT_EQ(changer.ApplyRuleEdits(pRoot, pShort), pShort);
    EXPECT_EQ(pCounter->aStyles.size(), 1u);
    EXPECT_EQ(pCounter->aRules.size(), 1u);
}

} // namespace ContentChangersTest
