#pragma once
// The format options accessor: every formatting routine reads the cf_ options through it.
// The variables themselves belong to the "Code format/Settings" page, which Init creates and
// hands to the preference manager. While the page formats its preview the accessor answers
// the values being edited instead of the current ones.
//
// User-interface thread only.

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CCFSettingsTab;
class ISemanticCodeFormater;

class CCFOptions
{
public:
    // The page and the largest tab size the accessor answers.
    static constexpr int kMaxTabSize = 32;

    CCFOptions() = default;
    CCFOptions(const CCFOptions&) = delete;
    CCFOptions& operator=(const CCFOptions&) = delete;

    // Creates the settings page with the formatter (which may be null) and adds it to the
    // application's preference manager, which owns it from then on.
    void Init(QM::SDK::IApplication* pApp, ISemanticCodeFormater* pFormatter);

    // The value of the option of that key (current or edited copy, as the switch says); the
    // table default before Init and for a key that is no option.
    int GetOption(const std::wstring& sKey) const;

    int GetSpaceInsteadTabs() const { return GetOption(L"cf_space_instead_tabs"); }
    // Used as a divisor and as a repeat count: a value that is not positive answers 4 and a
    // larger one than kMaxTabSize answers kMaxTabSize (the stored value stays as given).
    int GetTabSize() const;
    int GetTrimTrailingSpaces() const { return GetOption(L"cf_trim_trailing_spaces"); }
    int GetSpaceAfterKw() const { return GetOption(L"cf_space_after_kw"); }
    int GetSpacesAroundOps() const { return GetOption(L"cf_spaces_around_ops"); }
    int GetBeforeLeftBr() const { return GetOption(L"cf_before_left_br"); }
    int GetElseifStructuresNewLine() const { return GetOption(L"cf_elseif_structures_new_line"); }
    int GetControlStructuresNewLine() const { return GetOption(L"cf_control_structures_new_line"); }
    int GetClassOpenFigBrNewLine() const { return GetOption(L"cf_class_open_fig_br_new_line"); }
    int GetFuncOpenFigBrNewLine() const { return GetOption(L"cf_func_open_fig_br_new_line"); }
    int GetPhpOpenFigBrNewLine() const { return GetOption(L"cf_php_open_fig_br_new_line"); }
    int GetOpenFigBrNewLine() const { return GetOption(L"cf_open_fig_br_new_line"); }
    int GetCloseFigBrNewLine() const { return GetOption(L"cf_close_fig_br_new_line"); }
    int GetNewlineAterOpenFigBr() const { return GetOption(L"cf_newline_ater_open_fig_br"); }
    int GetAlignArray() const { return GetOption(L"cf_align_array"); }
    int GetAlignAssignment() const { return GetOption(L"cf_align_assignment"); }
    int GetHtmlOpenTagOnNewline() const { return GetOption(L"cf_html_open_tag_on_newline"); }
    int GetHtmlCloseTagOnNewline() const { return GetOption(L"cf_html_close_tag_on_newline"); }
    int GetNewlineAterHtmlOpenTag() const { return GetOption(L"cf_newline_ater_html_open_tag"); }
    int GetCssAlignParams() const { return GetOption(L"cf_css_align_params"); }
    int GetCssParamNewLine() const { return GetOption(L"cf_css_param_new_line"); }
    int GetCssOpenFigBrNewLine() const { return GetOption(L"cf_css_open_fig_br_new_line"); }
    int GetCssCloseFigBrNewLine() const { return GetOption(L"cf_css_close_fig_br_new_line"); }
    int GetCssNewlineAterOpenFigBr() const { return GetOption(L"cf_css_newline_ater_open_fig_br"); }
    int GetJsOpenFigBrNewLine() const { return GetOption(L"cf_js_open_fig_br_new_line"); }
    int GetJsCloseFigBrNewLine() const { return GetOption(L"cf_js_close_fig_br_new_line"); }
    int GetJsNewlineAterOpenFigBr() const { return GetOption(L"cf_js_newline_ater_open_fig_br"); }

    // Non-zero: readers get the values being edited on the page (the preview sets it while it
    // formats its sample).
    void SetUseEdited(bool bUseEdited) { m_nUseEdited = bUseEdited ? 1 : 0; }
    bool GetUseEdited() const { return m_nUseEdited != 0; }

    // Null before Init.
    CCFSettingsTab* GetPage() const { return m_pPage; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    CCFSettingsTab* m_pPage = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    int m_nUseEdited = 0;
};

} // namespace QM::SyntaxParser
