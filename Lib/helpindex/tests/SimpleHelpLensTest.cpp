// The help-index reader: what each element adds to the topic table, the
// context rule of the search, the caption lookup of the index bar, and what
// a missing or broken index leaves behind.

#include "Lib/helpindex/SimpleHelpLens.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace QM::DynHelp
{
namespace
{

// A provider over a given file whose address is the topic's own location and
// its links as "name=location" after a "#", so a test sees both.
class CFileLens : public CSimpleHelpLens
{
public:
    CFileLens(std::wstring sFile, IHelpLensSettings* pSettings = nullptr)
        : CSimpleHelpLens(nullptr), m_sFile(std::move(sFile)), m_pSettings(pSettings)
    {
    }
    std::wstring MakeTopicUrl(const std::wstring&, const SHelpTopic& topic) override
    {
        std::wstring sAddress;
        for (const auto& [sName, sLocation] : topic.m_links)
            sAddress += (sName.empty() ? L"" : L"#" + sName + L"=") + sLocation;
        return sAddress;
    }
    std::wstring GetIndexFile() override { return m_sFile; }
    IHelpLensSettings* GetSettings() override { return m_pSettings; }
    std::wstring GetTitle() override { return L" : Test"; }
    bool IsCurrentLanguage() override { return true; }

    using CSimpleHelpLens::GetSources;

private:
    std::wstring m_sFile;
    IHelpLensSettings* m_pSettings;
};

class CSettingsProbe : public IHelpLensSettings
{
public:
    explicit CSettingsProbe(CFileLens*& pLens) : m_pLens(pLens) {}
    void AddPreferences(QM::SDK::IApplication*) override
    {
        // Registered before the index is read: the table is still empty.
        m_nTopicsSeen = static_cast<int>(m_pLens->GetIndex()->size());
        ++m_nCalls;
    }
    CFileLens*& m_pLens;
    int m_nCalls = 0;
    int m_nTopicsSeen = -1;
};

const char* const kIndex = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<help>
  <link name="early" location="nowhere"/>
  <root name="php" dispname="www.php.net"/>
  <root name="other" dispname="www.php.net"/>
  <topic name="count" dispname="count (Countable|array $value, int $mode = COUNT_NORMAL): int" location="function.count.php"/>
  <topic name="strlen" dispname="strlen (string $string): int" location="function.strlen.php">
    <link name="php" location="strlen-web"/>
    <link name="php" location="second-ignored"/>
  </topic>
  <topic name="write" dispname="document.write" location="Document/write"/>
  <topic name="write" dispname="document.writeln" location="Document/writeln"/>
  <link name="mdn" location="writeln-mdn"/>
  <class name="Countable" location="class.countable.php">
    <topic name="count" dispname="count (): int" location="countable.count.php"/>
  </class>
  <class name="Exception" location="class.exception.php">
    <topic name="getMessage" dispname="getMessage (): string" location="exception.getmessage.php"/>
  </class>
  <topic name="getMessage" dispname="getMessage (deprecated)" location="after-end-tag"/>
  <interface name="Error">
    <topic name="getMessage" dispname="getMessage (): string" location="error.getmessage.php"/>
  </interface>
</help>
)xml";

class HelpIndexReader : public ::testing::Test
{
protected:
    std::wstring Write(const char* pszName, const std::string& sText)
    {
        std::string sPath = m_folder.Path() + "/" + pszName;
        std::ofstream(sPath, std::ios::binary) << sText;
        return m_folder.W() + L"/" + std::wstring(pszName, pszName + std::char_traits<char>::length(pszName));
    }
    std::vector<SHelpPage> Find(CFileLens& lens, const std::wstring& sWord, const std::wstring& sContext = L"")
    {
        std::vector<SHelpPage> pages;
        lens.FindTopics(sWord, pages, sContext);
        return pages;
    }
    QM::Testing::CTempFolder m_folder{"qm_helpindex"};
};

TEST_F(HelpIndexReader, ElementsMakeTopicsInFileOrder)
{
    CFileLens lens(Write("index.xml", kIndex));
    lens.Init(nullptr);

    // The function and the method of one name, both and in file order; captions carry the title.
    auto pages = Find(lens, L"count");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].m_sCaption, L"count (Countable|array $value, int $mode = COUNT_NORMAL): int : Test");
    EXPECT_EQ(pages[0].m_sAddress, L"function.count.php");
    EXPECT_EQ(pages[1].m_sCaption, L"Countable::count (): int : Test");
    EXPECT_EQ(pages[1].m_sAddress, L"countable.count.php");

    // Classes and interfaces are topics of their own, keyed in lower case.
    ASSERT_EQ(Find(lens, L"exception").size(), 1u);
    EXPECT_EQ(Find(lens, L"exception")[0].m_sCaption, L"Exception class : Test");
    EXPECT_EQ(Find(lens, L"error")[0].m_sCaption, L"Error interface : Test");
    EXPECT_EQ(Find(lens, L"error")[0].m_sAddress, L"") << "no location, no own link";

    // A topic after a class's end tag still carries that class.
    auto messages = Find(lens, L"getmessage");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].m_sCaption, L"Exception::getMessage (deprecated) : Test");

    // Links: the first of a name wins; a link after a self-closed topic still belongs to it;
    // one before any topic is dropped.
    EXPECT_EQ(Find(lens, L"strlen")[0].m_sAddress, L"function.strlen.php#php=strlen-web");
    EXPECT_EQ(Find(lens, L"write")[1].m_sAddress, L"Document/writeln#mdn=writeln-mdn");
    for (const auto& [sKey, topic] : *lens.GetIndex())
    {
        for (const auto& [sName, sLocation] : topic.m_links)
            EXPECT_NE(sLocation, L"nowhere") << "under " << sKey.size();
    }
    EXPECT_EQ(lens.GetIndex()->size(), 11u);

    // The first declaration of a display name wins.
    ASSERT_EQ(lens.GetSources().size(), 1u);
    EXPECT_EQ(lens.GetSources().at(L"www.php.net"), L"php");

    // Nothing for an unknown word; pages already there are kept.
    std::vector<SHelpPage> kept{{L"x", L"y"}};
    lens.FindTopics(L"nosuchword", kept, L"");
    lens.FindTopics(L"strlen", kept, L"");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].m_sCaption, L"x");
}

TEST_F(HelpIndexReader, ContextSelectsByDisplayText)
{
    CFileLens lens(Write("index.xml", kIndex));
    lens.Init(nullptr);

    struct SCase
    {
        const wchar_t* pszWord;
        const wchar_t* pszContext;
        std::vector<std::wstring> addresses;
    };
    const SCase cases[] = {
        // "::" and a space after the word (a signature), and the trailing-space rule; not Error's.
        {L"getmessage", L"Exception", {L"exception.getmessage.php", L"after-end-tag"}},
        {L"getmessage", L"EXCEPTION", {L"exception.getmessage.php", L"after-end-tag"}},
        {L"getmessage", L"Error", {L"error.getmessage.php"}},
        // The full-stop form of JavaScript objects, whole display text only.
        {L"write", L"document", {L"Document/write"}},
        {L"writeln", L"document", {}},
        // A context that is only a prefix of the class does not match.
        {L"getmessage", L"Except", {}},
        {L"count", L"Countable", {L"countable.count.php"}},
        {L"strlen", L"Countable", {}},
    };
    for (const SCase& c : cases)
    {
        std::vector<std::wstring> addresses;
        for (const SHelpPage& page : Find(lens, c.pszWord, c.pszContext))
            addresses.push_back(page.m_sAddress);
        EXPECT_EQ(addresses, c.addresses) << std::wstring(c.pszWord).size() << " in context of length "
                                          << std::wstring(c.pszContext).size();
    }
}

TEST_F(HelpIndexReader, CaptionPicksFirstTopicWhoseTextBeginsIt)
{
    CFileLens lens(Write("index.xml", kIndex));
    lens.Init(nullptr);
    // 'count...' comes first under the key, so it answers a caption of its own; the method's
    // caption does not begin with the function's text, so it reaches the method.
    EXPECT_EQ(lens.GetTopicUrl(L"count", L"count (Countable|array $value, int $mode = COUNT_NORMAL): int : Test"),
              L"function.count.php");
    EXPECT_EQ(lens.GetTopicUrl(L"Count", L"countable::COUNT (): int : Test"), L"countable.count.php");
    EXPECT_EQ(lens.GetTopicUrl(L"count", L"Something else : Test"), L"");
    EXPECT_EQ(lens.GetTopicUrl(L"nosuch", L"nosuch : Test"), L"");
}

TEST_F(HelpIndexReader, CountBeforeCountableCountAnswersBothCaptions)
{
    CFileLens lens(Write("count.xml", R"(<i><topic name="count" dispname="count" location="a"/>
<class name="Countable"><topic name="count" dispname="count" location="b"/></class></i>)"));
    lens.Init(nullptr);
    // The plain 'count' begins both captions, so it wins for both.
    EXPECT_EQ(lens.GetTopicUrl(L"count", L"count : Test"), L"a");
    EXPECT_EQ(lens.GetTopicUrl(L"count", L"Countable::count : Test"), L"a");
}

TEST_F(HelpIndexReader, BrokenOrMissingIndexRaisesAndKeepsWhatWasRead)
{
    {
        CFileLens lens(m_folder.W() + L"/absent.xml");
        EXPECT_THROW(lens.Init(nullptr), QM::XML::CXmlError);
        EXPECT_TRUE(lens.GetIndex()->empty());
    }
    CFileLens lens(Write("broken.xml", R"(<i><topic name="strlen" dispname="strlen" location="s"/>
<class name="Exception"><topic name="getMessage" dispname="getMessage" location="g"/>
<topic name="broken" dispname="a < b"/></class></i>)"));
    try
    {
        lens.Init(nullptr);
        ADD_FAILURE() << "a malformed index must raise";
    }
    catch (const QM::XML::CXmlError& error)
    {
        EXPECT_NE(error.GetMessage().find(L"broken.xml"), std::wstring::npos);
    }
    ASSERT_EQ(lens.GetIndex()->size(), 3u);
    EXPECT_EQ(Find(lens, L"getmessage", L"exception").at(0).m_sAddress, L"g");
    EXPECT_TRUE(Find(lens, L"broken").empty());
}

TEST_F(HelpIndexReader, SettingsRegisterBeforeTheIndexIsRead)
{
    CFileLens* pLens = nullptr;
    CSettingsProbe probe(pLens);
    CFileLens lens(Write("index.xml", kIndex), &probe);
    pLens = &lens;
    lens.Init(nullptr);
    EXPECT_EQ(probe.m_nCalls, 1);
    EXPECT_EQ(probe.m_nTopicsSeen, 0);
    EXPECT_FALSE(lens.GetIndex()->empty());
}

TEST_F(HelpIndexReader, UnknownElementsAreReadThroughAndANamelessTopicHasTheEmptyKey)
{
    CFileLens lens(Write("other.xml", "<i><group><deeper><topic name=\"inside\" dispname=\"inside\" location=\"x\"/></deeper>"
                                      "</group><topic dispname=\"nameless\"/></i>"));
    lens.Init(nullptr);
    EXPECT_EQ(Find(lens, L"inside").size(), 1u);
    // A topic without a name sits under the empty key.
    ASSERT_EQ(Find(lens, L"").size(), 1u);
    EXPECT_EQ(Find(lens, L"")[0].m_sCaption, L"nameless : Test");
}

// Values are decoded from the document's bytes straight into the topics: references, letters
// beyond ASCII in a name lower-cased for its key, and links kept under their own names.
TEST_F(HelpIndexReader, ValuesAreDecodedAndNamesBeyondAsciiLowered)
{
    CFileLens lens(Write("decoded.xml", "<i><root name=\"kb\" dispname=\"m&#233;dia.example\"/>"
                                        "<topic name=\"&amp;&amp;\" dispname=\"a &amp;&amp; b\">"
                                        "<link name=\"kb\" location=\"/and?x=1&amp;y=&#x32;\"/></topic>"
                                        "<topic name=\"\xC3\x84RGER\" dispname=\"\xC3\x84rger\" location=\"\xC3\xA4\"/></i>"));
    lens.Init(nullptr);
    EXPECT_EQ(lens.GetSources().at(L"m\u00e9dia.example"), L"kb");
    ASSERT_EQ(Find(lens, L"&&").size(), 1u);
    EXPECT_EQ(Find(lens, L"&&")[0].m_sCaption, L"a && b : Test");
    EXPECT_EQ(Find(lens, L"&&")[0].m_sAddress, L"#kb=/and?x=1&y=2");
    ASSERT_EQ(Find(lens, L"\u00e4rger").size(), 1u);
    EXPECT_EQ(Find(lens, L"\u00e4rger")[0].m_sCaption, L"\u00c4rger : Test");
    EXPECT_EQ(Find(lens, L"\u00e4rger")[0].m_sAddress, L"\u00e4");
}

// Names out of order, in capitals, with a reference and beyond ASCII: the table lists each
// under its lowered name in key order, those of one name in file order, each link with the topic
// it followed.
TEST_F(HelpIndexReader, TheTableHoldsEachNameLoweredInKeyOrder)
{
    CFileLens lens(Write("keys.xml", "<i><topic name=\"ZETA\" dispname=\"first\"/><link name=\"kb\" location=\"/z1\"/>"
                                     "<topic name=\"\xCE\xA9mega\" dispname=\"omega\"/>"
                                     "<topic name=\"&amp;Alpha\" dispname=\"alpha\" location=\"/a\"/>"
                                     "<topic name=\"Zeta\" dispname=\"second\"/><link name=\"kb\" location=\"/z2\"/>"
                                     "<topic name=\"\xC3\x84rger\" dispname=\"aerger\"/>"
                                     "<topic name=\"z&#233;ta\" dispname=\"third\"/></i>"));
    lens.Init(nullptr);
    const std::vector<std::pair<std::wstring, std::wstring>> expected{
        {L"&alpha", L"alpha"},      {L"zeta", L"first"},       {L"zeta", L"second"},
        {L"z\u00e9ta", L"third"}, {L"\u00e4rger", L"aerger"}, {L"\u03c9mega", L"omega"}};
    std::vector<std::pair<std::wstring, std::wstring>> listed;
    for (const auto& [sKey, topic] : *lens.GetIndex())
        listed.emplace_back(sKey, topic.m_sDisplay);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Find(lens, L"zeta")[0].m_sAddress, L"#kb=/z1");
    EXPECT_EQ(Find(lens, L"zeta")[1].m_sAddress, L"#kb=/z2");
    EXPECT_EQ(Find(lens, L"&alpha")[0].m_sAddress, L"/a");
}

} // namespace
} // namespace QM::DynHelp
