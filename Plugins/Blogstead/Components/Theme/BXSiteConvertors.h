#pragma once
// The site's information (its name, description, title, folder addresses), the login and register
// links, and the lists of the sample site other than pages and categories: the pages of a
// multi-page post, authors, link lists, archives, the tag cloud and the comments. The list forms
// read their options afresh from the call's query-string argument at every call; the others read
// their positional arguments.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/SampleData.h"

#include <string>
#include <vector>

namespace Blogstead
{

// "bloginfo": the site's words; the folder words give the previewed theme's address.
class CBXBloginfoConvertor : public CBXFuncConvertor
{
public:
    explicit CBXBloginfoConvertor(IBXIncludeRenderer* pBuilder) : m_pBuilder(pBuilder) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"bloginfo"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    IBXIncludeRenderer* m_pBuilder;
};

// "wp_title": the post's title and the separator, on the side the third argument names.
class CBXTitleConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_title"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "wp_loginout": the link of a logged-in visitor, whatever the arguments.
class CBXLoginoutConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_loginout"}; }
    std::wstring Convert(const SBXFuncCall&) const override { return L"<a href=\"\">Log out</a>"; }
};

// "wp_register": the register link between its two positional wrappers.
class CBXRegisterConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_register"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "wp_link_pages": a link to each page of the sample multi-page post, or the previous and next
// links.
class CBXLinkPagesConvertor : public CBXFuncConvertor
{
public:
    CBXLinkPagesConvertor() : m_aPages(SamplePostPages()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_link_pages"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::vector<std::wstring> m_aPages;
};

// "wp_list_authors"
class CBXListAuthorsConvertor : public CBXFuncConvertor
{
public:
    CBXListAuthorsConvertor() : m_aAuthors(SampleAuthors()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_list_authors"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    std::vector<SSampleAuthor> m_aAuthors;
};

// "wp_list_bookmarks": the link lists, one per link category or all in one.
class CBXListBookmarksConvertor : public CBXFuncConvertor
{
public:
    CBXListBookmarksConvertor() : m_bookmarks(SampleBookmarks()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_list_bookmarks"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    SSampleBookmarks m_bookmarks;
};

// "wp_get_archives": four archive entries of the type asked for, in the format asked for.
class CBXGetArchivesConvertor : public CBXFuncConvertor
{
public:
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_get_archives"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;
};

// "wp_tag_cloud": the sample tags sized by their counts.
class CBxTagCloudConvertor : public CBXFuncConvertor
{
public:
    CBxTagCloudConvertor() : m_tags(SampleTags()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_tag_cloud"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    SSampleTags m_tags;
};

// "wp_list_comments": the comments, trackbacks and pingbacks the type asks for.
class CBxListCommentsConvertor : public CBXFuncConvertor
{
public:
    CBxListCommentsConvertor() : m_comments(SampleComments()) {}
    std::vector<std::wstring> GetFunctionNames() const override { return {L"wp_list_comments"}; }
    std::wstring Convert(const SBXFuncCall& call) const override;

private:
    SSampleComments m_comments;
};

} // namespace Blogstead
