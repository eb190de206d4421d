#pragma once
// The WordPress-sized page the preview and page-bridge benchmarks show: about 1,600 elements and
// 100 KB of HTML in the shape of a WordPress front page.

#include <sstream>
#include <string>

namespace QM::Bench
{

// A front page as WordPress writes one: header with navigation, posts with their meta, the
// block markup of their content, a sidebar of widgets and a footer.
inline std::string FrontPage(const std::string& sSheets)
{
    std::ostringstream o;
    o << "<!DOCTYPE html><html lang=\"en-US\"><head><meta charset=\"UTF-8\"><title>A site</title>" << sSheets
      << "</head><body class=\"home blog wp-embed-responsive\"><div id=\"page\" class=\"site\">"
      << "<header id=\"masthead\" class=\"site-header\"><div class=\"site-branding\"><p class=\"site-title\">"
      << "<a href=\"#\" rel=\"home\">A site</a></p></div><nav class=\"main-navigation\"><ul class=\"menu\">";
    for (int i = 0; i < 8; ++i)
        o << "<li class=\"menu-item\"><a href=\"#p" << i << "\">Section " << i << "</a></li>";
    o << "</ul></nav></header><main id=\"main\" class=\"site-main\">";
    for (int n = 0; n < 36; ++n)
    {
        o << "<article id=\"post-" << n << "\" class=\"post type-post status-publish format-standard hentry\">"
          << "<header class=\"entry-header\"><h2 class=\"entry-title\"><a href=\"#post-" << n << "\">Post number " << n
          << "</a></h2><div class=\"entry-meta\"><span class=\"posted-on\"><time class=\"entry-date published\">"
          << "2026-01-" << (n % 28 + 1) << "</time></span><span class=\"byline\"><span class=\"author vcard\">"
          << "<a class=\"url fn n\" href=\"#\">editor</a></span></span></div></header><div class=\"entry-content\">";
        for (int p = 0; p < 4; ++p)
            o << "<p class=\"has-text-align-left\">Paragraph " << p << " of post " << n
              << ": some words of the post, <strong>a strong one</strong>, <em>an emphasis</em> and "
                 "<a href=\"#\">a link</a> to read on, as the block editor writes them. A front page shows the "
                 "first words of every post, a sentence or two of plain text around the marked words, so that a "
                 "reader sees what the post is about before following its title to the whole of it.</p>";
        o << "<figure class=\"wp-block-image size-large\"><img alt=\"\" width=\"640\" height=\"1\"><figcaption>"
          << "A caption</figcaption></figure><div class=\"wp-block-columns\"><div class=\"wp-block-column\"><p>Left</p>"
          << "</div><div class=\"wp-block-column\"><p>Right</p></div></div><ul class=\"wp-block-list\"><li>One</li>"
          << "<li>Two</li><li>Three</li></ul></div><footer class=\"entry-footer\"><span class=\"cat-links\">"
          << "<a href=\"#\" rel=\"category tag\">News</a></span><span class=\"comments-link\"><a href=\"#\">"
          << "Leave a comment</a></span></footer></article>";
    }
    o << "</main><aside id=\"secondary\" class=\"widget-area\">";
    for (int w = 0; w < 6; ++w)
    {
        o << "<section class=\"widget widget_recent_entries\"><h2 class=\"widget-title\">Widget " << w << "</h2><ul>";
        for (int i = 0; i < 8; ++i)
            o << "<li><a href=\"#post-" << i << "\">Recent post " << i << "</a></li>";
        o << "</ul></section>";
    }
    o << "</aside><footer id=\"colophon\" class=\"site-footer\"><div class=\"site-info\">Proudly powered</div>"
      << "</footer></div></body></html>\n";
    return o.str();
}

} // namespace QM::Bench
