// The snippet store over its files, with an application that gives a data folder and a program
// folder of the test's own: the merge of the user's and the default snippets, the filters by
// language, a file that does not parse, the user file shipped with the program, the bytes
// written and a save that cannot write.

#include "Snipster/Components/SMTemplatesKeeper.h"

#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace QM::Snipster
{
// Failures show the snippet's fields.
inline void PrintTo(const SSnippet& s, std::ostream* pOut)
{
    *pOut << "{" << Win::ToUtf8(s.name) << " | " << Win::ToUtf8(s.text) << " | " << Win::ToUtf8(s.type) << " | "
          << s.flag << "}";
}
} // namespace QM::Snipster

namespace
{

using QM::Snipster::CSMTemplatesKeeper;
using QM::Snipster::SSnippet;
using QM::Snipster::TSnippets;
using VS = std::vector<std::wstring>;

// A folder nobody may create files in, the superuser included (the immutable flag where the
// file system has it), until the object goes.
class CReadOnlyFolder
{
public:
    explicit CReadOnlyFolder(const std::string& sPath) : m_sPath(sPath)
    {
        ::chmod(sPath.c_str(), 0555);
        SetImmutable(true);
    }
    ~CReadOnlyFolder()
    {
        SetImmutable(false);
        ::chmod(m_sPath.c_str(), 0755);
    }
    // Whether a new file there is refused.
    bool Refuses() const
    {
        const std::string sProbe = m_sPath + "/probe";
        const int fd = ::open(sProbe.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(sProbe.c_str());
        return false;
    }

private:
    void SetImmutable(bool bOn)
    {
        const int fd = ::open(m_sPath.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int nFlags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &nFlags) == 0)
        {
            nFlags = bOn ? (nFlags | FS_IMMUTABLE_FL) : (nFlags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &nFlags);
        }
        ::close(fd);
    }
    std::string m_sPath;
};

class SnippetStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_sDataFolder = m_data.W() + L"/";
        m_app.m_sProgramFolder = m_program.W() + L"/";
    }
    std::wstring UserFile() const { return m_data.W() + L"/Snippets/usersnippets.xml"; }
    std::wstring ShippedUserFile() const { return m_program.W() + L"/Data/Snippets/usersnippets.xml"; }
    std::wstring DefaultFile() const { return m_program.W() + L"/Data/Snippets/defsnippets.xml"; }
    static void Write(const std::wstring& sPath, const std::string& bytes)
    {
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, bytes);
    }
    // A fresh store, as the component reads one when the program starts.
    std::unique_ptr<CSMTemplatesKeeper> Load()
    {
        auto pStore = std::make_unique<CSMTemplatesKeeper>();
        pStore->Load(&m_app);
        return pStore;
    }
    static std::string File(const std::string& sSnippets) { return "<root>\n" + sSnippets + "</root>"; }
    static std::string Snippet(const std::string& sName, const std::string& sType, const std::string& sText)
    {
        return "<snippet name=\"" + sName + "\" type=\"" + sType + "\">\n<![CDATA[" + sText + "]]>\n</snippet>\n";
    }
    static VS Names(const TSnippets& snippets)
    {
        VS out;
        for (const SSnippet& s : snippets)
            out.push_back(s.name + L"/" + s.type + L"/" + std::to_wstring(s.flag));
        return out;
    }

    QM::Testing::CTempFolder m_data{"qm_snip_data"};
    QM::Testing::CTempFolder m_program{"qm_snip_program"};
    QM::Testing::CFakeApplication m_app;
};

} // namespace

TEST_F(SnippetStore, AUserSnippetHidesTheDefaultOfItsNameAndTypeOnly)
{
    Write(UserFile(), File(Snippet("for", "PHP", "user for") + Snippet("q", "SQL", "SELECT 1;")));
    Write(DefaultFile(), File(Snippet("for", "PHP", "default for") + Snippet("for", "All", "any for") +
                              Snippet("x", "Javascript", "js") + Snippet("s", "SQL", "sql")));
    auto pStore = Load();
    // The user's in file order, then the defaults the user file does not override.
    EXPECT_EQ(Names(pStore->GetAll()), (VS{L"for/PHP/0", L"q/SQL/0", L"for/All/1", L"x/Javascript/1", L"s/SQL/1"}));
    const SSnippet found = pStore->FindSnippet(L"for", CSMTemplatesKeeper::GetTypesForLanguage(L"PHP"));
    EXPECT_EQ(found.text, L"user for");
    EXPECT_EQ(found.flag, 0);
    // The order of the types given does not matter to the lookup, the list's order does.
    EXPECT_EQ(pStore->FindSnippet(L"for", {L"All", L"PHP"}).text, L"user for");
    EXPECT_EQ(pStore->FindSnippet(L"For", {L"PHP", L"All"}), SSnippet{});
    EXPECT_EQ(pStore->FindSnippet(L"x", {L"PHP", L"SQL", L"All"}), SSnippet{});
    // Grouped by type in the order of the types.
    EXPECT_EQ(Names(pStore->GetSnippetsOfTypes(CSMTemplatesKeeper::GetTypesForLanguage(L"PHP"))),
              (VS{L"for/PHP/0", L"q/SQL/0", L"s/SQL/1", L"for/All/1"}));
}

TEST_F(SnippetStore, EachLanguageNameGivesItsTypesExactly)
{
    const struct
    {
        const wchar_t* szLanguage;
        VS types;
    } cases[] = {
        {L"PHP", {L"PHP", L"SQL", L"All"}},
        {L"JS", {L"Javascript", L"All"}},
        {L"CSS", {L"CSS", L"All"}},
        {L"XML", {L"XML/HTML", L"All"}},
        {L"HTML", {L"XML/HTML", L"All"}},
        {L"SQL", {L"SQL", L"All"}},
        // The comparison is case-sensitive; anything else is offered "All" alone.
        {L"php", {L"All"}},
        {L"Javascript", {L"All"}},
        {L"SCSS", {L"All"}},
        {L"", {L"All"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTemplatesKeeper::GetTypesForLanguage(c.szLanguage), c.types) << Win::ToUtf8(c.szLanguage);
}

TEST_F(SnippetStore, AUserFileThatDoesNotParseAddsNothingAndTheDefaultsStillLoad)
{
    Write(UserFile(), File(Snippet("a", "PHP", "1") + Snippet("b", "PHP", "2") +
                           "<snippet name=\"c\" type=\"PHP\"><![CDATA[3]]></snipet>\n"));
    Write(DefaultFile(), File(Snippet("a", "PHP", "default a") + Snippet("d", "CSS", "d")));
    EXPECT_EQ(Names(Load()->GetAll()), (VS{L"a/PHP/1", L"d/CSS/1"}));
    // Neither file: an empty list, no error.
    Win::RemoveFile(UserFile());
    Win::RemoveFile(DefaultFile());
    EXPECT_TRUE(Load()->GetAll().empty());
}

TEST_F(SnippetStore, TheShippedUserFileIsReadWhenTheDataFolderHasNoneAndSavesGoToTheDataFolder)
{
    const std::string shipped = File(Snippet("mine", "CSS", "a { }"));
    Write(ShippedUserFile(), shipped);
    auto pStore = Load();
    EXPECT_EQ(Names(pStore->GetAll()), (VS{L"mine/CSS/0"}));
    EXPECT_FALSE(Win::EntryExists(UserFile()));
    pStore->Save();
    EXPECT_EQ(Win::ReadWholeFile(UserFile()), shipped);
    EXPECT_EQ(Win::ReadWholeFile(ShippedUserFile()), shipped);
    // From now on the data folder's file is the one read, whatever the shipped one holds.
    Write(ShippedUserFile(), File(Snippet("other", "CSS", "b { }")));
    EXPECT_EQ(Names(Load()->GetAll()), (VS{L"mine/CSS/0"}));
}

TEST_F(SnippetStore, ASaveBeforeTheListIsFirstUsedCarriesTheStartsSnippetsToTheMovedDataFolder)
{
    // The files are read at the list's first use; the portable mode can move the data folder
    // before that, and its save must write what the folder of the start held, not an empty list
    // nor the shipped file of the new folder's absence.
    Write(UserFile(), File(Snippet("mine", "PHP", "echo 1;") + Snippet("also", "SQL", "SELECT 1")));
    Write(DefaultFile(), File(Snippet("d", "CSS", "a { }")));
    Write(ShippedUserFile(), File(Snippet("shipped", "PHP", "x")));
    auto pStore = Load();
    QM::Testing::CTempFolder moved{"qm_snip_moved"};
    m_app.m_sDataFolder = moved.W() + L"/";
    pStore->Save();
    EXPECT_EQ(Win::ReadWholeFile(moved.W() + L"/Snippets/usersnippets.xml"),
              File(Snippet("mine", "PHP", "echo 1;") + Snippet("also", "SQL", "SELECT 1")));
    EXPECT_EQ(Names(pStore->GetAll()), (VS{L"mine/PHP/0", L"also/SQL/0", L"d/CSS/1"}));
}

TEST_F(SnippetStore, WhatIsWrittenReadsBackUnchangedInTheExactFormat)
{
    auto pStore = Load();
    const SSnippet tricky{L"a\"b&c<d>", L"x ]]> y ]]]]> z\n\tif (@cond) {\n\t\t@\n\t}\n\u00e9\u4e2d\U0001F600 @@",
                          L"PHP", 0};
    pStore->ReplaceAll({tricky, SSnippet{L"plain", L"SELECT 1;", L"S&QL", 0}});
    const std::string golden = "<root>\n"
                               "<snippet name=\"a&quot;b&amp;c&lt;d>\" type=\"PHP\">\n"
                               "<![CDATA[x ]]]]><![CDATA[> y ]]]]]]><![CDATA[> z\n\tif (@cond) {\n\t\t@\n\t}\n"
                               "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 @@]]>\n"
                               "</snippet>\n"
                               "<snippet name=\"plain\" type=\"S&amp;QL\">\n"
                               "<![CDATA[SELECT 1;]]>\n"
                               "</snippet>\n"
                               "</root>";
    EXPECT_EQ(Win::ReadWholeFile(UserFile()), golden);
    const TSnippets back = Load()->GetAll();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.front(), tricky);
    EXPECT_EQ(back.back(), (SSnippet{L"plain", L"SELECT 1;", L"S&QL", 0}));
}

TEST_F(SnippetStore, UnnamedAndDefaultSnippetsAreNotWritten)
{
    Write(DefaultFile(), File(Snippet("d", "PHP", "default")));
    auto pStore = Load();
    TSnippets all = pStore->GetAll();
    all.push_back(SSnippet{L"", L"no name", L"PHP", 0});
    all.push_back(SSnippet{L"kept", L"text", L"Unknown", 0});
    pStore->ReplaceAll(all);
    // A type outside the six is kept and written; it is only never offered.
    EXPECT_EQ(Win::ReadWholeFile(UserFile()), File(Snippet("kept", "Unknown", "text")));
    EXPECT_EQ(pStore->GetAll().size(), 3u);
    // A default snippet the user removed is gone until the next start brings it back.
    pStore->ReplaceAll({});
    EXPECT_TRUE(pStore->GetAll().empty());
    EXPECT_EQ(Names(Load()->GetAll()), (VS{L"d/PHP/1"}));
}

TEST_F(SnippetStore, ASaveThatCannotWriteShowsWhyAndKeepsTheOldFile)
{
    const std::string old = File(Snippet("old", "PHP", "old text"));
    Write(UserFile(), old);
    auto pStore = Load();
    CReadOnlyFolder readOnly(Win::ToUtf8(m_data.W() + L"/Snippets"));
    if (!readOnly.Refuses())
        GTEST_SKIP() << "this file system lets a read-only folder take new files";
    Win::CScriptedResponder responder;
    responder.Push(Win::IDOK);
    pStore->ReplaceAll({SSnippet{L"new", L"new text", L"PHP", 0}});
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    const std::wstring& sText = responder.GetRequests()[0].sText;
    EXPECT_EQ(sText.rfind(L"Cannot save settings!!!\r\n", 0), 0u) << Win::ToUtf8(sText);
    EXPECT_GT(sText.size(), std::wstring(L"Cannot save settings!!!\r\n").size());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(Win::ReadWholeFile(UserFile()), old);
    // The list took the new snippets all the same.
    EXPECT_EQ(Names(pStore->GetAll()), (VS{L"new/PHP/0"}));
}
