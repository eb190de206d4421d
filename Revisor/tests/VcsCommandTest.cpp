// Command templates to what runs: the display form the user sees and the argument vector the
// tool gets, for every back end; the splitting of templates and of the tool's output.

#include "Revisor/Components/VcsCommand.h"
#include "Revisor/Components/VcsRunner.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

namespace
{

using namespace QM::Revisor;
using VS = std::vector<std::wstring>;

const std::wstring kTool = L"/usr/bin/tool";
const std::wstring kFolder = L"/www/site";
const std::wstring kFile = L"/www/site/lib/a.php";

struct SCase
{
    const char* pszName;
    EVcsKind eKind;
    std::wstring sOperation;
    std::wstring sTemplate;
    std::wstring sSelected;
    unsigned nKind;
    const wchar_t* pszMessage; // null: no message
    std::wstring sText;        // after the quoted tool and a blank
    VS aArgs;                  // after the tool; "<file>" where the message file goes
};

SVcsCommand Compose(const SCase& c)
{
    SVcsRequest request{c.sOperation, c.sTemplate, kTool, kFolder, c.sSelected, c.nKind};
    const std::wstring sMessage = c.pszMessage ? c.pszMessage : L"";
    return ComposeCommand(c.eKind, request, c.pszMessage ? &sMessage : nullptr);
}

VS ArgsAfterTool(const SVcsCommand& command)
{
    VS aArgs;
    for (std::size_t i = 1; i < command.aArgs.size(); ++i)
        aArgs.push_back(int(i) == command.nMessageFileArg ? L"<file>" : command.aArgs[i]);
    return aArgs;
}

// Every example of the back ends' rules, and the whole project (nothing selected, or the project
// node) for each back end.
TEST(VcsCommand, TemplatesGiveTheDisplayFormAndTheArguments)
{
    const std::vector<SCase> aCases{
        {"git add", EVcsKind::Git, L"add", L"add -v [path]", kFile, 0, nullptr, L"add -v lib/a.php", {L"add", L"-v", L"lib/a.php"}},
        {"git commit file", EVcsKind::Git, L"commit", L"commit [path]", kFile, 0, L"m", L"commit lib/a.php -m \"m\"",
         {L"commit", L"lib/a.php", L"-F", L"<file>"}},
        {"git commit project node", EVcsKind::Git, L"commit", L"commit [path]", L"/www/site/site.qmpprj", 2, L"m",
         L"commit  -a -m \"m\"", {L"commit", L"-a", L"-F", L"<file>"}},
        {"svn update", EVcsKind::Svn, L"update", L"update [path]", kFile, 0, nullptr, L"update \"/www/site/lib/a.php\"",
         {L"update", kFile}},
        {"tortoise commit", EVcsKind::TortoiseSvn, L"commit", L"/command:commit /path:\"[path]\"", kFile, 0, nullptr,
         L"/command:commit /path:\"/www/site/lib/a.php\"", {L"/command:commit", L"/path:/www/site/lib/a.php"}},
        {"hg pull", EVcsKind::Mercurial, L"pull", L"pull -u", kFile, 0, nullptr, L"pull -u", {L"pull", L"-u"}},
        {"git pull quoted", EVcsKind::Git, L"pull", L"pull -v \"origin\"", kFile, 0, nullptr, L"pull -v \"origin\"",
         {L"pull", L"-v", L"origin"}},
        // The whole project.
        {"git add nothing selected", EVcsKind::Git, L"add", L"add -v [path]", L"", 0, nullptr, L"add -v ", {L"add", L"-v"}},
        {"git add project node", EVcsKind::Git, L"add", L"add -v [path]", L"/www/site/site.qmpprj", 2, nullptr, L"add -v ",
         {L"add", L"-v"}},
        {"svn update nothing selected", EVcsKind::Svn, L"update", L"update [path]", L"", 0, nullptr,
         L"update \"/www/site\"", {L"update", kFolder}},
        {"tortoise update project node", EVcsKind::TortoiseSvn, L"update", L"/command:update /path:\"[path]\"",
         L"/www/site/site.qmpprj", 2, nullptr, L"/command:update /path:\"/www/site\"", {L"/command:update", L"/path:/www/site"}},
        {"hg add project", EVcsKind::Mercurial, L"add", L"add [path]", L"", 0, nullptr, L"add ", {L"add"}},
        // Outside the project, by whole components: /www/site2 is not in /www/site.
        {"git outside", EVcsKind::Git, L"add", L"add -v [path]", L"/www/site2/a.php", 0, nullptr,
         L"add -v /www/site2/a.php", {L"add", L"-v", L"/www/site2/a.php"}},
        {"hg outside", EVcsKind::Mercurial, L"remove", L"rm [path]", L"/other/b.php", 0, nullptr, L"rm /other/b.php",
         {L"rm", L"/other/b.php"}},
        // A commit template with -a gets neither a path nor a second -a.
        {"git commit -a", EVcsKind::Git, L"commit", L"commit -a", kFile, 0, L"m", L"commit -a -m \"m\"",
         {L"commit", L"-a", L"-F", L"<file>"}},
        {"git commit -a project", EVcsKind::Git, L"commit", L"commit -a [path]", L"", 0, L"m", L"commit -a  -m \"m\"",
         {L"commit", L"-a", L"-F", L"<file>"}},
        // The message: SVN shows "[path]" in it replaced, git as typed; the tool gets neither.
        {"svn commit message", EVcsKind::Svn, L"commit", L"commit [path]", kFile, 0, L"fix [path]",
         L"commit \"/www/site/lib/a.php\" -m \"fix \"/www/site/lib/a.php\"\"",
         {L"commit", kFile, L"--encoding", L"UTF-8", L"-F", L"<file>"}},
        {"git commit message as typed", EVcsKind::Git, L"commit", L"commit [path]", kFile, 0, L"a \"b\"\n[path]",
         L"commit lib/a.php -m \"a \"b\"\n[path]\"", {L"commit", L"lib/a.php", L"-F", L"<file>"}},
        {"hg commit message", EVcsKind::Mercurial, L"commit", L"commit [path]", kFile, 0, L"m", L"commit lib/a.php -m \"m\"",
         {L"commit", L"lib/a.php", L"-l", L"<file>"}},
        {"svn commit empty message", EVcsKind::Svn, L"commit", L"commit [path]", L"", 0, L"",
         L"commit \"/www/site\" -m \"\"", {L"commit", kFolder, L"--encoding", L"UTF-8", L"-F", L"<file>"}},
        // A template edited by the user is used as typed.
        {"git push edited", EVcsKind::Git, L"push", L"push origin master", kFile, 0, nullptr, L"push origin master",
         {L"push", L"origin", L"master"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const SVcsCommand command = Compose(c);
        EXPECT_EQ(command.sError, L"");
        EXPECT_EQ(command.sText, L"\"" + kTool + L"\" " + c.sText);
        ASSERT_FALSE(command.aArgs.empty());
        EXPECT_EQ(command.aArgs[0], kTool);
        EXPECT_EQ(ArgsAfterTool(command), c.aArgs);
        EXPECT_EQ(command.nMessageFileArg >= 0, c.pszMessage != nullptr);
        // The display form, split as a template is, names what runs (where no message is shown
        // in it and no quote sits inside a path).
        if (!c.pszMessage)
        {
            const auto aSplit = SplitTemplate(command.sText);
            ASSERT_TRUE(aSplit.has_value());
            EXPECT_EQ(*aSplit, command.aArgs);
        }
    }
}

TEST(VcsCommand, OnlyCommitsWithoutAMessageInTheTemplateAsk)
{
    struct SAsk
    {
        EVcsKind eKind;
        const wchar_t* pszOperation;
        const wchar_t* pszTemplate;
        bool bAsks;
    };
    const std::vector<SAsk> aCases{
        {EVcsKind::Git, L"commit", L"commit [path]", true},
        {EVcsKind::Git, L"commit", L"commit -m \"x\" [path]", false},
        {EVcsKind::Git, L"commit", L"commit --message=x", false}, // holds "-m" as text
        {EVcsKind::Mercurial, L"commit", L"commit --message x", false},
        {EVcsKind::Mercurial, L"commit", L"commit -m x", false},
        {EVcsKind::Svn, L"commit", L"commit --message x [path]", false},
        {EVcsKind::Svn, L"commit", L"commit [path]", true},
        {EVcsKind::TortoiseSvn, L"commit", L"/command:commit /path:\"[path]\"", false},
        {EVcsKind::Git, L"add", L"add -v [path]", false},
    };
    for (const SAsk& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszTemplate));
        EXPECT_EQ(AsksForMessage(c.eKind, SVcsRequest{c.pszOperation, c.pszTemplate, kTool, kFolder, kFile, 0}), c.bAsks);
    }
}

TEST(VcsCommand, TemplateSplitting)
{
    EXPECT_EQ(*SplitTemplate(L"pull -v \"origin\""), (VS{L"pull", L"-v", L"origin"}));
    EXPECT_EQ(*SplitTemplate(L"/command:commit /path:\"[path]\""), (VS{L"/command:commit", L"/path:[path]"}));
    EXPECT_EQ(*SplitTemplate(L"  a\t\"b c\"d  \"\" $(x) `y` *.php \\n "),
              (VS{L"a", L"b cd", L"", L"$(x)", L"`y`", L"*.php", L"\\n"}));
    EXPECT_EQ(*SplitTemplate(L""), VS{});
    EXPECT_FALSE(SplitTemplate(L"commit -m \"open").has_value());

    // An unmatched quote refuses the run and names the template.
    const SVcsCommand command =
        ComposeCommand(EVcsKind::Git, SVcsRequest{L"push", L"push \"origin", kTool, kFolder, kFile, 0}, nullptr);
    EXPECT_NE(command.sError.find(L"push \"origin"), std::wstring::npos);
    EXPECT_TRUE(command.aArgs.empty());
}

// Names that a tool could read as options, patterns, peg revisions or several words come out as
// one argument each, the dash forms behind "./".
TEST(VcsCommand, PathsAreNeverOptions)
{
    struct SName
    {
        std::wstring sName;
        std::wstring sGit;       // git's and Mercurial's argument
        std::wstring sHg;        // when Mercurial's differs (empty: as git's)
        std::wstring sSvnSuffix; // added to the absolute path for svn
    };
    const std::vector<SName> aNames{
        {L"-n.php", L"./-n.php", L"", L""},
        {L"--help", L"./--help", L"", L""},
        {L"a b.php", L"a b.php", L"", L""},
        {L"x\"y'.php", L"x\"y'.php", L"", L""},
        {L"Grüße.php", L"Grüße.php", L"", L""},
        {L"日本/ä.php", L"日本/ä.php", L"", L""},
        {L"*.php", L"*.php", L"", L""},
        {L"x@y.php", L"x@y.php", L"", L"@"},
        {L"glob:x.php", L"glob:x.php", kFolder + L"/glob:x.php", L""},
        {L"re:.*", L"re:.*", kFolder + L"/re:.*", L""},
        {L"nokind:x.php", L"nokind:x.php", L"", L""},
    };
    for (const SName& name : aNames)
    {
        SCOPED_TRACE(Win::ToUtf8(name.sName));
        const std::wstring sPath = kFolder + L"/" + name.sName;
        const SVcsCommand git =
            ComposeCommand(EVcsKind::Git, SVcsRequest{L"add", L"add -v [path]", kTool, kFolder, sPath, 0}, nullptr);
        EXPECT_EQ(git.aArgs, (VS{kTool, L"add", L"-v", name.sGit}));
        ASSERT_EQ(git.aEnvironment.size(), 1u);
        EXPECT_EQ(git.aEnvironment[0], std::make_pair(std::wstring(L"GIT_LITERAL_PATHSPECS"), std::wstring(L"1")));
        const SVcsCommand hg =
            ComposeCommand(EVcsKind::Mercurial, SVcsRequest{L"add", L"add [path]", kTool, kFolder, sPath, 0}, nullptr);
        EXPECT_EQ(hg.aArgs, (VS{kTool, L"add", name.sHg.empty() ? name.sGit : name.sHg}));
        const SVcsCommand svn =
            ComposeCommand(EVcsKind::Svn, SVcsRequest{L"add", L"add [path]", kTool, kFolder, sPath, 0}, nullptr);
        EXPECT_EQ(svn.aArgs, (VS{kTool, L"add", sPath + name.sSvnSuffix}));
        const SVcsCommand tortoise = ComposeCommand(
            EVcsKind::TortoiseSvn, SVcsRequest{L"add", L"/command:add /path:\"[path]\"", kTool, kFolder, sPath, 0}, nullptr);
        EXPECT_EQ(tortoise.aArgs, (VS{kTool, L"/command:add", L"/path:" + sPath}));
    }
}

TEST(VcsCommand, RelativeSelectionByComponents)
{
    auto rel = [](const std::wstring& sSelected, unsigned nKind = 0)
    { return RelativeSelection(SVcsRequest{L"add", L"", kTool, kFolder, sSelected, nKind}); };
    EXPECT_EQ(rel(kFile), L"lib/a.php");
    EXPECT_EQ(rel(L"/www/site2/a.php"), L"/www/site2/a.php");
    EXPECT_EQ(rel(L"/www/Site/a.php"), L"/www/Site/a.php"); // case-sensitive
    EXPECT_EQ(rel(L"/www/site/lib"), L"lib");
    EXPECT_EQ(rel(L""), L"");
    EXPECT_EQ(rel(L"/www/site/x.qmpprj", 2), L"");
}

// The output's lines: trimmed, blank ones dropped, a progress line kept as it ended, a line cut
// between two reads joined, bytes that are not UTF-8 kept.
TEST(VcsRunnerLines, OutputIsCutIntoLines)
{
    std::string sPending;
    VS aLines;
    CutOutputLines(sPending, "  first  \n\n   \t\nReceiving 10%\rReceiving 50%\rReceiving 100%, done.\r\nhal", false, aLines);
    EXPECT_EQ(aLines, (VS{L"first", L"Receiving 100%, done."}));
    EXPECT_EQ(sPending, "hal");
    aLines.clear();
    CutOutputLines(sPending, "f\nlast \xff", false, aLines);
    EXPECT_EQ(aLines, VS{L"half"});
    aLines.clear();
    CutOutputLines(sPending, "", true, aLines);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(Win::ToUtf8(aLines[0]), "last \xff");
    EXPECT_EQ(sPending, "");
}

} // namespace
