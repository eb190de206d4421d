// qm-preparse as a script runs it: the built program over a fixture tree written here, the library
// it writes (byte for byte, and the same on a second run), the file it names and skips, that
// library loaded by the real preparse manager into the real code structure and offered by the
// PHP completion after "WP_Query::", and its answers to bad arguments.
#include "Synx/Components/ParserComponent/tests/ModelComponent.h"
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Interface/Editor/IACItem.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/AutoComplete/php/PhpACContextHandlers.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace SemanticHarness;

namespace
{

struct SRun
{
    int nExit = -1;
    std::string sOut;
    std::string sErr;
};

SRun Preparse(const std::vector<std::string>& aArgs)
{
    Win::SProcessOptions options;
    options.aArgs.push_back(Win::FromUtf8(QM_PREPARSE_PROGRAM));
    for (const std::string& sArg : aArgs)
        options.aArgs.push_back(Win::FromUtf8(sArg));
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    options.aEnvironment.emplace_back(L"QT_QPA_PLATFORM", L"offscreen");
    const Win::SProcessResult result = Win::RunProcess(options, {}, 120000);
    return {result.nExitCode, result.sOut, result.sErr};
}

// A class with an attribute (PHP 8), a parent and an interface, constants, a static method with defaults, a method
// returning by reference, a doc-comment return type, properties, a function with a by-reference
// parameter, a constant defined at the top; a file whose brace is never closed; a file in a
// folder the project manager never enters, and a file that is no PHP.
void WriteFixture(const QM::Testing::CTempFolder& root)
{
    root.Write("src/query.php", "<?php\n"
                                "/**\n"
                                " * The query.\n"
                                " */\n"
                                "#[AllowDynamicProperties]\n"
                                "class WP_Query extends WP_Base implements Countable {\n"
                                "    const VERSION = '1.0';\n"
                                "    public $posts = array();\n"
                                "    private static $count = 0;\n"
                                "    /**\n"
                                "     * Whether there are posts <left> & \"more\".\n"
                                "     * @return bool\n"
                                "     */\n"
                                "    public function have_posts() { return true; }\n"
                                "    public static function make($args = array(), int $depth = 2) { $local = 1; return new self(); }\n"
                                "    protected function &ref(array &$items) { return $items; }\n"
                                "}\n"
                                "interface Countable_Thing {\n"
                                "    public function count_them();\n"
                                "}\n"
                                "define('WP_FIXTURE', 1);\n"
                                "function get_header($name = null, $args = array()) { $x = 2; }\n"
                                "function add_item(&$list, $item) {}\n");
    root.Write("src/sub/broken.php", "<?php\nfunction broken_one() {\n    if (1) {\nfunction hidden() {}\n");
    root.Write("src/.git/hooks.php", "<?php function in_git() {}\n");
    root.Write("src/readme.txt", "<?php function not_php() {}\n");
}

const char* const kExpected = R"xml(<?xml version="1.0" encoding="utf-8"?>
<library name="Blogstead">
  <class name="WP_Query">
    <parent name="WP_Base"/>
    <parent name="Countable"/>
    <function name="have_posts">
      <info descr="have_posts()" return="bool" visibility="1" static="0"/>
    </function>
    <function name="make">
      <info descr="make(args, depth)" return="" visibility="1" static="5"/>
      <param name="args"/>
      <param name="depth"/>
    </function>
    <function name="ref">
      <info descr="ref(items)" return="" visibility="2" static="0"/>
      <param name="items"/>
    </function>
    <const name="VERSION"/>
    <var name="count" type="" visibility="3" static="5"/>
    <var name="posts" type="" visibility="1" static="0"/>
  </class>
  <interface name="Countable_Thing">
    <function name="count_them">
      <info descr="count_them()" return="" visibility="1" static="0"/>
    </function>
  </interface>
  <function name="add_item">
    <info descr="add_item(list, item)" return="" visibility="0" static="0"/>
    <param name="list"/>
    <param name="item"/>
  </function>
  <function name="get_header">
    <info descr="get_header(name, args)" return="" visibility="0" static="0"/>
    <param name="name"/>
    <param name="args"/>
  </function>
  <const name="WP_FIXTURE"/>
</library>
)xml";

TEST(QmPreparse, AFixtureTreeGivesItsLibraryByteForByteTheSameOnEveryRun)
{
    QM::Testing::CTempFolder root("qm_preparse");
    WriteFixture(root);
    const std::string sOut = root.Path() + "/out.xml";
    const SRun first = Preparse({"--name", "Blogstead", "--workers", "3", root.Path() + "/src", sOut});
    ASSERT_EQ(first.nExit, 0) << first.sErr;
    EXPECT_EQ(Win::ReadWholeFile(Win::FromUtf8(sOut)), kExpected);
    // The broken file is named with where it breaks; nothing of it (nor of the ignored files)
    // reaches the library.
    EXPECT_NE(first.sErr.find(root.Path() + "/src/sub/broken.php does not parse (the bracket on line 2, column 23 is "
                                            "never closed): skipped"),
              std::string::npos)
        << first.sErr;
    EXPECT_NE(first.sOut.find("files read: 2, skipped: 1"), std::string::npos) << first.sOut;
    // One worker, another run: the same bytes.
    const std::string sAgain = root.Path() + "/again.xml";
    ASSERT_EQ(Preparse({"--name", "Blogstead", "--workers", "1", root.Path() + "/src", sAgain}).nExit, 0);
    EXPECT_EQ(Win::ReadWholeFile(Win::FromUtf8(sAgain)), Win::ReadWholeFile(Win::FromUtf8(sOut)));
}

// A tree of hundreds of top-level members, whose sorted order takes turns between the files:
// written on several threads, the library is the one thread's byte for byte, every member once
// and in order. Attributes and brackets straight after brackets pair up; a file with a closing
// bracket too many is named and left out.
TEST(QmPreparse, ALargeTreeWrittenOnSeveralThreadsGivesTheBytesOfOne)
{
    QM::Testing::CTempFolder root("qm_preparse");
    constexpr int kFiles = 10;
    constexpr int kPerFile = 40;
    for (int f = 0; f < kFiles; ++f)
    {
        std::string sText =
            "<?php\nclass Holder_" + std::to_string(f) + " {\n    #[ReturnTypeWillChange]\n    function run($a = array((1), [[2]])) {}\n}\n";
        for (int k = 0; k < kPerFile; ++k)
            sText += "function fn_" + std::to_string(k / 10) + std::to_string(k % 10) + "_" +
                     std::to_string(f) + "($x, &$y = null) { if ($x) { return [$y]; } }\n";
        root.Write("src/file" + std::to_string(f) + ".php", sText);
    }
    root.Write("src/stray.php", "<?php\nfunction fine() { return (1); }\n}\nfunction after_it() {}\n");
    const std::string sMany = root.Path() + "/many.xml";
    const std::string sOne = root.Path() + "/one.xml";
    const SRun many = Preparse({"--workers", "4", root.Path() + "/src", sMany});
    ASSERT_EQ(many.nExit, 0) << many.sErr;
    ASSERT_EQ(Preparse({"--workers", "1", root.Path() + "/src", sOne}).nExit, 0);
    const std::string sLibrary = Win::ReadWholeFile(Win::FromUtf8(sMany));
    EXPECT_EQ(sLibrary, Win::ReadWholeFile(Win::FromUtf8(sOne)));
    EXPECT_NE(
        many.sErr.find(
            "/src/stray.php does not parse (a closing bracket on line 3, column 1 closes nothing): skipped"),
        std::string::npos)
        << many.sErr;
    EXPECT_NE(many.sOut.find("files read: 11, skipped: 1\nmembers written: 410"), std::string::npos)
        << many.sOut;
    std::vector<std::string> aFunctions;
    for (std::size_t n = sLibrary.find("\n  <function name=\""); n != std::string::npos;
         n = sLibrary.find("\n  <function name=\"", n + 1))
        aFunctions.push_back(sLibrary.substr(n + 20, sLibrary.find('"', n + 20) - n - 20));
    ASSERT_EQ(aFunctions.size(), std::size_t(kFiles * kPerFile));
    EXPECT_TRUE(std::is_sorted(aFunctions.begin(), aFunctions.end()));
    EXPECT_EQ(std::set<std::string>(aFunctions.begin(), aFunctions.end()).size(), aFunctions.size());
    EXPECT_EQ(sLibrary.find("after_it"), std::string::npos);
}

// The library is named after its folder when no name is given, escaped as every value is.
TEST(QmPreparse, WithoutANameTheLibraryIsNamedAfterItsFolderEscaped)
{
    QM::Testing::CTempFolder root("qm_preparse");
    root.Write("Lib&Co/a.php", "<?php\nclass Ok {\n    /**\n     * @return array<int,string>\n     */\n    function list_them() {}\n}\n");
    const std::string sOut = root.Path() + "/out.xml";
    ASSERT_EQ(Preparse({root.Path() + "/Lib&Co", sOut}).nExit, 0);
    const std::string sLibrary = Win::ReadWholeFile(Win::FromUtf8(sOut));
    EXPECT_NE(sLibrary.find("<library name=\"Lib&amp;Co\">"), std::string::npos) << sLibrary;
    // The doc comment's type whole, its brackets escaped too.
    EXPECT_NE(sLibrary.find("return=\"array&lt;int,string&gt;\""), std::string::npos) << sLibrary;
}

TEST(QmPreparse, BadArgumentsAreRefusedWithAMessage)
{
    QM::Testing::CTempFolder root("qm_preparse");
    root.Write("src/a.php", "<?php\n");
    const std::string sSrc = root.Path() + "/src";
    struct SCase
    {
        std::vector<std::string> aArgs;
        const char* szMessage;
    };
    for (const SCase& c : std::vector<SCase>{
             {{}, "a folder and an output file are needed"},
             {{sSrc}, "a folder and an output file are needed"},
             {{root.Path() + "/none", root.Path() + "/o.xml"}, "no such folder"},
             {{"--workers", "0", sSrc, root.Path() + "/o.xml"}, "--workers takes a whole number"},
             {{"--name"}, "--name needs a value"},
             {{"--fast", sSrc, root.Path() + "/o.xml"}, "unknown option --fast"},
         })
    {
        const SRun run = Preparse(c.aArgs);
        EXPECT_EQ(run.nExit, 2) << c.szMessage;
        EXPECT_NE(run.sErr.find(c.szMessage), std::string::npos) << run.sErr;
    }
    EXPECT_FALSE(Win::FileExists(Win::FromUtf8(root.Path() + "/o.xml")));
    // An output that cannot be written fails without a file.
    const SRun run = Preparse({sSrc, root.Path() + "/no/such/folder/o.xml"});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(run.sErr.find("qm-preparse: "), std::string::npos);
}

// The library as the program reads it: attached through the preparse manager into the code
// structure, it gives "WP_Query::" in a document its static method and its constant.
TEST(QmPreparse, TheLibraryLoadsAndCompletionAfterTheClassOffersItsMembers)
{
    QM::Testing::CTempFolder root("qm_preparse");
    WriteFixture(root);
    const std::string sOut = root.Path() + "/out.xml";
    ASSERT_EQ(Preparse({"--name", "Blogstead", root.Path() + "/src", sOut}).nExit, 0);

    QM::Testing::CTempFolder data("qm_preparse_data");
    setenv("QM_USER_DATA", Win::ToUtf8(data.W()).c_str(), 1);
    QM::Testing::CFakeApplication app;
    CDefRegions regions;
    CACItemFactory factory(&app, &regions);
    const auto pComponent = QM::Testing::CModelComponent::Start(app, &regions, &factory);
    pComponent->m_preparse.AddLibrary(L"Blogstead", Win::FromUtf8(sOut));
    pComponent->m_preparse.AttachLibrary(L"Blogstead");

    const std::wstring sText = L"<?php\n$q = WP_Query::";
    SPhpDocument document(regions, sText, false);
    const CTextPoint caret(15, 1);
    const CScopePath aPath = document.pDocument->GetStructuresKeeper()->GetSemanticPath(L"PHP", caret);
    CPhpACAfterClassHandler handler(&pComponent->m_model, &regions, document.pReader);
    ASSERT_TRUE(handler.IsInContext(aPath, caret.x, caret.y));
    CACItemList aItems;
    handler.CollectItems(aItems, aPath);
    std::set<std::wstring> offered;
    for (const auto& pItem : aItems)
        offered.insert(pItem->GetText());
    EXPECT_TRUE(offered.count(L"make"));
    EXPECT_TRUE(offered.count(L"VERSION"));
    EXPECT_FALSE(offered.count(L"have_posts")) << "not static";
    EXPECT_FALSE(offered.count(L"hidden")) << "from the file that does not parse";
    unsetenv("QM_USER_DATA");
}

} // namespace
