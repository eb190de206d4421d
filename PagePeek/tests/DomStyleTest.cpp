// Styles, style sheets, rules, the view's computed style and the window through the wrappers,
// over fixture pages in the real engine.

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/tests/DomTestPage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace DomTest;
using namespace QM::PagePeek;

class DomStyles : public CPageFixture
{
};

TEST_F(DomStyles, StyleTextDeclarationsAreSplitAtTheirFirstColon)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='d'>x</div></body></html>"));
    auto pStyle = std::unique_ptr<CStyleWrap>(ById(L"d")->GetStyle());
    ASSERT_TRUE(pStyle);
    struct SCase
    {
        const wchar_t* pszText;
        int nIndex;
        const wchar_t* pszName;
        const wchar_t* pszValue;
        const wchar_t* pszDeclaration;
    };
    const SCase aCases[] = {
        {L"color: red;margin: 0", 1, L"margin", L" 0", L"margin: 0"},
        {L"color: red;margin: 0", 0, L"color", L" red", L"color: red"},
        {L"color: red;margin: 0", 2, L"", L"", L""},
        // A colon in the value stays in the value.
        {L"background: url(http://example.com/a.png)", 0, L"background", L" url(http://example.com/a.png)",
         L"background: url(http://example.com/a.png)"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToOsPath(c.pszText));
        pStyle->SetCssText(c.pszText);
        EXPECT_EQ(pStyle->GetCssText(), c.pszText);
        SStyleProperty property;
        property.sName = L"left over";
        pStyle->GetProperty(c.nIndex, property);
        EXPECT_EQ(property.sName, c.pszName);
        EXPECT_EQ(property.sValue, c.pszValue);
        EXPECT_EQ(property.sDeclaration, c.pszDeclaration);
    }
    // A declaration without a colon is no declaration.
    pStyle->SetCssText(L"color: red;broken");
    SStyleProperty property;
    EXPECT_THROW(pStyle->GetProperty(1, property), QM::Base::CCriticalError);
    // What was set reached the page.
    pStyle->SetCssText(L"color: rgb(1, 2, 3)");
    EXPECT_EQ(std::unique_ptr<CComputedStyleWrap>(
                  std::unique_ptr<CHtmlViewWrap>(Document()->CreateView())->GetComputedStyle(ById(L"d"), L""))
                  ->GetPosition(),
              L"static");
    EXPECT_EQ(ById(L"d")->GetAttribute(L"style"), L"color: rgb(1, 2, 3);");
}

TEST_F(DomStyles, TheComputedStyleAndThePseudoElementRefusal)
{
    ASSERT_TRUE(LoadHtml("<html><body>"
                         "<div id='k' style='margin-left:auto;margin-top:-7px;padding:4px 9px;position:relative;"
                         "border-left:3px solid red;width:100px'>x</div></body></html>"));
    auto pView = std::unique_ptr<CHtmlViewWrap>(Document()->CreateView());
    EXPECT_THROW(pView->GetComputedStyle(ById(L"k"), L"first-line"), QM::Base::CNotImplementedYetError);
    auto pStyle = std::unique_ptr<CComputedStyleWrap>(pView->GetComputedStyle(ById(L"k"), L""));
    ASSERT_TRUE(pStyle);
    EXPECT_EQ(pStyle->GetPosition(), L"relative");
    EXPECT_EQ(pStyle->GetBorderLeftWidth(), L"3px");
    EXPECT_EQ(pStyle->GetPaddingTop(), 4);
    EXPECT_EQ(pStyle->GetPaddingLeft(), 9);
    EXPECT_EQ(pStyle->GetMarginTop(), -7);
    // A margin given as a keyword: its computed length, which the engine gives in pixels.
    EXPECT_GE(pStyle->GetMarginLeft(), 0);
}

TEST_F(DomStyles, SheetsRulesAndTheirTexts)
{
    ASSERT_TRUE(LoadHtml("<html><head><style id='s'>p { color: red; } .a { margin: 1px; }</style></head>"
                         "<body><p class='a'>x</p></body></html>"));
    auto pDocument = Document();
    const auto aSheets = pDocument->GetStyleSheets();
    ASSERT_EQ(aSheets.size(), 1u);
    EXPECT_EQ(aSheets[0]->GetHref(), L"");
    auto aRules = aSheets[0]->GetRules();
    ASSERT_EQ(aRules.size(), 2u);
    EXPECT_EQ(aRules[0]->GetSelectorText(), L"p");
    CCSSStyleRuleWrap* pRuleStyle = aRules[1]->GetStyle();
    ASSERT_NE(pRuleStyle, nullptr);
    EXPECT_EQ(pRuleStyle->GetSelectorText(), L".a");
    EXPECT_EQ(pRuleStyle->GetStyleText(), L"margin: 1px;");
    pRuleStyle->SetStyleText(L"{margin: 2px;}");
    EXPECT_EQ(pRuleStyle->GetStyleText(), L"margin: 2px;");
    pRuleStyle->SetStyleText(L"padding: 3px;");
    EXPECT_EQ(pRuleStyle->GetStyleText(), L"padding: 3px;");
    auto pParent = std::unique_ptr<CHtmlStyleSheetWrap>(pRuleStyle->GetParentStyleSheet());
    ASSERT_TRUE(pParent);
    EXPECT_EQ(pParent->GetRules().size(), 2u);
    aRules[0]->SetSelectorText(L"div");
    EXPECT_EQ(aRules[0]->GetSelectorText(), L"div");

    // The STYLE element gives the same sheet.
    auto pStyleElement = std::unique_ptr<CHtmlStyleElementWraped>(ById(L"s")->AsStyleElement());
    ASSERT_TRUE(pStyleElement);
    auto pSheet = std::unique_ptr<CHtmlStyleSheetWrap>(pStyleElement->GetStyleSheet());
    ASSERT_TRUE(pSheet);
    EXPECT_EQ(pSheet->GetRules().size(), 2u);
    EXPECT_FALSE(ById(L"s")->AsLinkElement());

    // A sheet's text replaced as a whole; an empty selector reads "*".
    pSheet->SetCssText(L"* { color: blue; }");
    const auto aNew = Document()->GetStyleSheets()[0]->GetRules();
    ASSERT_EQ(aNew.size(), 1u);
    EXPECT_EQ(aNew[0]->GetSelectorText(), L"*");
}

// MSHTML's index: the place among the document's sheets; one out of their range puts the sheet
// last.
TEST_F(DomStyles, ANewSheetTakesItsIndexAmongTheDocumentsSheets)
{
    const std::wstring sCss = Web::WriteUniqueTempFile(L"dom-", L".css", "em { color: green }");
    const struct
    {
        const wchar_t* pszUrl;
        int nIndex;
        std::size_t nPlace;
    } aCases[] = {{L"", 0, 0}, {L"", 1, 1}, {L"", 2, 2}, {L"", -1, 2}, {L"", 7, 2}, {nullptr, 0, 0}, {nullptr, -1, 2}};
    for (const auto& c : aCases)
    {
        const std::wstring sUrl = c.pszUrl ? std::wstring(c.pszUrl) : L"file://" + sCss;
        SCOPED_TRACE(Win::ToOsPath(sUrl) + " at " + std::to_string(c.nIndex));
        ASSERT_TRUE(LoadHtml("<html><head><style>p { margin: 1px }</style><style>b { margin: 2px }</style></head>"
                             "<body><p>x</p></body></html>"));
        auto pDocument = Document();
        auto pNew = std::unique_ptr<CHtmlStyleSheetWrap>(pDocument->CreateStyleSheet(sUrl, c.nIndex));
        ASSERT_TRUE(pNew);
        EXPECT_EQ(pNew->GetHref(), sUrl);
        const auto aSheets = pDocument->GetStyleSheets();
        ASSERT_EQ(aSheets.size(), 3u);
        EXPECT_EQ(static_cast<CHtmlStyleSheetIE*>(aSheets[c.nPlace].get())->GetNative(),
                  static_cast<CHtmlStyleSheetIE*>(pNew.get())->GetNative());
        EXPECT_EQ(pNew->GetRules().size(), c.pszUrl ? 0u : 1u) << "a linked sheet is there once loaded, readable from a file page";
        // A new text: the STYLE element's sheet made anew, a linked sheet's rules replaced in place.
        pNew->SetCssText(L"i { color: red } u { color: blue }");
        const auto aRules = pNew->GetRules();
        ASSERT_EQ(aRules.size(), 2u);
        EXPECT_EQ(aRules[1]->GetSelectorText(), L"u");
        EXPECT_EQ(pDocument->GetStyleSheets().size(), 3u);
    }
}

TEST_F(DomStyles, TheWindowScrollsAndTheLocationIsThePagesAddress)
{
    ASSERT_TRUE(LoadHtml("<!DOCTYPE html><html><body style='height:5000px'>x</body></html>"));
    auto pDocument = Document();
    auto pWindow = std::unique_ptr<CHtmlWindowWrap>(pDocument->GetWindow());
    ASSERT_TRUE(pWindow);
    pWindow->ScrollTo(0, 600);
    EXPECT_EQ(pDocument->GetDocumentElement()->GetScrollTop(), 600);
    auto pLocation = std::unique_ptr<CHtmlLocationWrap>(pDocument->GetLocation());
    ASSERT_TRUE(pLocation);
    EXPECT_EQ(pLocation->GetHref().rfind(L"file:///", 0), 0u) << Win::ToOsPath(pLocation->GetHref());
}

} // namespace
