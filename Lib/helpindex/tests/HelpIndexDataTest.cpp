// The committed help indexes under Data/ContextHelp/ as the reader reads them: each parses
// whole, declares its web source, and the symbols at a caret find their topics through the
// context rule in the display texts the generator wrote.

#include "Lib/helpindex/SimpleHelpLens.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

namespace QM::DynHelp
{
namespace
{

// The address is the link under the declared web source, else the topic's own location.
class CDataLens : public CSimpleHelpLens
{
public:
    CDataLens(const char* pszFile, std::wstring sHost)
        : CSimpleHelpLens(nullptr), m_sFile(Win::FromUtf8(std::string(QM_SOURCE_ROOT "/Data/ContextHelp/") + pszFile)),
          m_sHost(std::move(sHost))
    {
    }
    std::wstring MakeTopicUrl(const std::wstring&, const SHelpTopic& topic) override
    {
        auto itSource = GetSources().find(m_sHost);
        if (itSource != GetSources().end())
        {
            auto itLink = topic.m_links.find(itSource->second);
            if (itLink != topic.m_links.end())
                return itLink->second;
        }
        auto itOwn = topic.m_links.find(L"");
        return itOwn == topic.m_links.end() ? L"" : itOwn->second;
    }
    std::wstring GetIndexFile() override { return m_sFile; }
    IHelpLensSettings* GetSettings() override { return nullptr; }
    std::wstring GetTitle() override { return L" : Data"; }
    bool IsCurrentLanguage() override { return true; }
    bool DeclaresHost() const { return GetSources().count(m_sHost) == 1; }

private:
    std::wstring m_sFile;
    std::wstring m_sHost;
};

TEST(HelpIndexData, EachIndexParsesDeclaresItsSourceAndFindsKnownSymbols)
{
    struct SCase
    {
        const char* pszFile;
        const wchar_t* pszHost;
        std::size_t nMinTopics;
        const wchar_t* pszWord;
        const wchar_t* pszContext;
        const wchar_t* pszCaptionStart;
        const wchar_t* pszAddress;
    };
    const SCase cases[] = {
        {"php.xml", L"www.php.net", 3000, L"strlen", L"", L"strlen (string $string): int", L"function.strlen.php"},
        {"php.xml", L"www.php.net", 3000, L"getmessage", L"exception", L"Exception::getMessage (): string",
         L"exception.getmessage.php"},
        {"php.xml", L"www.php.net", 3000, L"countable", L"", L"Countable interface", L"class.countable.php"},
        {"html401.xml", L"developer.mozilla.org", 100, L"table", L"", L"table", L"/docs/Web/HTML/Element/table"},
        {"csshelp.xml", L"developer.mozilla.org", 300, L"color", L"", L"color", L"/docs/Web/CSS/color"},
        {"jshelp.xml", L"developer.mozilla.org", 300, L"from", L"array", L"Array.from",
         L"/docs/Web/JavaScript/Reference/Global_Objects/Array/from"},
        {"jsobjects.xml", L"developer.mozilla.org", 3000, L"write", L"document", L"Document.write",
         L"https://developer.mozilla.org/docs/Web/API/Document/write"},
        {"scsshlp.xml", L"sass-lang.com", 100, L"map.get", L"", L"map.get",
         L"https://sass-lang.com/documentation/modules/map/"},
        {"mysql50.xml", L"mariadb.com", 500, L"select", L"", L"SELECT",
         L"/docs/server/reference/sql-statements/data-manipulation/selecting-data/select"},
        {"nodejshelp.xml", L"nodejs.org", 1000, L"readfile", L"fs", L"fs.readFile",
         L"https://nodejs.org/docs/latest-v18.x/api/fs.html"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszFile);
        CDataLens lens(c.pszFile, c.pszHost);
        ASSERT_NO_THROW(lens.Init(nullptr));
        EXPECT_TRUE(lens.DeclaresHost());
        EXPECT_GE(lens.GetIndex()->size(), c.nMinTopics);

        std::vector<SHelpPage> pages;
        lens.FindTopics(c.pszWord, pages, c.pszContext);
        ASSERT_FALSE(pages.empty()) << Win::ToUtf8(c.pszWord);
        EXPECT_EQ(pages[0].m_sCaption, std::wstring(c.pszCaptionStart) + L" : Data");
        EXPECT_EQ(pages[0].m_sAddress, c.pszAddress);
    }
}

} // namespace
} // namespace QM::DynHelp
