// The theme parts the include tags pull in: which file each call takes, from the theme or the
// default theme beside it, and only inside the site.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/BXIncludeConvertors.h"

#include "Lib/testing/TempFolder.h"
#include "Plugins/Blogstead/tests/NamingRenderer.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace BlogsteadIncludeFilesTest
{

using namespace Blogstead;

class BlogsteadIncludeFiles : public ::testing::Test
{
protected:
    BlogsteadIncludeFiles()
    {
        m_root.Write("site/wp-content/themes/t/header.php", "h");
        m_root.Write("site/wp-content/themes/t/header-shop.php", "hs");
        m_root.Write("site/wp-content/themes/t/searchform.php", "f");
        m_root.Write("site/wp-content/themes/default/sidebar.php", "ds");
        m_root.Write("site/wp-content/themes/default/footer-wide.php", "dfw");
        m_root.Write("site/wp-content/themes/t/footer.php", "f");
        m_root.Write("site/wp-content/themes/u/index.php", "");
        m_root.Write("site/wp-content/themes/default/searchform.php", "dsf");
        m_root.Write("outside.php", "<p>secret</p>");
        std::filesystem::create_directories(m_root.Path() + "/site/wp-content/themes/t/header-");
        std::filesystem::create_symlink(m_root.Path() + "/outside.php", m_root.Path() + "/site/wp-content/themes/u/header.php");
        m_renderer.m_sSite = m_root.W() + L"/site";
        m_renderer.m_sTheme = Themes() + L"t";
        RegisterAllConvertors(m_registry, {&m_renderer, nullptr});
    }
    std::wstring Themes() const { return m_root.W() + L"/site/wp-content/themes/"; }
    std::wstring Print(const std::wstring& sName, std::vector<std::wstring> aArgs) const
    {
        SBXFuncCall call;
        call.m_sName = sName;
        call.m_args = std::move(aArgs);
        return m_registry.Find(sName)->Convert(call);
    }

    QM::Testing::CTempFolder m_root{"qm_bxincludes"};
    BlogsteadTest::CNamingRenderer m_renderer;
    CBXConvertorsRegistry m_registry;
};

TEST_F(BlogsteadIncludeFiles, EachTagTakesItsNamedPartThenThePlainOneThenTheDefaultThemes)
{
    const std::wstring sT = Themes() + L"t/", sDefault = Themes() + L"default/";
    struct SCase
    {
        const wchar_t* szName;
        std::vector<std::wstring> aArgs;
        std::wstring sOutput;
    };
    const std::vector<SCase> aCases = {
        {L"get_header", {}, L"[" + sT + L"header.php]"},
        {L"get_header", {L"'shop'"}, L"[" + sT + L"header-shop.php]"},
        {L"get_header", {L"\"shop\""}, L"[" + sT + L"header-shop.php]"},
        {L"get_header", {L"'cart'"}, L"[" + sT + L"header.php]"},
        // Only a string names a part.
        {L"get_header", {L"$name"}, L"[" + sT + L"header.php]"},
        {L"get_header", {L"''"}, L"[" + sT + L"header.php]"},
        // The theme's own named part, then the default theme's, before any plain one.
        {L"get_footer", {L"'wide'"}, L"[" + sDefault + L"footer-wide.php]"},
        {L"get_footer", {}, L"[" + sT + L"footer.php]"},
        {L"get_sidebar", {}, L"[" + sDefault + L"sidebar.php]"},
        {L"get_sidebar", {L"'left'"}, L"[" + sDefault + L"sidebar.php]"},
        // A name leading out of the site through a folder of the theme.
        {L"get_header", {L"'/../../../../../outside'"}, L""},
        {L"get_search_form", {}, L"[" + sT + L"searchform.php]"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Win::ToUtf8(Print(c.szName, c.aArgs)), Win::ToUtf8(c.sOutput))
            << Win::ToUtf8(c.szName) << (c.aArgs.empty() ? "()" : "(" + Win::ToUtf8(c.aArgs.front()) + ")");
    EXPECT_EQ(m_registry.Find(L"get_footer")->GetFunctionNames(), (std::vector<std::wstring>{L"get_header", L"get_sidebar", L"get_footer"}));

    // A theme whose header is a link out of the site: nothing, and no fall-back to the default
    // theme; its search form is the built-in one, never the default theme's.
    m_renderer.m_sTheme = Themes() + L"u";
    EXPECT_EQ(Print(L"get_header", {}), L"");
    EXPECT_EQ(Print(L"get_search_form", {}), CBXSearchFormConvertor::kBuiltInForm);
    EXPECT_EQ(Print(L"get_footer", {}), L"");
    // A theme folder written with its trailing separator is still the theme's.
    m_renderer.m_sTheme = Themes() + L"t/";
    EXPECT_EQ(Print(L"get_sidebar", {}), L"[" + sDefault + L"sidebar.php]");
    // No site: nothing is taken.
    m_renderer.m_sSite.clear();
    EXPECT_EQ(Print(L"get_header", {}), L"");
    EXPECT_EQ(Print(L"get_search_form", {}), L"");
}

TEST_F(BlogsteadIncludeFiles, TheFileNamesOfEachTag)
{
    using V = std::vector<std::wstring>;
    EXPECT_EQ(IncludeFileNames(L"get_header", L"shop"), (V{L"header-shop.php", L"header.php"}));
    EXPECT_EQ(IncludeFileNames(L"get_sidebar", L""), (V{L"sidebar.php"}));
    EXPECT_EQ(IncludeFileNames(L"get_footer", L"x"), (V{L"footer-x.php", L"footer.php"}));
    EXPECT_EQ(IncludeFileNames(L"get_search_form", L""), (V{L"searchform.php"}));
    EXPECT_EQ(IncludeFileNames(L"Get_Header", L""), V{});
    EXPECT_EQ(IncludeFileNames(L"the_title", L""), V{});
    // Without a builder nothing is rendered: the search form is the built-in one.
    CBXConvertorsRegistry bare;
    RegisterAllConvertors(bare, {});
    SBXFuncCall call;
    call.m_sName = L"get_header";
    EXPECT_EQ(bare.Find(L"get_header")->Convert(call), L"");
    call.m_sName = L"get_search_form";
    EXPECT_EQ(bare.Find(L"get_search_form")->Convert(call), CBXSearchFormConvertor::kBuiltInForm);
}

} // namespace BlogsteadIncludeFilesTest
