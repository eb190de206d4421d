// The MVC navigator's file lookups on a case-sensitive disk, and the declaration line it puts the
// caret on, matched with the names taken literally.

#include "Lib/pluginkit/MvcNavigator.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

using QM::PluginKit::EDeclaredName;
using QM::PluginKit::EMatchCase;
using QM::PluginKit::FindFileUpwards;
using QM::PluginKit::FindFunctionLine;
using QM::PluginKit::ResolveNoCase;

std::wstring W(const std::string& s)
{
    return Win::FromUtf8(s);
}

TEST(MvcNavigator, ResolveNoCaseFindsTheRealSpellingAndNeverMakesTwoFilesOne)
{
    QM::Testing::CTempFolder tree("qm_mvcnav");
    const std::string r = tree.Path();
    tree.Write("Views/Site/Index.PHP", "a");
    tree.Write("apps/front/modules/post/actions/Actions.class.php", "b");
    // Two spellings of one name, made in both orders so that the listing order differs.
    tree.Write("first/index.PHP", "c");
    tree.Write("first/Index.php", "d");
    tree.Write("second/Index.php", "e");
    tree.Write("second/index.PHP", "f");
    QM::Testing::CTempFolder outside("qm_mvcnav_out");
    outside.Write("secret.php", "g");
    std::filesystem::create_symlink(outside.Path(), r + "/Linked");
    std::filesystem::create_symlink(r + "/Views", r + "/Inner");

    struct SCase
    {
        std::string sAsked;
        std::optional<std::string> found;
    } aCases[] = {
        {"/Views/Site/Index.PHP", "/Views/Site/Index.PHP"},
        {"/views/site/index.php", "/Views/Site/Index.PHP"},
        {"/Views/site/INDEX.php", "/Views/Site/Index.PHP"},
        {"/apps/front/modules/post/actions/actions.class.php", "/apps/front/modules/post/actions/Actions.class.php"},
        {"/Views/Site", "/Views/Site"},
        // The exact spelling wins, else the first in code-point order ("I" before "i").
        {"/first/index.PHP", "/first/index.PHP"},
        {"/first/INDEX.PHP", "/first/Index.php"},
        {"/second/INDEX.PHP", "/second/Index.php"},
        {"/views/site/missing.php", std::nullopt},
        {"/nowhere/site/index.php", std::nullopt},
        // A link to a folder outside the tree is not followed into; one inside it is.
        {"/linked/secret.php", std::nullopt},
        {"/inner/site/index.php", "/Inner/Site/Index.PHP"},
    };
    for (const SCase& c : aCases)
    {
        const std::optional<std::wstring> found = ResolveNoCase(W(r + c.sAsked));
        if (!c.found)
            EXPECT_FALSE(found) << c.sAsked << " gave " << Win::ToUtf8(found.value_or(L""));
        else
            EXPECT_EQ(found.value_or(L"(none)"), W(r + *c.found)) << c.sAsked;
    }
    EXPECT_FALSE(ResolveNoCase(L""));
}

TEST(MvcNavigator, FindFileUpwardsTakesTheNearestFolderUpToTheRoot)
{
    QM::Testing::CTempFolder tree("qm_mvcnav");
    const std::string r = tree.Path();
    tree.Write("a/Marker.TXT", "1");
    tree.Write("a/b/c/d/x.php", "2");
    tree.Write("a/b/marker.txt", "3");

    EXPECT_EQ(FindFileUpwards(W(r + "/a/b/c/d"), L"marker.txt").value_or(L"(none)"), W(r + "/a/b/marker.txt"));
    EXPECT_EQ(FindFileUpwards(W(r + "/a"), L"marker.txt").value_or(L"(none)"), W(r + "/a/Marker.TXT"));
    // A folder of that name is no answer; the walk goes on to the root and ends there.
    tree.Write("a/b/c/marker.txt/keep", "");
    EXPECT_EQ(FindFileUpwards(W(r + "/a/b/c"), L"marker.txt").value_or(L"(none)"), W(r + "/a/b/marker.txt"));
    EXPECT_FALSE(FindFileUpwards(W(r + "/a/b/c/d"), L"no-such-file-anywhere.qm"));
    tree.Write("top.qmtest", "");
    EXPECT_EQ(FindFileUpwards(W(r + "/a/b/c/d"), L"TOP.qmtest").value_or(L"(none)"), W(r + "/top.qmtest"));
    // A name going down through folders, written in another case, with leading and doubled
    // slashes; a folder given with its trailing slash.
    tree.Write("a/Layouts/Main.php", "");
    tree.Write("a/b/c/layouts/main.php/keep", "");
    EXPECT_EQ(FindFileUpwards(W(r + "/a/b/c/d/"), L"//layouts//main.php").value_or(L"(none)"), W(r + "/a/Layouts/Main.php"));
    EXPECT_FALSE(FindFileUpwards(W(r + "/a/b"), L"layouts/column2.php"));
    EXPECT_FALSE(FindFileUpwards(W(r + "/a/b"), L"//"));
}

TEST(MvcNavigator, TheDeclarationLineIsFoundWithTheNameTakenLiterally)
{
    const std::vector<std::wstring> aLines = {
        L"<?php",
        L"class DefaultController {",
        L"    function aXbAction() {}",
        L"    public function myindexAction($r) {}",
        L"    public function a.bAction () {}",
        L"    function (weird[ () {}",
        L"    public function IndexAction() {}",
    };
    struct SCase
    {
        std::wstring sName;
        EMatchCase matchCase;
        int nLine;
    } aCases[] = {
        {L"a.bAction", EMatchCase::Exact, 4},
        {L"aXbAction", EMatchCase::Exact, 2},
        {L"(weird[", EMatchCase::Exact, 5},
        // A longer name that ends in the one asked for counts, as the first declaration to match.
        {L"indexAction", EMatchCase::Exact, 3},
        {L"IndexAction", EMatchCase::Exact, 6},
        {L"INDEXACTION", EMatchCase::Lower, 3},
        {L"INDEXACTION", EMatchCase::Exact, -1},
        {L"missing", EMatchCase::Lower, -1},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(FindFunctionLine(aLines, c.sName, c.matchCase), c.nLine) << Win::ToUtf8(c.sName);
}

// The whole name only: neither a longer name ending in it nor one beginning with it, a "&" of a
// function returning a reference allowed before it, the name taken literally.
TEST(MvcNavigator, TheWholeDeclaredNameIsFoundWhenAskedFor)
{
    const std::vector<std::wstring> aLines = {
        L"<?php",
        L"class PostsController extends AppController {",
        L"    function admin_index() {}",
        L"    function index2() {}",
        L"    function Index () {}",
        L"    public function &view($id = null) {}",
        L"    function & edit() {}",
        L"    function a.b() {}",
        L"    function aXb() {}",
        L"    // myfunction delete()",
        L"    function delete() {}",
    };
    struct SCase
    {
        std::wstring sName;
        EMatchCase matchCase;
        int nLine;
    } aCases[] = {
        {L"index", EMatchCase::Lower, 4},
        {L"index", EMatchCase::Exact, -1},
        {L"Index", EMatchCase::Exact, 4},
        {L"index2", EMatchCase::Lower, 3},
        {L"view", EMatchCase::Lower, 5},
        {L"edit", EMatchCase::Lower, 6},
        {L"aXb", EMatchCase::Exact, 8},
        {L"a.b", EMatchCase::Exact, 7},
        {L"delete", EMatchCase::Lower, 10},
        {L"_index", EMatchCase::Lower, -1},
        {L"(", EMatchCase::Lower, -1},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(FindFunctionLine(aLines, c.sName, c.matchCase, EDeclaredName::Exactly), c.nLine) << Win::ToUtf8(c.sName);
    EXPECT_EQ(FindFunctionLine(aLines, L"index", EMatchCase::Lower), 2) << "any name ending in it, as before";
}

} // namespace
