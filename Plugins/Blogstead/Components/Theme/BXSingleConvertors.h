#pragma once
// The converters of the template tags that print one value of the sample site: the post's title,
// content, dates and links, the author's and the comment's fields, category and tag titles.
// Most print a fixed text; the others read some arguments and wrap or fill the sample text with
// them, as the tag would print the theme's own HTML.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/SampleData.h"

#include <string>
#include <vector>

namespace Blogstead
{

// The sample site's addresses: the example domains no real site answers.
inline constexpr const wchar_t* kCommentAuthorHost = L"commenter.example.com";
inline constexpr const wchar_t* kCommentAuthorUrl = L"http://commenter.example.com";
inline constexpr const wchar_t* kCommentAuthorEmail = L"commenter@commenter.example.com";
inline constexpr const wchar_t* kAuthorEmail = L"author@author.example.com";
inline constexpr const wchar_t* kAuthorUrl = L"http://author.example.com";

// A tag that prints the same text whatever its arguments.
class CBXFixedTextConvertor : public CBXFuncConvertor
{
public:
    CBXFixedTextConvertor(std::wstring sName, std::wstring sText) : m_sName(std::move(sName)), m_sText(std::move(sText)) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {m_sName}; }
    std::wstring Convert(const SBXFuncCall&) const override { return m_sText; }

private:
    std::wstring m_sName, m_sText;
};

// The first argument's value (or the default), bare or as an anchor's text.
class CBXArgTextConvertor : public CBXFuncConvertor
{
public:
    CBXArgTextConvertor(std::wstring sName, std::wstring sDefault, bool bAnchor)
        : m_sName(std::move(sName)), m_sDefault(std::move(sDefault)), m_bAnchor(bAnchor)
    {
    }
    std::vector<std::wstring> GetFunctionNames() const override { return {m_sName}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::wstring m_sName, m_sDefault;
    bool m_bAnchor;
};

// before + an anchor with the first argument's text (or the default) + after.
class CBXWrappedLinkConvertor : public CBXFuncConvertor
{
public:
    CBXWrappedLinkConvertor(std::vector<std::wstring> aNames, std::wstring sDefault)
        : m_aNames(std::move(aNames)), m_sDefault(std::move(sDefault))
    {
    }
    std::vector<std::wstring> GetFunctionNames() const override { return m_aNames; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::vector<std::wstring> m_aNames;
    std::wstring m_sDefault;
};

// The text for many comments (the third argument, "% Comments" by default) with the sample's
// count in place of every "%", bare or as an anchor's text.
class CBXCommentsCountConvertor : public CBXFuncConvertor
{
public:
    CBXCommentsCountConvertor(std::wstring sName, bool bAnchor) : m_sName(std::move(sName)), m_bAnchor(bAnchor) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {m_sName}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::wstring m_sName;
    bool m_bAnchor;
};

// A title after the first argument as its prefix ("single_month_title" puts the prefix before each
// of its two words), unless the second argument turns the printing off.
class CBXPrefixedTitleConvertor : public CBXFuncConvertor
{
public:
    enum EDisplay
    {
        Always,
        UnlessFalseText, // off when the second argument's text holds "false"
        UnlessNotTrue,   // off when the second argument is not a true value
    };
    CBXPrefixedTitleConvertor(std::wstring sName, std::vector<std::wstring> aWords, EDisplay eDisplay)
        : m_sName(std::move(sName)), m_aWords(std::move(aWords)), m_eDisplay(eDisplay)
    {
    }
    std::vector<std::wstring> GetFunctionNames() const override { return {m_sName}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::wstring m_sName;
    std::vector<std::wstring> m_aWords;
    EDisplay m_eDisplay;
};

// "posts_nav_link": the previous and the next page links around a separator.
class CPostsNavLinkConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"posts_nav_link"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "next_post_link": the format with every "%link" replaced by the link (the second argument is
// the whole link).
class CNextPostLinkConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"next_post_link"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "previous_post_link": the format with every "%link" replaced by an anchor around the title.
class CPreviousPostLinkConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"previous_post_link"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "the_title": the post's title between before and after, unless echo (the third) is false.
class CTheTitleConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"the_title"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "the_title_attribute": the same, its before, after and echo read from a query string.
class CTheTitleAttributeConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"the_title_attribute"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "the_tags": two tag links between before and after, with the separator between them.
class CTheTagsConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"the_tags"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "trackback_url": the sample text, unless its echo argument is false.
class CTrackbackUrlConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"trackback_url"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "the_time", "the_modified_time": the sample date in the first argument's format. Holds the
// sample date for the date converters derived from it.
class CTheTimeConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"the_time", L"the_modified_time", L"the_modified_time"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

    std::wstring FormatDate(const std::wstring& sFormat) const { return Blogstead::FormatDate(m_date, sFormat); }

protected:
    // The format of the first argument, or the default.
    std::wstring Formatted(const SBXFuncCall& call, const std::wstring& sDefaultFormat) const;

private:
    SSampleDate m_date;
};

// "the_date": the date in its format between before and after, unless echo (the fourth) is false.
class CTheDateConvertor : public CTheTimeConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"the_date"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "comment_date": the date in its format, "F j, Y" by default.
class CCommentDateConvertor : public CTheTimeConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"comment_date"}; }
    std::wstring Convert(const SBXFuncCall& call) const override { return Formatted(call, L"F j, Y"); }
};

// "comment_time": the time in its format, "H:i:s" by default.
class CCommentTimeConvertor : public CTheTimeConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"comment_time"}; }
    std::wstring Convert(const SBXFuncCall& call) const override { return Formatted(call, L"H:i:s"); }
};

// The first file of that relative path in the folder or one up from it, resolved (links
// followed, ".." gone); empty when there is none or the first one found lies outside the site.
std::wstring FindIncludeFile(const std::wstring& sFolder, const std::wstring& sRelative, const std::wstring& sSiteFolder);

// "include", "include_once", "require", "require_once": the rendering of the theme file the
// statement names, found from the previewed theme's folder up; nothing without a builder, an
// argument or such a file inside the site.
class CPhpIncludesConvertor : public CBXFuncConvertor
{
public:
    explicit CPhpIncludesConvertor(IBXIncludeRenderer* pBuilder) : m_pBuilder(pBuilder) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"include", L"include_once", L"require", L"require_once"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    IBXIncludeRenderer* m_pBuilder;
};

} // namespace Blogstead
