// The project file: what the model writes into it and reads back, through real files.

#include "Lib/xml/XmlParser.h"
#include "Projectory/Components/tests/ProjectTestSupport.h"

#include <csignal>
#include <sys/resource.h>

namespace ProjectTest
{

namespace
{

using QM::Projectory::IProjectory;

// The names of the root's children in document order.
std::vector<std::wstring> TopElements(const std::wstring& sPath)
{
    QM::XML::CXmlParser file;
    file.LoadFile(sPath);
    std::vector<std::wstring> aMarkup;
    file.GetNodeStrings(aMarkup, L"/project/*", false);
    std::vector<std::wstring> aNames;
    for (const std::wstring& sMarkup : aMarkup)
        aNames.push_back(sMarkup.substr(1, sMarkup.find_first_of(L" />") - 1));
    return aNames;
}

class ProjectFile : public CProjectFixture
{
};

TEST_F(ProjectFile, ElementWrittenTwiceIsOneLastChildAndBadMarkupChangesNothing)
{
    const std::wstring sProject = WriteProject(L"site/site.qmpprj", "<settings></settings><errors/><dbgurls/>");
    Model().OpenProject(sProject);
    ASSERT_TRUE(Model().IsOpened());

    Model().WriteProjectNode(L"<errors><e n=\"1\"/></errors>", L"errors");
    Model().WriteProjectNode(L"<errors><e n=\"2\"/></errors>", L"errors");
    EXPECT_EQ(TopElements(sProject), (std::vector<std::wstring>{L"settings", L"dbgurls", L"errors"}));
    EXPECT_EQ(Model().ReadProjectNode(L"errors"), L"<errors><e n=\"2\"/></errors>");

    // Markup that does not parse leaves the file as it was, byte for byte.
    const std::string before = Read(L"site/site.qmpprj");
    for (const wchar_t* pszBad : {L"<errors><e></errors>", L"", L"not xml", L"<errors a=\"&\"/>"})
    {
        Model().WriteProjectNode(pszBad, L"errors");
        EXPECT_EQ(Read(L"site/site.qmpprj"), before) << Win::ToUtf8(pszBad);
    }
    EXPECT_EQ(Model().ReadProjectNode(L"nothing"), L"");
}

// A plug-in's cache read in UTF-8 is the element's markup as the wide read gives it, character
// for character, whatever its values hold; a missing element or a closed project gives nothing.
TEST_F(ProjectFile, AnElementReadInUtf8IsTheMarkupTheWideReadGives)
{
    const std::wstring sProject = WriteProject(L"site/site.qmpprj", "<settings></settings>");
    Model().OpenProject(sProject);
    ASSERT_TRUE(Model().IsOpened());
    const std::wstring sMarkup = L"<cache><e path=\"caf\u00e9/\u4e2d &amp; &lt;x&gt; &quot;q&quot;\" "
                                 L"data=\"a;b;\U0001F600;&#9;\"/><e path=\"\"/></cache>";
    Model().WriteProjectNode(sMarkup, L"cache");
    const std::wstring sWide = Model().ReadProjectNode(L"cache");
    ASSERT_FALSE(sWide.empty());
    EXPECT_EQ(Model().ReadUtf8ProjectNode(L"cache"), Win::ToUtf8(sWide));
    EXPECT_NE(Model().ReadUtf8ProjectNode(L"cache").find("caf\xc3\xa9/\xe4\xb8\xad"), std::string::npos);
    EXPECT_EQ(Model().ReadUtf8ProjectNode(L"nothing"), "");
    Model().CloseProject(false);
    EXPECT_EQ(Model().ReadUtf8ProjectNode(L"cache"), "");
}

// An element is cut from the file's bytes rather than read with the whole file as a document: to
// an XML reader it is the element the whole file gives. A file in another encoding or with a
// document type is read whole, as before; a broken file gives nothing.
TEST_F(ProjectFile, AnElementCutFromTheFileReadsAsTheWholeFileGivesIt)
{
    const std::wstring sProject = WriteProject(L"site/site.qmpprj", "<settings></settings>");
    Model().OpenProject(sProject);
    ASSERT_TRUE(Model().IsOpened());
    Model().WriteProjectNode(L"<cache><e path=\"caf\u00e9 &amp; &lt;x&gt;\" data=\"a;\U0001F600;&#9;\"/></cache>", L"cache");
    Model().WriteProjectNode(L"<later/>", L"later");
    auto ReadBack = [](const std::string& sMarkup)
    {
        QM::XML::CXmlParser element;
        element.LoadBytes(sMarkup);
        return element.GetNodeXmlUtf8(L"/*");
    };
    auto WholeRead = [&](const std::wstring& sName)
    {
        QM::XML::CXmlParser file;
        file.LoadFile(sProject);
        return file.GetNodeXmlUtf8(L"/project/" + sName);
    };
    ASSERT_TRUE(QM::XML::CutChildElement(Read(L"site/site.qmpprj"), "project", "cache").has_value())
        << "the file the model writes is answered from its bytes";
    for (const wchar_t* pszName : {L"cache", L"later", L"settings"})
        EXPECT_EQ(ReadBack(Model().ReadUtf8ProjectNode(pszName)), ReadBack(WholeRead(pszName))) << Win::ToUtf8(pszName);
    EXPECT_EQ(Model().ReadUtf8ProjectNode(L"nothing"), "");

    struct SCase
    {
        std::string sFile;
        std::string sExpected;
    };
    const SCase aCases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><project><cache a=\"caf\xe9\"/></project>", "<cache a=\"caf\xc3\xa9\"/>"},
        {"<!DOCTYPE project [<!ENTITY e \"inner\">]><project><cache>&e;</cache></project>", "<cache>inner</cache>"},
        {"<project><cache/></project><broken", ""},
    };
    for (const SCase& test : aCases)
    {
        Write(L"site/site.qmpprj", test.sFile);
        EXPECT_EQ(Model().ReadUtf8ProjectNode(L"cache"), test.sExpected) << test.sFile;
    }
}

TEST_F(ProjectFile, RemovedAndAddedValuesIgnoreTextAfterTheirLastSemicolon)
{
    struct SCase
    {
        const char* pszValue;
        std::set<std::wstring> expected;
    };
    const SCase aCases[] = {
        {"/p/a;/p/b;tail", {L"/p/a", L"/p/b"}},
        {"/p/a;;/p/b;", {L"/p/a", L"/p/b"}},
        {"", {}},
        {"no-semicolon", {}},
    };
    int nCase = 0;
    for (const SCase& test : aCases)
    {
        // A file of its own each time: opening closes the one before, which rewrites its file.
        const std::wstring sProject = WriteProject(
            L"v/v" + std::to_wstring(++nCase) + L".qmpprj", std::string("<removed value=\"") + test.pszValue + "\"/><added value=\"" + test.pszValue + "\"/>");
        Model().OpenProject(sProject);
        EXPECT_EQ(Model().RemovedSet(), test.expected) << test.pszValue;
        EXPECT_EQ(Model().AddedSet(), test.expected) << test.pszValue;
    }
}

// A name may hold ";" on Linux: such paths stay one entry each way, in every script and beside a
// byte that is no UTF-8, while the other entries are written as before and a list written
// before (no escapes) reads as it always did, "%" and all.
TEST_F(ProjectFile, RemovedAndAddedPathsHoldingSemicolonsRoundTrip)
{
    const std::wstring sProject = WriteProject(L"semi/semi.qmpprj");
    const std::set<std::wstring> names = {
        Path(L"semi/a;b.php"),
        Path(L"semi/;lead"),
        Path(L"semi/trail;"),
        Path(L"semi/x;;y/z.txt"),
        Path(L"semi/\u043f\u0430\u043f\u043a\u0430;1/\u0444\u0430\u0439\u043b.php"),
        Path(L"semi/\u6587\u4ef6;\u540d.txt"),
        Path(L"semi/\u05e7\u05d5\u05d1\u05e5;\u03a9.css"),
        Path(L"semi/100%3B;%25.js"),
        Path(L"semi/raw\xdce9;byte"),
        Path(L"semi/plain.php"),
        Path(L"semi/100%3B.js"),
    };
    Model().OpenProject(sProject);
    Model().RemovedSet() = names;
    Model().AddedSet() = names;
    Model().CloseProject(false);
    const std::string bytes = Read(L"semi/semi.qmpprj");
    // The entries without ";" are as they always were.
    EXPECT_NE(bytes.find(Win::ToUtf8(Path(L"semi/plain.php")) + ";"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(Win::ToUtf8(Path(L"semi/100%3B.js")) + ";"), std::string::npos) << bytes;

    Model().OpenProject(sProject);
    EXPECT_EQ(Model().RemovedSet(), names);
    EXPECT_EQ(Model().AddedSet(), names);
    Model().CloseProject(false);

    // A list of before: every ";" ends an entry, and the text between is the path as it stands.
    const std::wstring sOld = WriteProject(
        L"semi/old.qmpprj", "<removed value=\"/p/a%3Bb;/p/file:x;/p/c;\"/><added value=\"/q/%41;\"/>");
    Model().OpenProject(sOld);
    EXPECT_EQ(Model().RemovedSet(), (std::set<std::wstring>{L"/p/a%3Bb", L"/p/file:x", L"/p/c"}));
    EXPECT_EQ(Model().AddedSet(), (std::set<std::wstring>{L"/q/%41"}));
}

TEST_F(ProjectFile, SettingsReadBackAsStored)
{
    struct SCase
    {
        const char* pszStored; // the CDATA content of PM_LIBS or, for the integer, of its own element
        std::wstring sText;
    };
    const std::wstring sProject = WriteProject(
        L"s/s.qmpprj", "<settings><PM_URL><![CDATA[http://a/?x=1&y=<2>]]></PM_URL>"
                       "<PM_FTP_UPLOAD_ON_SAVE><![CDATA[INT:1]]></PM_FTP_UPLOAD_ON_SAVE>"
                       "<PM_FTP_CONNECTION><![CDATA[<Create new>]]></PM_FTP_CONNECTION>"
                       "<PM_HOME_URL></PM_HOME_URL></settings>");
    Setting(L"PM_HOME_URL")->SetString(L"http://before/");
    Setting(L"PM_LIBS")->SetString(L"/before;");
    Model().OpenProject(sProject);
    EXPECT_EQ(Setting(L"PM_URL")->GetString(), L"http://a/?x=1&y=<2>");
    EXPECT_EQ(Setting(L"PM_FTP_UPLOAD_ON_SAVE")->GetInt(), 1);
    EXPECT_EQ(Setting(L"PM_FTP_CONNECTION")->GetString(), L"") << "<Create new> is no connection";
    // Missing or empty: empty, not the value from before.
    EXPECT_EQ(Setting(L"PM_HOME_URL")->GetString(), L"");
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"");
    EXPECT_EQ(Setting(L"PM_Path")->GetString(), sProject);

    // Every text survives a close and an open, the CDATA end marker too.
    const std::wstring aValues[] = {L"a]]>b", L"]]>", L"x]]]]>y]]>", L"plain", L"<&>\"'", L"Grüße ✓"};
    for (const std::wstring& sValue : aValues)
    {
        Setting(L"PM_LIBS")->SetString(sValue);
        Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(0);
        Model().CloseProject(false);
        Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
        Model().OpenProject(sProject);
        EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), sValue) << Win::ToUtf8(sValue);
        EXPECT_EQ(Setting(L"PM_FTP_UPLOAD_ON_SAVE")->GetInt(), 0);
    }
}

TEST_F(ProjectFile, FolderWithAmpersandRoundTripsEveryElement)
{
    const std::wstring sProject = WriteProject(L"R&D/r&d.qmpprj");
    const std::wstring sPage = Write(L"R&D/a&b.php");
    Write(L"R&D/'q\".css");
    Model().OpenProject(sProject);
    Model().RemovedSet().insert(Path(L"R&D/x&y"));
    Model().AddedSet().insert(Path(L"R&D/<z>.txt"));
    Setting(L"PM_URL")->SetString(L"http://r&d/");
    Model().CloseProject(false);

    const std::string bytes = Read(L"R&D/r&d.qmpprj");
    EXPECT_NE(bytes.find("R&amp;D/r&amp;d.qmpprj"), std::string::npos) << bytes;
    Model().OpenProject(sProject);
    EXPECT_EQ(Model().RemovedSet(), (std::set<std::wstring>{Path(L"R&D/x&y")}));
    EXPECT_EQ(Model().AddedSet(), (std::set<std::wstring>{Path(L"R&D/<z>.txt")}));
    EXPECT_EQ(Setting(L"PM_URL")->GetString(), L"http://r&d/");
    const QM::Projectory::SExternalChanges changes = Model().GetExternalChanges();
    EXPECT_TRUE(changes.bHadCache);
    EXPECT_TRUE(changes.aChanged.empty() && changes.aMissing.empty() && changes.aNew.empty());
    // The cache names both files, spelled as on disk.
    QM::XML::CXmlParser file;
    file.LoadFile(sProject);
    std::vector<std::wstring> aCached;
    file.GetNodeStrings(aCached, L"/project/filescache/file/@name", true);
    EXPECT_EQ(aCached.size(), 2u);
    EXPECT_NE(std::find(aCached.begin(), aCached.end(), sPage), aCached.end());
    EXPECT_EQ(file.GetNodeText(L"/project/@name"), sProject);
}

TEST_F(ProjectFile, CacheTellsChangedMissingAndNewFiles)
{
    const std::wstring sProject = WriteProject(L"c/c.qmpprj");
    // With an empty cache nothing is new.
    const std::wstring sKept = Write(L"c/kept.php");
    const std::wstring sChanged = Write(L"c/changed.php");
    const std::wstring sGone = Write(L"c/gone.php");
    Model().OpenProject(sProject);
    EXPECT_FALSE(Model().GetExternalChanges().bHadCache);
    EXPECT_TRUE(Model().GetExternalChanges().aNew.empty());
    Model().CloseProject(false);

    Touch(sChanged, 5);
    Win::RemoveFile(sGone);
    const std::wstring sNew = Write(L"c/sub/new.php");
    Model().OpenProject(sProject);
    const QM::Projectory::SExternalChanges changes = Model().GetExternalChanges();
    EXPECT_TRUE(changes.bHadCache);
    EXPECT_EQ(changes.aChanged, std::vector<std::wstring>{sChanged});
    EXPECT_EQ(changes.aMissing, std::vector<std::wstring>{sGone});
    EXPECT_EQ(changes.aNew, std::vector<std::wstring>{sNew});
    // A close writes the cache afresh and forgets what was found.
    Model().CloseProject(false);
    EXPECT_FALSE(Model().GetExternalChanges().bHadCache);
    Model().OpenProject(sProject);
    EXPECT_TRUE(Model().GetExternalChanges().aChanged.empty());
    EXPECT_TRUE(Model().GetExternalChanges().aNew.empty());
}

TEST_F(ProjectFile, VetoedCloseKeepsCacheAndForeignElements)
{
    const std::wstring sProject = WriteProject(L"veto/veto.qmpprj", "<settings></settings><dbgurls><u>x</u></dbgurls>");
    Write(L"veto/a.php");
    Model().OpenProject(sProject);
    Model().CloseProject(false); // writes the cache
    Model().OpenProject(sProject);
    // The close dropped the element nobody wrote again; its owner writes it now.
    EXPECT_EQ(Model().ReadProjectNode(L"dbgurls"), L"");
    Model().WriteProjectNode(L"<dbgurls><u>x</u></dbgurls>", L"dbgurls");
    Model().RemovedSet().insert(Path(L"veto/hidden"));
    Setting(L"PM_URL")->SetString(L"http://kept/");

    auto veto = Model().sigProjectClosing.connect([](IProjectory*, int& nGoOn) { nGoOn = 0; });
    Model().CloseProject(false);
    ASSERT_TRUE(Model().IsOpened());
    EXPECT_EQ(TopElements(sProject),
              (std::vector<std::wstring>{L"settings", L"filescache", L"dbgurls", L"removed", L"added", L"lastopfiles"}));
    EXPECT_EQ(Model().ReadProjectNode(L"dbgurls"), L"<dbgurls><u>x</u></dbgurls>");
    EXPECT_EQ(Model().ReadProjectNode(L"removed"), L"<removed value=\"" + Path(L"veto/hidden") + L";\"/>");

    // A close that goes ahead drops what no handler writes again, and the handlers write theirs.
    veto.disconnect();
    auto keep = Model().sigProjectClosed.connect([](IProjectory* p)
                                                 { p->WriteProjectNode(L"<dbgurls><u>y</u></dbgurls>", L"dbgurls"); });
    Model().CloseProject(false);
    EXPECT_FALSE(Model().IsOpened());
    EXPECT_EQ(TopElements(sProject), (std::vector<std::wstring>{L"settings", L"removed", L"added", L"lastopfiles",
                                                                L"dbgurls", L"filescache"}));
}

TEST_F(ProjectFile, UnparseableFileIsKeptBesideItBeforeTheClose)
{
    const std::string broken = "<project name=\"x\"><settings><PM_URL>half";
    const std::wstring sProject = Write(L"b/b.qmpprj", broken);
    Write(L"b/a.php");
    Model().OpenProject(sProject);
    ASSERT_TRUE(Model().IsOpened());
    EXPECT_EQ(Children(Root()), std::vector<std::wstring>{L"b/a.php"});
    Model().CloseProject(false);
    EXPECT_EQ(Read(L"b/b.qmpprj.bak"), broken);
    // The project file is whole again.
    EXPECT_EQ(TopElements(sProject).front(), L"removed");
}

TEST_F(ProjectFile, FailedWriteLeavesTheOldFileWhole)
{
    const std::wstring sProject = WriteProject(L"w/w.qmpprj", "<settings></settings><mine/>");
    for (int i = 0; i < 200; ++i)
        Write(L"w/file" + std::to_wstring(i) + L".php");
    Model().OpenProject(sProject);
    const std::string before = Read(L"w/w.qmpprj");

    // A file-size limit stops every write past it, whoever runs the test (root too).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::wstring sBig(8000, L'z');
    Model().WriteProjectNode(L"<mine>" + sBig + L"</mine>", L"mine");
    const std::string afterNode = Read(L"w/w.qmpprj");
    Model().CloseProject(false); // its file cache is larger than the limit
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(afterNode, before);
    // The close's rewrite fits, the cache did not: the file is the rewrite, whole, without it.
    QM::XML::CXmlParser file;
    ASSERT_NO_THROW(file.LoadFile(sProject));
    EXPECT_EQ(file.GetNodeXml(L"/project/filescache"), L"");
    EXPECT_TRUE(Win::ListDirectory(m_folder.W() + L"/w", L"*.tmp").empty()) << "no temporary file stays";
}

TEST_F(ProjectFile, NewProjectFileHoldsTheUrlsAndOpens)
{
    const std::wstring sProject = Path(L"new.qmpprj");
    Setting(L"PM_LIBS")->SetString(L"");
    Model().WriteNewProjectFile(sProject, L"http://new/");
    EXPECT_FALSE(Model().IsOpened());
    Setting(L"PM_URL")->SetString(L"other");
    Model().OpenProject(sProject);
    EXPECT_EQ(Setting(L"PM_URL")->GetString(), L"http://new/");
    EXPECT_EQ(Setting(L"PM_HOME_URL")->GetString(), L"http://new/");
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"");
}

} // namespace

} // namespace ProjectTest
