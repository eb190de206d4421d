#pragma once
// The theme's own parts in the preview: "get_header", "get_sidebar" and "get_footer" print the
// rendered header, sidebar or footer file of the previewed theme (a named one, "header-shop.php"
// for get_header('shop'), before the plain one), else the one of the theme named "default" beside
// it; "get_search_form" prints the theme's search form or the built-in one.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include <string>
#include <vector>

namespace Blogstead
{

// The file an include tag names: for each file name in order, the theme folder's file, then (when
// bDefaultTheme) the one of the "default" theme beside it. The first that exists is taken when it
// lies inside the site once links are followed and ".." resolved; one that exists outside the
// site ends the search with nothing. Empty without a site or a theme folder.
std::wstring FindThemeFile(const std::wstring& sThemeFolder, const std::wstring& sSiteFolder, const std::vector<std::wstring>& aNames,
                           bool bDefaultTheme);

// The file names an include tag's call asks for, most particular first: "get_header('shop')"
// gives "header-shop.php" and "header.php", "get_search_form" "searchform.php" (it has no named
// form); none for another name.
std::vector<std::wstring> IncludeFileNames(const std::wstring& sFunction, const std::wstring& sName);

// "get_header", "get_sidebar", "get_footer"
class CBXIncludesConvertor : public CBXFuncConvertor
{
public:
    explicit CBXIncludesConvertor(IBXIncludeRenderer* pBuilder) : m_pBuilder(pBuilder) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"get_header", L"get_sidebar", L"get_footer"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    IBXIncludeRenderer* m_pBuilder;
};

// "get_search_form": the theme's "searchform.php" rendered, else the built-in form (never the
// default theme's).
class CBXSearchFormConvertor : public CBXFuncConvertor
{
public:
    explicit CBXSearchFormConvertor(IBXIncludeRenderer* pBuilder) : m_pBuilder(pBuilder) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"get_search_form"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

    static const wchar_t* const kBuiltInForm;

private:
    IBXIncludeRenderer* m_pBuilder;
};

} // namespace Blogstead
