// What the CSS pane's fillers make of texts: a style text split into declarations, and a page's
// style-sheet references resolved to the files of the CSS documents.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSUtil.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"
#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BufferCSSTextTest
{

using namespace QM::PagePeek;

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// The declarations as "index|name|value|!" (the last part for an important one).
struct CCollect : CCSSUtil::CCSSTextSplitHandler
{
    void OnDeclaration(const std::wstring& sName, const std::wstring& sValue, bool bImportant, int nIndex) override
    {
        a.push_back(std::to_wstring(nIndex) + L"|" + sName + L"|" + sValue + (bImportant ? L"|!" : L""));
    }
    std::vector<std::wstring> a;
};

TEST(BufferCSSText, AStyleTextSplitsIntoItsDeclarationsAsWritten)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szText;
        std::vector<std::wstring> aDeclarations;
    } aCases[] = {
        {"a run of semicolons is one cut", L"color:red;;margin:0", {L"0|color|red", L"1|margin|0"}},
        {"a colon in the value stays", L"background:url(c:/x.png)", {L"0|background|url(c:/x.png)"}},
        {"a data URI keeps its semicolon",
         L"background:url(data:image/png;base64,iVBO==);color:red",
         {L"0|background|url(data:image/png;base64,iVBO==)", L"1|color|red"}},
        {"and so does a quoted one", L"background:url(\"data:x;y\") ; content:'a;b'",
         {L"0|background|url(\"data:x;y\") ", L"1| content|'a;b'"}},
        {"a comment's semicolon cuts nothing", L"color:red /* one; two */;margin:0",
         {L"0|color|red /* one; two */", L"1|margin|0"}},
        {"a name alone is no declaration but keeps its number", L"color;margin:0", {L"1|margin|0"}},
        {"nothing is trimmed", L" color : red ", {L"0| color | red "}},
        {"important, in lower case only", L"color: red !important;margin:0 !IMPORTANT",
         {L"0|color| red !important|!", L"1|margin|0 !IMPORTANT"}},
        {"an empty text", L"", {}},
    };
    for (const SCase& c : aCases)
    {
        CCollect collect;
        CCSSUtil::SplitDeclarations(c.szText, collect);
        EXPECT_EQ(collect.a, c.aDeclarations) << c.szWhat;
    }

    // The buffer's handler gives the rule one declaration each, name and value as split.
    auto pRule = std::make_shared<CBufferCSSRule>(std::shared_ptr<CHtmlStyleSheetRuleWrap>(), 0);
    CBufferCSSTextSplitHandler handler(pRule, nullptr);
    CCSSUtil::SplitDeclarations(L"color:red;background:url(data:a;b) !important", handler);
    ASSERT_EQ(pRule->GetProperties().size(), 2u);
    EXPECT_EQ(pRule->GetProperties()[1]->GetName()->GetText(), L"background");
    EXPECT_EQ(pRule->GetProperties()[1]->GetValue()->GetText(), L"url(data:a;b) !important");
    EXPECT_TRUE(pRule->GetProperties()[1]->IsImportant());
    EXPECT_FALSE(pRule->GetProperties()[0]->IsImportant());
}

TEST(BufferCSSText, AStyleSheetReferenceNamesItsFileOrNone)
{
    struct SCase
    {
        const wchar_t* szFolder;
        const wchar_t* szReference;
        const wchar_t* szPath;
    } aCases[] = {
        {L"/site/page", L"css/site%20main.css", L"/site/page/css/site main.css"},
        {L"/site/page", L"./a.css", L"/site/page/a.css"},
        {L"/site/page", L"../b.css", L"/site/b.css"},
        {L"/site/page", L"css\\..\\theme\\w.css", L"/site/page/theme/w.css"},
        {L"/site/page", L"a.css?ver=6.4#top", L"/site/page/a.css"},
        {L"/site/page", L"/other/z.css", L"/other/z.css"},
        {L"/site/page", L"file:///site/x/d%20e.css", L"/site/x/d e.css"},
        {L"file:///site/my%20page/", L"c.css", L"/site/my page/c.css"},
        {L"/site/page", L"http://example.org/a.css", L""},
        {L"/site/page", L"https://example.org/a.css", L""},
        {L"/site/page", L"//cdn.example.org/a.css", L""},
        {L"/site/page", L"", L""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(StyleSheetFilePath(c.szFolder, c.szReference), c.szPath) << Narrow(c.szReference);
    EXPECT_TRUE(SameStyleSheetFile(StyleSheetFilePath(L"/site/page", L"./css/../a.css"), L"/site/page/a.css"));
    EXPECT_FALSE(SameStyleSheetFile(StyleSheetFilePath(L"/site/page", L"A.css"), L"/site/page/a.css"));
    EXPECT_FALSE(SameStyleSheetFile(L"", L""));
}

} // namespace BufferCSSTextTest
