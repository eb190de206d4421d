// The nine file types: extensions, first lines, filters, new-file texts and copies.

#include "Synx/Components/ParserFile/FileType.h"

#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/NullDocument.h"

#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace QM::SyntaxParser;

namespace
{

CParserComponent* const kNoComponent = nullptr;

struct STypes
{
    CXmlFileType xml;
    CXslFileType xsl;
    CHtmlFileType html{kNoComponent};
    CPhpFileType php{kNoComponent};
    CJSFileType js{kNoComponent};
    CCSSFileType css{kNoComponent};
    CSCSSFileType scss{kNoComponent};
    CLESSFileType less{kNoComponent};
    CTextFileType text;

    std::vector<CFileType*> All() { return {&xml, &xsl, &html, &php, &js, &css, &scss, &less, &text}; }

    // The host's choice among the registered types: extension first, then the first line.
    std::wstring Choose(const std::wstring& sPath, const std::wstring& sText)
    {
        for (CFileType* p : All())
            if (p->IsMyFile(sPath))
                return p->GetName();
        for (CFileType* p : All())
            if (p->IsMyContent(Reader(sText)))
                return p->GetName();
        return L"-";
    }

    static std::shared_ptr<IReader> Reader(const std::wstring& sText)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(sText);
        return pReader;
    }
};

} // namespace

TEST(FileTypes, ChosenByExtensionThenFirstLine)
{
    STypes types;
    struct SCase
    {
        const wchar_t *szPath, *szText, *szType;
    };
    const SCase aCases[] = {
        {L"/srv/www/INDEX.PHP", L"", L"PHP"},
        {L"/srv/www/page.php", L"<html>", L"PHP"},
        {L"style.xsl", L"", L"xml"}, // the XML type is asked before the XSL type
        {L"a.less", L"", L"LESS"},
        {L"a.scss", L"", L"SCSS"},
        {L"a.Twig", L"", L"HTML"},
        {L"notes.info", L"", L"Text"},
        {L"/srv/my.folder/README", L"plain words", L"-"},
        {L"C:\\www\\page.php", L"", L"PHP"},
        {L"C:\\my.php\\README", L"", L"-"}, // either separator ends the name's search for a dot
        {L"name.", L"", L"-"},
        {L".htaccess", L"", L"-"},
        {L"feed.rss", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", L"xml"},
        {L"feed.rss", L"<?xml version=\"1.0\"", L"-"}, // the declaration must be closed
        {L"feed.rss", L"<?xml", L"-"},
        {L"script", L"\n\t\t\n   <?PHP echo 1;", L"PHP"},
        {L"page.view", L"   <!DOCTYPE HTML>", L"HTML"},
        {L"page.view", L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">", L"HTML"},
        {L"page.view", L"<div class=\"x\">", L"HTML"},
        {L"page.view", L"< body>", L"HTML"},
        {L"page.view", L"<br/>", L"-"},
        {L"page.view", L"<?php echo 1;", L"PHP"},
        {L"page.view", L"<?php echo '<html>';", L"HTML"}, // the HTML type is asked first
        {L"empty.view", L"", L"-"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(types.Choose(c.szPath, c.szText), c.szType)
            << Win::ToUtf8(c.szPath) << " | " << Win::ToUtf8(c.szText);
}

// What follows a name's last dot, in its own letters; the dot alone for a name that ends with
// it; nothing without a dot in the name (a folder's dot does not count).
TEST(FileTypes, AnExtensionIsWhatFollowsTheNamesLastDot)
{
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"a.php", L"php"},          {L"/srv/INDEX.PHP", L"PHP"},  {L"a.tar.gz", L"gz"},
        {L"page.phtml", L"phtml"},   {L"name.", L"."},             {L"/srv/x/.", L"."},
        {L".htaccess", L"htaccess"}, {L"/srv/my.d/README", L""},   {L"C:\\my.php\\README", L""},
        {L"README", L""},            {L"", L""},                   {L"x.averylongextension", L"averylongextension"},
    };
    for (const auto& [szPath, szExtension] : aCases)
        EXPECT_EQ(CFileType::ExtensionOf(szPath), szExtension) << Win::ToUtf8(szPath);
}

TEST(FileTypes, AHugeFirstLineIsTestedOnlyAtItsHead)
{
    STypes types;
    // A minified file: one line of 10 MB.
    std::wstring sLine = L"<?php ";
    sLine.append(10 * 1024 * 1024, L'x');
    EXPECT_TRUE(types.php.IsMyContent(STypes::Reader(sLine)));
    std::wstring sScript(10 * 1024 * 1024, L'a');
    sScript += L"<html>";
    const auto pReader = STypes::Reader(sScript);
    EXPECT_FALSE(types.html.IsMyContent(pReader));
    EXPECT_FALSE(types.xml.IsMyContent(pReader));
}

// What a file's first line is cut to before the types test it: every type decides on the cut
// text as on the whole, and sees the same tested line, with the line's length on either side of
// the tested stretch, blanks of every kind before it and after it, blank lines above it and a type's
// mark at the tested stretch's very end.
TEST(FileTypes, AFirstLineCutBehindItsTestedPartIsTestedAsTheWholeLine)
{
    STypes types;
    constexpr std::size_t kTested = 4096;
    std::vector<std::wstring> aTexts;
    for (const std::wstring sAbove : {L"", L"  \t\n\n \n"})
        for (const std::wstring sLead : {L"", L"  \t", L"\u3000 \u2003"})
            for (std::size_t nLength = kTested - 8; nLength <= kTested + 3; ++nLength)
                for (const std::wstring sEnd : {L"", L"<html>", L"   ", L"\t<html> ", L"?>"})
                    for (const std::wstring sBreak : {L"", L"\n"})
                    {
                        std::wstring sLine = L"<?xml ";
                        sLine.resize(nLength > sEnd.size() ? nLength - sEnd.size() : 0, L'x');
                        aTexts.push_back(sAbove + sLead + sLine + sEnd + sBreak);
                    }
    aTexts.push_back(std::wstring(30000, L' '));
    aTexts.push_back(L"\n");
    aTexts.push_back(L"");
    for (const std::wstring& sText : aTexts)
    {
        std::wstring sCut = sText;
        CFileType::CutUntested(sCut);
        const auto pWhole = STypes::Reader(sText), pCut = STypes::Reader(sCut);
        const std::string sName = std::to_string(sText.size()) + " characters ending " +
                                  Win::ToUtf8(sText.substr(sText.size() - std::min<std::size_t>(sText.size(), 12)));
        EXPECT_EQ(CFileType::TestedLine(pCut->GetFirstLine()), CFileType::TestedLine(pWhole->GetFirstLine())) << sName;
        for (CFileType* pType : types.All())
            EXPECT_EQ(pType->IsMyContent(pCut), pType->IsMyContent(pWhole)) << sName << ", " << Win::ToUtf8(pType->GetName());
    }
    // A long line is cut short; a short one is left.
    std::wstring sLong(100000, L'x');
    CFileType::CutUntested(sLong);
    EXPECT_LT(sLong.size(), 5000u);
    std::wstring sShort = L"\n  <?php echo 1;\n";
    CFileType::CutUntested(sShort);
    EXPECT_EQ(sShort, L"\n  <?php echo 1;\n");
}

TEST(FileTypes, FiltersNamesAndNewFileTexts)
{
    STypes types;
    EXPECT_EQ(types.text.GetFilter(), L"Text File (*.txt;*.ini;*.info)|*.txt;*.ini;*.info|");
    EXPECT_EQ(types.xml.GetFilter(), L"xml File (*.xml;*.xsl)|*.xml;*.xsl|");
    EXPECT_EQ(types.php.GetFilter(), L"PHP File (*.php;*.php5;*.phtml;*.inc;*.module;*.install;*.ctp)|"
                                     L"*.php;*.php5;*.phtml;*.inc;*.module;*.install;*.ctp|");
    std::vector<std::wstring> aNames;
    std::vector<int> aIcons;
    for (CFileType* p : types.All())
    {
        aNames.push_back(p->GetName());
        aIcons.push_back(p->GetIconIndex());
    }
    EXPECT_EQ(aNames, (std::vector<std::wstring>{L"xml", L"xsl", L"HTML", L"PHP", L"JS", L"CSS", L"SCSS",
                                                 L"LESS", L"Text"}));
    EXPECT_EQ(aIcons, (std::vector<int>{3, 6, 2, 1, 4, 5, 5, 5, 0}));

    EXPECT_EQ(types.php.GetNewFileText(), L"<?php\n\n?>");
    EXPECT_EQ(types.xml.GetNewFileText().size(), 46u);
    EXPECT_EQ(types.xsl.GetNewFileText().size(), 121u);
    EXPECT_EQ(
        types.xsl.GetNewFileText().rfind(L"<?xml version=\"1.0\" ?>\n<xsl:stylesheet version=\"1.0\" ", 0),
        0u);
    const std::wstring sHtml = types.html.GetNewFileText();
    EXPECT_EQ(sHtml.rfind(L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n", 0),
              0u);
    EXPECT_NE(sHtml.find(L"<meta name=\"vs_targetSchema\" content=\""), std::wstring::npos);
    EXPECT_NE(sHtml.find(L"</head>\n<body>\n\n</body>\n</html>"), std::wstring::npos);
    EXPECT_NE(sHtml.back(), L'\n');
    for (CFileType* p : {static_cast<CFileType*>(&types.js), static_cast<CFileType*>(&types.css),
                         static_cast<CFileType*>(&types.text)})
        EXPECT_EQ(p->GetNewFileText(), L"");
    // The HTML type itself is recognised by a new HTML file's first line.
    EXPECT_TRUE(types.html.IsMyContent(STypes::Reader(sHtml)));
}

TEST(FileTypes, ACopyKnowsExtensionsButNoContent)
{
    STypes types;
    QM::Testing::CNullDocument<> document(L"/srv/www/untitled.phtml");
    EXPECT_TRUE(types.php.IsMyDocument(&document));
    types.php.SetIcon(reinterpret_cast<Win::HICON>(std::intptr_t(1)));
    std::unique_ptr<QM::SDK::IFileType, void (*)(QM::SDK::IFileType*)> pCopy(
        types.php.Clone(&document), [](QM::SDK::IFileType* p) { p->Release(); });
    auto* pPhp = dynamic_cast<CPhpFileType*>(pCopy.get());
    ASSERT_NE(pPhp, nullptr);
    EXPECT_EQ(*pCopy->GetExtensions(), *types.php.GetExtensions());
    EXPECT_TRUE(pCopy->IsMyFile(L"x.php"));
    EXPECT_FALSE(pCopy->IsMyContent(STypes::Reader(L"<?php")));
    EXPECT_EQ(pCopy->GetIcon(), nullptr);
    EXPECT_EQ(pCopy->GetNewFileText(), L"<?php\n\n?>");
    EXPECT_EQ(pPhp->GetIconIndex(), 1);
    QM::SDK::IFileType* pXml = CXmlFileType().Clone(&document);
    EXPECT_EQ(pXml->GetFilter(), L"xml File (*.xml;*.xsl)|*.xml;*.xsl|");
    pXml->Release();
}
