// The built-in providers over the committed indexes, as the program's loader reads them from the
// program folder: each index loads whole, each provider's known symbol gives the page it must,
// and every address a provider builds from its index under its default source is an https one.

#include "HelpLens/Components/HelpLensProviders.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace QM::DynHelp
{
namespace
{

struct SProvider
{
    const char* pszName;
    std::function<std::unique_ptr<CBuiltInHelpLens>()> fnMake;
    const wchar_t* pszWord;
    const wchar_t* pszContext;
    const wchar_t* pszCaption;
    const wchar_t* pszAddress;
};

template <class T> std::function<std::unique_ptr<CBuiltInHelpLens>()> Maker()
{
    return [] { return std::make_unique<T>(nullptr); };
}

const SProvider kProviders[] = {
    {"PHP", Maker<CPhpHelpLens>(), L"strlen", L"", L"strlen (string $string): int : PHP",
     L"https://www.php.net/manual/en/function.strlen.php"},
    {"HTML", Maker<CHtmlHelpLens>(), L"div", L"", L"div : HTML tag",
     L"https://developer.mozilla.org/docs/Web/HTML/Element/div"},
    {"MySQL", Maker<CMySQLHelpLens>(), L"select", L"", L"SELECT : MySQL",
     L"https://mariadb.com/docs/server/reference/sql-statements/data-manipulation/selecting-data/select"},
    {"JavaScript", Maker<CJSHelpLens>(), L"map", L"array.prototype", L"Array.prototype.map : JavaScript",
     L"https://developer.mozilla.org/docs/Web/JavaScript/Reference/Global_Objects/Array/map"},
    {"Node.js", Maker<CNodeJSHelpLens>(), L"readfile", L"fs", L"fs.readFile : Node.js",
     L"https://nodejs.org/docs/latest-v18.x/api/fs.html"},
    {"JSObjects", Maker<CJSCanvasHelpLens>(), L"write", L"document", L"Document.write : JSObjects",
     L"https://developer.mozilla.org/docs/Web/API/Document/write"},
    {"CSS", Maker<CCSSHelpLens>(), L"color", L"", L"color : CSS", L"https://developer.mozilla.org/docs/Web/CSS/color"},
    {"SCSS", Maker<CSCSSHelpLens>(), L"map.get", L"", L"map.get : SCSS",
     L"https://sass-lang.com/documentation/modules/map/"},
};

TEST(HelpLensData, EveryProviderLoadsItsIndexAndBuildsHttpsAddresses)
{
    for (const SProvider& provider : kProviders)
    {
        SCOPED_TRACE(provider.pszName);
        std::unique_ptr<CBuiltInHelpLens> pLens = provider.fnMake();
        ASSERT_NO_THROW(pLens->Init(nullptr)) << Win::ToUtf8(pLens->GetIndexFile());
        ASSERT_GT(pLens->GetIndex()->size(), 50u);

        std::vector<SHelpPage> pages;
        pLens->CSimpleHelpLens::FindTopics(provider.pszWord, pages, provider.pszContext);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.front().m_sCaption, provider.pszCaption);
        EXPECT_EQ(pages.front().m_sAddress, provider.pszAddress);

        // A topic whose link the address rule misses gives the bare site or nothing.
        std::size_t nBad = 0;
        std::wstring sFirstBad;
        for (const auto& [sKey, topic] : *pLens->GetIndex())
        {
            const std::wstring sAddress = pLens->MakeTopicUrl(sKey, topic);
            const bool bGood = sAddress.starts_with(L"https://") && !sAddress.ends_with(L".net/manual/en/") &&
                               sAddress != kMdnWebSite && sAddress != kMariaDbWebSite;
            if (!bGood && nBad++ == 0)
                sFirstBad = topic.m_sDisplay + L" -> " + sAddress;
        }
        EXPECT_EQ(nBad, 0u) << Win::ToUtf8(sFirstBad);
    }
}

} // namespace
} // namespace QM::DynHelp
