// The one list of the preview's converters, in their order of creation.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"
#include "Plugins/Blogstead/Components/Theme/BXListConvertors.h"
#include "Plugins/Blogstead/Components/Theme/BXIncludeConvertors.h"
#include "Plugins/Blogstead/Components/Theme/BXSingleConvertors.h"
#include "Plugins/Blogstead/Components/Theme/BXSiteConvertors.h"

namespace Blogstead
{

namespace
{

template <class TConvertor>
FMakeConvertor Make()
{
    return [](const SBXConvertorContext&) { return std::make_shared<TConvertor>(); };
}

// Copies of the arguments are taken: the list outlives the call that builds it.
template <class TConvertor, class... TArgs>
FMakeConvertor MakeWith(TArgs... args)
{
    return [=](const SBXConvertorContext&) { return std::make_shared<TConvertor>(args...); };
}

FMakeConvertor Fixed(const wchar_t* szName, std::wstring sText)
{
    return MakeWith<CBXFixedTextConvertor>(std::wstring(szName), std::move(sText));
}

FMakeConvertor ArgText(const wchar_t* szName, const wchar_t* szDefault, bool bAnchor)
{
    return MakeWith<CBXArgTextConvertor>(std::wstring(szName), std::wstring(szDefault), bAnchor);
}

FMakeConvertor WrappedLink(std::vector<std::wstring> aNames, std::wstring sDefault)
{
    return MakeWith<CBXWrappedLinkConvertor>(std::move(aNames), std::move(sDefault));
}

FMakeConvertor PrefixedTitle(const wchar_t* szName, std::vector<std::wstring> aWords, CBXPrefixedTitleConvertor::EDisplay eDisplay)
{
    return MakeWith<CBXPrefixedTitleConvertor>(std::wstring(szName), std::move(aWords), eDisplay);
}

// A converter that prints through the builder, or reads its theme's folder.
template <class TConvertor>
FMakeConvertor WithBuilder()
{
    return [](const SBXConvertorContext& context) { return std::make_shared<TConvertor>(context.pBuilder); };
}

} // namespace

const std::vector<FMakeConvertor>& ConvertorMakers()
{
    using P = CBXPrefixedTitleConvertor;
    static const std::vector<FMakeConvertor> kMakers = {
        WithBuilder<CBXBloginfoConvertor>(),
        Make<CBXTitleConvertor>(),
        Make<CBXGetArchivesConvertor>(),
        Make<CBXListPagesConvertor>(),
        Make<CBXListPagesMenuConvertor>(),
        Make<CBXListDropdownPagesConvertor>(),
        Make<CBXLoginoutConvertor>(),
        Make<CBXRegisterConvertor>(),
        Fixed(L"the_author", L"Author's 'Public' Name"),
        Fixed(L"the_author_description", L"Author Description"),
        Fixed(L"the_author_login", L"Author's Login"),
        Fixed(L"the_author_firstname", L"Author's Firstname"),
        Fixed(L"the_author_lastname", L"Author's Lastname"),
        Fixed(L"the_author_nickname", L"Author's Nickname"),
        Fixed(L"the_author_ID", L"Author's ID"),
        Fixed(L"the_author_email", kAuthorEmail),
        Fixed(L"the_author_url", kAuthorUrl),
        Fixed(L"the_author_link", L"<a href=\"\">Author's Website</a>"),
        Fixed(L"the_author_aim", L"Author's AIM"),
        Fixed(L"the_author_yim", L"Author's YIM"),
        Fixed(L"the_author_posts", L"20"),
        Fixed(L"the_author_posts_link", L"<a href=\"\">Author's Posts</a>"),
        Fixed(L"the_modified_author", L"Last Modified Author's 'Public' Name"),
        Make<CBXListAuthorsConvertor>(),
        Fixed(L"the_category", L"<a href=\"\" title=\"View all posts in Root_Category1\" rel=\"category\">Root_Category1</a>"),
        Fixed(L"the_category_rss", L"<category><![CDATA[TheCategoryRss]]></category>"),
        PrefixedTitle(L"single_cat_title", {L"TheCategory"}, P::Always),
        Fixed(L"category_description", L"TheCategory Description"),
        Make<CBXListCategoriesConvertor>(),
        Make<CBXDropdownCategoriesConvertor>(),
        Make<CTheTimeConvertor>(),
        Make<CTheDateConvertor>(),
        Fixed(L"the_date_xml", L"2009-01-05"),
        PrefixedTitle(L"single_month_title", {L"January", L"2009"}, P::UnlessFalseText),
        Make<CTheTagsConvertor>(),
        PrefixedTitle(L"single_tag_title", {L"Tag1"}, P::UnlessFalseText),
        Make<CBxTagCloudConvertor>(),
        WrappedLink({L"edit_post_link", L"edit_comment_link"}, L"Edit This"),
        Make<CBXLinkPagesConvertor>(),
        ArgText(L"previous_posts_link", L"\u00AB Previous Page", true),
        ArgText(L"next_posts_link", L"Next Page \u00BB", true),
        ArgText(L"previous_comments_link", L"\u00AB Older Comments", true),
        ArgText(L"next_comments_link", L"Newer Comments \u00BB", true),
        Fixed(L"paginate_comments_links",
              L"<a href=\"\">1</a><a href=\"\">2</a><a href=\"\">3</a><a href=\"\">Next</a><a href=\"\">&raquo;</a>"),
        Make<CBXListBookmarksConvertor>(),
        Fixed(L"the_ID", L"111"),
        Make<CTheTitleConvertor>(),
        Make<CTheTitleAttributeConvertor>(),
        PrefixedTitle(L"single_post_title", {L"Single Post Title"}, P::UnlessNotTrue),
        Fixed(L"the_title_rss", L"RSS Title"),
        Fixed(L"the_content", L"This is the content of the current post"),
        Fixed(L"the_content_rss", L"This is the content of the current post formatted for RSS"),
        Fixed(L"the_excerpt", L"This is the excerpt of the current post"),
        Fixed(L"the_excerpt_rss", L"This is the excerpt of the current post formatted for RSS"),
        Make<CNextPostLinkConvertor>(),
        Make<CPreviousPostLinkConvertor>(),
        Make<CPostsNavLinkConvertor>(),
        Fixed(L"sticky_class", L"sticky_post_class"),
        Fixed(L"the_meta", L"<ul class='post-meta'><li><span class='post-meta-key'>meta_key1:</span> meta_value1</li>"
                           L"<li><span class='post-meta-key'>meta_key2:</span> meta_value2</li></ul>"),
        MakeWith<CBXCommentsCountConvertor>(std::wstring(L"comments_number"), false),
        Fixed(L"comments_link", L"This is the URL to a post's comments"),
        ArgText(L"comments_rss_link", L"Comments RSS", true),
        MakeWith<CBXCommentsCountConvertor>(std::wstring(L"comments_popup_link"), true),
        Fixed(L"comment_ID", L"10"),
        Fixed(L"comment_author", L"Comment Author Name"),
        Fixed(L"comment_author_IP", L"127.0.0.1"),
        Fixed(L"comment_author_email", kCommentAuthorEmail),
        Fixed(L"comment_author_url", kCommentAuthorUrl),
        // The two defaults stand as the tags' texts have them: the e-mail link shows the host, the
        // address link the e-mail address.
        WrappedLink({L"comment_author_email_link"}, kCommentAuthorHost),
        WrappedLink({L"comment_author_url_link"}, kCommentAuthorEmail),
        WrappedLink({L"comment_author_link"}, L"Comment Author Name"),
        ArgText(L"comment_type", L"Comment", false),
        Fixed(L"comment_text", L"This is the text of a comment"),
        Fixed(L"comment_excerpt", L"This is the excerpt of a comment's text"),
        Make<CCommentDateConvertor>(),
        Make<CCommentTimeConvertor>(),
        Fixed(L"comment_author_rss", L"Comment Author Name(RSS)"),
        Fixed(L"comment_text_rss", L"The text of a comment formatted for RSS"),
        Fixed(L"comment_link_rss", L"The URL to an entry's comments formatted for RSS"),
        Fixed(L"permalink_comments_rss", L"The permalink to the post to which a comment belongs"),
        Make<CBxListCommentsConvertor>(),
        Fixed(L"the_permalink", L"The permalink to the current post"),
        Fixed(L"permalink_single_rss", L"The permalink to the current post(RSS)"),
        Make<CTrackbackUrlConvertor>(),
        Fixed(L"comment_reply_link", L"<a href=\"\">Reply</a>"),
        ArgText(L"cancel_comment_reply_link", L"Click here to cancel reply", true),
        ArgText(L"comment_form_title", L"Leave a Reply", false),
        WithBuilder<CBXIncludesConvertor>(),
        WithBuilder<CBXSearchFormConvertor>(),
        WithBuilder<CPhpIncludesConvertor>(),
    };
    return kMakers;
}

} // namespace Blogstead
