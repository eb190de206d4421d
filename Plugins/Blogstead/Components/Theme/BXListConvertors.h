#pragma once
// The page and category lists of the sample site. Each converter keeps its own copy of the tree
// it prints and reads its options afresh from the call's query-string argument every time, so
// one call never changes what the next prints. The menu and drop-down forms derive from these
// and share their options and walkers.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/SampleData.h"

#include <string>
#include <vector>

namespace Blogstead
{

// The feed link printed after each category or author: from the feed's name and its image, each
// escaped where it stands in an attribute; empty when both are.
std::wstring FeedLink(const std::wstring& sFeed, const std::wstring& sImage);

// What decides which levels a list walk prints and whether children nest.
struct SBXLevels
{
    bool m_bHierarchical = true;
    // 0: every level; negative: every level, flat.
    long m_nDepth = 0;

    bool Skips(int nLevel) const { return m_nDepth > 0 && nLevel > m_nDepth; }
    bool Nests() const { return m_bHierarchical && m_nDepth >= 0; }
    // A drop-down option's indent: three blanks a level below the top, when the list nests.
    std::wstring Indent(int nLevel) const;
};

// "wp_list_pages"
class CBXListPagesConvertor : public CBXFuncConvertor
{
public:
    CBXListPagesConvertor() : m_pages(SamplePages()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_list_pages"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

    const SSamplePageTree& Pages() const { return m_pages; }

protected:
    struct SOptions : SBXLevels
    {
        std::wstring m_sLinkBefore, m_sLinkAfter, m_sTitleLi = L"Pages";
        std::wstring m_sShowDate; // lower-cased
        std::wstring m_sName = L"page_id", m_sShowOptionNone, m_sMenuClass = L"menu";
        bool m_bShowHome = false;
    };
    // The defaults, overwritten by the first argument's query string.
    static SOptions ReadOptions(const SBXFuncCall& call);
    // Every top-level page and what it holds, as list items.
    std::wstring RenderItems(const SOptions& options) const;
    // Every top-level page and what it holds, as drop-down options.
    std::wstring RenderOptions(const SOptions& options) const;

private:
    std::wstring RenderPage(const SSamplePageTree& node, int nLevel, const SOptions& options) const;
    std::wstring RenderOption(const SSamplePageTree& node, int nLevel, const SOptions& options) const;

    SSamplePageTree m_pages;
};

// "wp_page_menu": the page list in a div of its menu class, a "Home" item first on request.
class CBXListPagesMenuConvertor : public CBXListPagesConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_page_menu"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "wp_dropdown_pages": the pages as the options of a select element.
class CBXListDropdownPagesConvertor : public CBXListPagesConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_dropdown_pages"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "wp_list_categories"
class CBXListCategoriesConvertor : public CBXFuncConvertor
{
public:
    CBXListCategoriesConvertor() : m_categories(SampleCategories()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_list_categories"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

    const SSampleCategoryTree& Categories() const { return m_categories; }

protected:
    struct SOptions : SBXLevels
    {
        bool m_bEcho = true, m_bShowCount = false;
        std::wstring m_sStyle = L"list"; // lower-cased
        std::wstring m_sFeed, m_sFeedImage, m_sTitleLi = L"Categories";
        // An entry before the categories: the depth's own text, when depth is given.
        std::wstring m_sLeading;
        // Made once a call from feed and feed_image.
        std::wstring m_sFeedLink;
    };
    static SOptions ReadOptions(const SBXFuncCall& call);
    std::wstring RenderItems(const SOptions& options) const;
    std::wstring RenderOptions(const SOptions& options) const;

private:
    std::wstring RenderCategory(const SSampleCategoryTree& node, int nLevel, const SOptions& options) const;
    std::wstring RenderOption(const SSampleCategoryTree& node, int nLevel, const SOptions& options) const;

    SSampleCategoryTree m_categories;
};

// "wp_dropdown_categories": the categories as the options of a select element.
class CBXDropdownCategoriesConvertor : public CBXListCategoriesConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_dropdown_categories"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

} // namespace Blogstead
