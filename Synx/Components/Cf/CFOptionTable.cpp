#include "Synx/Components/Cf/CFOptionTable.h"

namespace QM::SyntaxParser
{

namespace
{
constexpr const wchar_t* kCommon = L"Common";
constexpr const wchar_t* kPhp = L"PHP";
constexpr const wchar_t* kHtml = L"HTML";
constexpr const wchar_t* kCss = L"CSS";
constexpr const wchar_t* kJs = L"JavaScript";
constexpr const wchar_t* kGeneral = L"General";
constexpr const wchar_t* kSpaces = L"Spaces";
constexpr const wchar_t* kWrapping = L"Wrapping and Bracers";
constexpr const wchar_t* kOther = L"Other";
constexpr const wchar_t* kTags = L"Tags";
} // namespace

const std::array<SCFOption, kCFOptionCount> g_aCFOptions = {{
    {L"cf_space_instead_tabs", L"Spaces instead tab", kCommon, kGeneral, 0, false},
    {L"cf_tab_size", L"Tab size", kCommon, kGeneral, 4, true},
    {L"cf_trim_trailing_spaces", L"Trim trailing spaces", kCommon, kGeneral, 0, false},
    {L"cf_space_after_kw", L"After if, while, etc.", kPhp, kSpaces, 0, false},
    {L"cf_spaces_around_ops", L"Around binary operators", kPhp, kSpaces, 0, false},
    {L"cf_before_left_br", L"Before left brace", kPhp, kSpaces, 0, false},
    {L"cf_elseif_structures_new_line", L"Else & ElseIf structures on a new line", kPhp, kWrapping, 0, false},
    {L"cf_control_structures_new_line", L"Other control structures on a new line", kPhp, kWrapping, 0, false},
    {L"cf_class_open_fig_br_new_line", L"Class open curly bracket on a new line", kPhp, kWrapping, 0, false},
    {L"cf_func_open_fig_br_new_line", L"Function open curly bracket on a new line", kPhp, kWrapping, 0, false},
    {L"cf_php_open_fig_br_new_line", L"Control structures open curly bracket on a new line", kPhp, kWrapping, 0,
     false},
    {L"cf_open_fig_br_new_line", L"Other open curly bracket on a new line", kPhp, kWrapping, 0, false},
    {L"cf_close_fig_br_new_line", L"Close curly bracket on a new line", kPhp, kWrapping, 0, false},
    {L"cf_newline_ater_open_fig_br", L"New line after open curly bracket", kPhp, kWrapping, 0, false},
    {L"cf_align_array", L"Align array values", kPhp, kOther, 0, false},
    {L"cf_align_assignment", L"Align assignments", kPhp, kOther, 0, false},
    {L"cf_html_open_tag_on_newline", L"Open tag on a new line", kHtml, kTags, 0, false},
    {L"cf_html_close_tag_on_newline", L"Close tag on a new line", kHtml, kTags, 0, false},
    {L"cf_newline_ater_html_open_tag", L"New line after open tag", kHtml, kTags, 0, false},
    {L"cf_css_align_params", L"Align CSS properties", kCss, kSpaces, 1, false},
    {L"cf_css_param_new_line", L"Put CSS properties on a new line", kCss, kSpaces, 1, false},
    {L"cf_css_open_fig_br_new_line", L"Open curly bracket on a new line", kCss, kWrapping, 0, false},
    {L"cf_css_close_fig_br_new_line", L"Close curly bracket on a new line", kCss, kWrapping, 0, false},
    {L"cf_css_newline_ater_open_fig_br", L"New line after open curly bracket", kCss, kWrapping, 0, false},
    {L"cf_js_open_fig_br_new_line", L"Open curly bracket on a new line", kJs, kWrapping, 0, false},
    {L"cf_js_close_fig_br_new_line", L"Close curly bracket on a new line", kJs, kWrapping, 0, false},
    {L"cf_js_newline_ater_open_fig_br", L"New line after open curly bracket", kJs, kWrapping, 0, false},
}};

const SCFOption* FindCFOption(const std::wstring& sKey)
{
    for (const SCFOption& option : g_aCFOptions)
        if (sKey == option.m_szKey)
            return &option;
    return nullptr;
}

} // namespace QM::SyntaxParser
