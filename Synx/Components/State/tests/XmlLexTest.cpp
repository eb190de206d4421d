// The markup lexer on its own: tags, attributes and values, entities, end tags,
// comments, DOCTYPE, CDATA and the XML declaration, in XML and in HTML mode; the
// states of the script, style, link and frame tags; blocks of an attached
// language; re-parse by range and random input on real XHTML and SVG files.

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/XmlStates.h"
#include "Synx/Components/State/XmlTagStates.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// The system as the XML parser builds it, and in the mode the HTML systems use.
class CXmlModeSystem : public CXmlStatesSystem
{
public:
    CXmlModeSystem(CDefRegions* pRegions, CRegionMaker* pMaker) : CXmlStatesSystem(pRegions, pMaker, false) {}
};
class CHtmlModeSystem : public CXmlStatesSystem
{
public:
    CHtmlModeSystem(CDefRegions* pRegions, CRegionMaker* pMaker) : CXmlStatesSystem(pRegions, pMaker, true) {}
};

struct SGolden
{
    const wchar_t* szText;
    const char* szRegions;
};

template <class TSystem> void CheckGoldens(const std::vector<SGolden>& aCases)
{
    for (const SGolden& c : aCases)
        EXPECT_EQ(Dump<TSystem>(Regions(), c.szText), c.szRegions) << "text: " << Narrow(c.szText);
}

std::vector<std::wstring> MarkupPieces()
{
    return {L"<",     L">",          L"</",     L"/>",        L"/",      L"=",     L"'",      L"\"",
            L"a",     L"div",        L"script", L"style",     L"link",   L"frame", L"iframe", L"href",
            L"src",   L"x.js",       L"&",      L"&amp;",     L"&#169;", L";",     L"#",      L"<!--",
            L"-->",   L"-",          L"<!",     L"<![CDATA[", L"]]>",    L"]",     L"[",      L"DOCTYPE",
            L"<?xml", L"?>",         L"?",      L" ",         L"\n",     L"\t",    L"data-x", L"xml:lang",
            L"12",    L"javascript", L":",      L"go()",      L"{",      L"}",     L"\u00e9", L"color:red"};
}

// An XML system with one guest attached, as a template plug-in attaches its language.
class CXmlWithGuest : public CXmlStatesSystem
{
public:
    CXmlWithGuest(CDefRegions* pRegions, CRegionMaker* pMaker)
        : CXmlStatesSystem(pRegions, pMaker, true), m_guest(pRegions, pMaker)
    {
        AddStatesSystem(&m_guest);
    }
    CGuestSystem m_guest;
};

} // namespace

// Start tags, attributes and values, end tags, in both modes.
TEST(XmlLexTest, TagsAttributesAndValues)
{
    const std::vector<SGolden> aBoth = {
        {L"<a href='x'>t</a>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"x\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600 XML.Text\"t\"@c600 "
         "XML.TagBracket\"</\"@c600 XML.CloseName\"a\"@c600 XML.Close2\">\"@c600"},
        {L"<a href=\"x\">t</a>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"\"\"@c600 XML.Val3\"x\"@c600 XML.Val2\"\"\"@c600 XML.Tag2\">\"@c600 XML.Text\"t\"@c600 "
         "XML.TagBracket\"</\"@c600 XML.CloseName\"a\"@c600 XML.Close2\">\"@c600"},
        {L"<a href='x>y'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"x>y\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a title='say \"hi\"'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" title\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"say \"hi\"\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a title='1<2'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" title\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"1\"@c603 XML.Val3\"<2\"@c603 XML.Val2\"'\"@c603 XML.Tag2\">\"@c603"},
        {L"<br/>", "XML.Tag1\"<\"@c600 XML.TagName\"br\"@c600 XML.Tag3\"/>\"@c600"},
        {L"<br />", "XML.Tag1\"<\"@c600 XML.TagName\"br\"@c600 XML.Tag3\" />\"@c600"},
        {L"<input disabled>",
         "XML.Tag1\"<\"@c600 XML.TagName\"input\"@c600 XML.AttrName\" disabled\"@c600 XML.Tag2\">\"@c600"},
        {L"<input a b>", "XML.Tag1\"<\"@c600 XML.TagName\"input\"@c600 XML.AttrName\" a\"@c600 "
                         "XML.AttrName\" b\"@c600 XML.Tag2\">\"@c600"},
        {L"<p data-x='1' xml:lang='en'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"p\"@c600 XML.AttrName\" data-x\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"1\"@c600 XML.Val2\"'\"@c600 XML.AttrName\" xml:lang\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"en\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a\nhref='x'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.Text\"\\n\"@c600 XML.AttrName\"href\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"x\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a href\n='x'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\\n\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"x\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
    };
    CheckGoldens<CXmlModeSystem>(aBoth);
    CheckGoldens<CHtmlModeSystem>(aBoth);
}

TEST(XmlLexTest, UnquotedValuesOnlyInHtmlMode)
{
    CheckGoldens<CHtmlModeSystem>({
        {L"<a href=x>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                        "XML.AttrEq\"=\"@c600 XML.Val3\"x\"@c600 XML.Tag2\">\"@c600"},
        {L"<a href=x.htm title=y>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                                    "XML.AttrEq\"=\"@c600 XML.Val3\"x.htm\"@c600 XML.AttrName\" title\"@c600 "
                                    "XML.AttrEq\"=\"@c600 XML.Val3\"y\"@c600 XML.Tag2\">\"@c600"},
        {L"<a href=x<b>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val3\"x\"@c601 XML.Tag1\"<\"@c601 XML.TagName\"b\"@c601 XML.Tag2\">\"@c601"},
        {L"<a href=>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                       "XML.AttrEq\"=\"@c600 XML.Tag2\">\"@c600"},
    });
    CheckGoldens<CXmlModeSystem>({
        {L"<a href=x>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                        "XML.AttrEq\"=\"@c600 XML.Text\"x\"@c600 XML.Tag2\">\"@c600"},
        {L"<a href=>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                       "XML.AttrEq\"=\"@c600 XML.Tag2\">\"@c600"},
    });
}

// Broken markup is coloured and lexing goes on.
TEST(XmlLexTest, BrokenMarkup)
{
    CheckGoldens<CXmlModeSystem>({
        {L"a <= b", "XML.Text\"a\"@c600 XML.Tag1\" <\"@c600 XML.Text\"=\"@c600 XML.Text\" b\"@c600"},
        {L"a < b", "XML.Text\"a\"@c600 XML.Tag1\" <\"@c600 XML.TagName\" b\"@c600"},
        {L"<<a>", "XML.Tag1\"<\"@c600 XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.Tag2\">\"@c600"},
        {L"<a <b>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c601 XML.Tag1\" <\"@c601 XML.TagName\"b\"@c601 "
                    "XML.Tag2\">\"@c601"},
        {L"</a b>",
         "XML.TagBracket\"</\"@c600 XML.CloseName\"a\"@c600 XML.Text\" b\"@c600 XML.Text\">\"@c600"},
        {L"</>", "XML.TagBracket\"</\"@c600 XML.Text\">\"@c600"},
        {L"<a href", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600"},
        {L"<a href='x", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" href\"@c600 "
                        "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"x\"@c600"},
        {L"text", "XML.Text\"text\"@c600"},
    });
}

TEST(XmlLexTest, Entities)
{
    CheckGoldens<CXmlModeSystem>({
        {L"a&amp;b", "XML.Text\"a\"@c600 XML.Special\"&amp;\"@c600 XML.Text\"b\"@c600"},
        {L"&#169;", "XML.Special\"&#169;\"@c600"},
        {L"& amp;", "XML.Text\"& amp;\"@c600"},
        {L"&amp b", "XML.Text\"&amp b\"@c600"},
        {L"&#x41;", "XML.Text\"&#x41;\"@c600"},
    });
}

TEST(XmlLexTest, CommentsDoctypeAndCData)
{
    CheckGoldens<CXmlModeSystem>({
        {L"<!-- a -->", "XML.Cmt1\"<!--\"@c600 XML.Cmt3\" a\"@c600 XML.Cmt2\" -->\"@c600"},
        {L"<!-- a -- b -->", "XML.Cmt1\"<!--\"@c600 XML.Cmt3\" a -- b\"@c600 XML.Cmt2\" -->\"@c600"},
        {L"<!-- a --->", "XML.Cmt1\"<!--\"@c600 XML.Cmt3\" a -\"@c600 XML.Cmt2\"-->\"@c600"},
        {L"<!---->", "XML.Cmt3\"<!--\"@c600 XML.Cmt2\"-->\"@c600"},
        {L"<!--->x-->", "XML.Cmt1\"<!---\"@c600 XML.Cmt3\">x\"@c600 XML.Cmt2\"-->\"@c600"},
        {L"<!-x", "XML.Cmt1\"<!-\"@c600 XML.Text\"x\"@c600"},
        {L"<!x", "XML.Text\"<!\"@c600 XML.Text\"x\"@c600"},
        {L"<!-- <a> -->b",
         "XML.Cmt1\"<!--\"@c600 XML.Cmt3\" <a>\"@c600 XML.Cmt2\" -->\"@c600 XML.Text\"b\"@c600"},
        {L"<!-- open", "XML.Cmt1\"<!--\"@c600 XML.Cmt3\" open\"@c600"},
        {L"<!DOCTYPE html>", "XML.Doc1\"<!DOCTYPE\"@c600 XML.Doc3\" html\"@c600 XML.Doc2\">\"@c600"},
        {L"<!doctype html>", "XML.Text\"<!\"@c600 XML.Text\"doctype\"@c600 XML.Text\" html>\"@c600"},
        {L"<!DOCTYPE>", "XML.Doc1\"<!DOCTYPE\"@c600 XML.Doc2\">\"@c600"},
        {L"<!DOCTYPE a [<!ENTITY b 'c'>]>",
         "XML.Doc1\"<!DOCTYPE\"@c600 XML.Doc3\" a [\"@c600 XML.Text\"<!\"@c600 XML.Text\"ENTITY\"@c600 "
         "XML.Text\" b 'c'>]>\"@c600"},
        {L"<![CDATA[a]b]]>", "XML.CData1\"<![CDATA[\"@c600 XML.CData3\"a]b\"@c600 XML.CData2\"]]>\"@c600"},
        {L"<![CDATA[]]>", "XML.CData3\"<![CDATA[\"@c600 XML.CData2\"]]>\"@c600"},
        {L"<![cdata[x]]>", "XML.CData1\"<![\"@c600 XML.Text\"cdata\"@c600 XML.Text\"[x]]>\"@c600"},
        {L"<![CDATA x", "XML.CData1\"<![CDATA\"@c600 XML.Text\" x\"@c600"},
    });
}

TEST(XmlLexTest, XmlDeclarationOnlyInXmlMode)
{
    CheckGoldens<CXmlModeSystem>({
        {L"<?xml version='1.0'?>",
         "XML.Tag1\"<?\"@c600 XML.TagName\"xml\"@c600 XML.AttrName\" version\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"1.0\"@c600 XML.Val2\"'\"@c600 XML.Tag3\"?>\"@c600"},
        {L"<?xml standalone?>", "XML.Tag1\"<?\"@c600 XML.TagName\"xml\"@c600 XML.AttrName\" "
                                "standalone\"@c600 XML.Text\"?\"@c600 XML.Tag2\">\"@c600"},
        {L"<? x", "XML.Tag1\"<?\"@c600 XML.TagName\" x\"@c600"},
    });
    CheckGoldens<CHtmlModeSystem>({
        {L"<?xml version='1.0'?>",
         "XML.Tag1\"<\"@c600 XML.Text\"?\"@c600 XML.Text\"xml version='1.0'?>\"@c600"},
    });
}

// The tags whose content or attributes other machines read, with no other
// machine linked: script and style content is markup text.
TEST(XmlLexTest, ScriptStyleLinkAndFrameTags)
{
    CheckGoldens<CHtmlModeSystem>({
        {L"<SCRIPT Src='a.js'></script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"SCRIPT\"@c600 XML.AttrName\" Src\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val4\"a.js\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600 XML.Script1\">\" "
         "XML.TagBracket\"</\"@c600 XML.CloseName\"script\"@c600 XML.Close2\">\"@c600"},
        {L"<scripts>", "XML.Tag1\"<\"@c600 XML.TagName\"scripts\"@c600 XML.Tag2\">\"@c600"},
        {L"<script async>x</script>",
         "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.AttrName\" async\"@c600 XML.Tag2\">\"@c600 "
         "XML.Script1\">\" XML.Text\"x\"@c600 XML.TagBracket\"</\"@c600 XML.CloseName\"script\"@c600 "
         "XML.Close2\">\"@c600"},
        {L"<script type='a<b'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"script\"@c600 XML.AttrName\" type\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"a\"@c60b XML.Tag1\"<\"@c60b XML.TagName\"b\"@c60b XML.Text\"'\"@c60b "
         "XML.Text\">\"@c600"},
        {L"<style>p{}</style>",
         "XML.Tag1\"<\"@c600 XML.TagName\"style\"@c600 XML.Tag2\">\"@c600 XML.Style1\">\" "
         "XML.Text\"p{}\"@c600 XML.TagBracket\"</\"@c600 XML.CloseName\"style\"@c600 XML.Close2\">\"@c600"},
        {L"<link rel='stylesheet' href='x.css'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"link\"@c600 XML.AttrName\" rel\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"stylesheet\"@c600 XML.Val2\"'\"@c600 XML.AttrName\" href\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val4\"x.css\"@c600 XML.Val2\"'\"@c600 "
         "XML.Tag2\">\"@c600"},
        {L"<link href=x.css>", "XML.Tag1\"<\"@c600 XML.TagName\"link\"@c600 XML.AttrName\" href\"@c600 "
                               "XML.AttrEq\"=\"@c600 XML.Val4\"x.css\"@c600 XML.Tag2\">\"@c600"},
        {L"<frame src=a.htm>", "XML.Tag1\"<\"@c600 XML.TagName\"frame\"@c600 XML.AttrName\" src\"@c600 "
                               "XML.AttrEq\"=\"@c600 XML.Val4\"a.htm\"@c600 XML.Tag2\">\"@c600"},
        {L"<iframe src name='n'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"iframe\"@c600 XML.AttrName\" src\"@c600 XML.AttrName\" name\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"n\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<link rel=>", "XML.Tag1\"<\"@c600 XML.TagName\"link\"@c600 XML.AttrName\" rel\"@c600 "
                         "XML.AttrEq\"=\"@c600 XML.Tag2\">\"@c600"},
        {L"<frame src=>", "XML.Tag1\"<\"@c600 XML.TagName\"frame\"@c600 XML.AttrName\" src\"@c600 "
                          "XML.AttrEq\"=\"@c600 XML.Tag2\">\"@c600"},
        {L"<div style='color:red'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"div\"@c600 XML.AttrName\" style\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c600 XML.Val3\"color:red\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a title='javascript is fun'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" title\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'javascript\"@c600 XML.Val3\" is fun\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<link\nhref='x'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"link\"@c600 XML.Text\"\\n\"@c600 XML.AttrName\"href\"@c600 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val4\"x\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
    });
}

TEST(XmlLexTest, ContextsNameTheirStates)
{
    TStyleDocument<CXmlModeSystem> doc(Regions(), L"");
    CXmlStatesSystem& xml = *doc.pImpl->m_pSystem;
    EXPECT_EQ(xml.GetStateForRegion(0xC603), static_cast<CState*>(xml.m_pTagAttrValue));
    EXPECT_EQ(xml.GetStateForRegion(0xC600), static_cast<CState*>(xml.m_pBase));
    EXPECT_EQ(xml.GetStateForRegion(0xC615), static_cast<CState*>(xml.m_pHtmlComAttrHrefValue));
    EXPECT_EQ(xml.GetStateForRegion(0xC616), nullptr);
    EXPECT_EQ(xml.GetStateForRegion(0), nullptr);
}

// An attached language's blocks begin in text, after a tag name, in attribute
// names and inside values, and return where they began.
TEST(XmlLexTest, AttachedLanguageBlocks)
{
    CheckGoldens<CXmlWithGuest>({
        {L"a{b}c", "XML.Text\"a\"@c600 PHP.End\"{b}\"@c600 XML.Text\"c\"@c600"},
        {L"<a{b} x>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c601 PHP.End\"{b}\"@c601 XML.AttrName\" x\" XML.Tag2\">\""},
        {L"<a x{b}='1'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" x\"@c601 PHP.End\"{b}\"@c601 "
         "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"1\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a x='{b}'>",
         "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" x\"@c600 XML.AttrEq\"=\"@c600 "
         "XML.Val1\"'\"@c601 PHP.End\"{b}\"@c601 XML.Val2\"'\" XML.Tag2\">\""},
        {L"<a x='1{b}2'>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" x\"@c600 "
                           "XML.AttrEq\"=\"@c600 XML.Val1\"'\"@c600 XML.Val3\"1\"@c603 PHP.End\"{b}\"@c603 "
                           "XML.Val3\"2\"@c600 XML.Val2\"'\"@c600 XML.Tag2\">\"@c600"},
        {L"<a x=1{b}>", "XML.Tag1\"<\"@c600 XML.TagName\"a\"@c600 XML.AttrName\" x\"@c600 "
                        "XML.AttrEq\"=\"@c600 XML.Val3\"1\"@c602 PHP.End\"{b}\"@c602 XML.Tag2\">\"@c600"},
    });
}

// Random edits of real files, each re-parsed by range, leave exactly the regions
// of a fresh full parse.
TEST(XmlLexTest, RangeReparseEqualsFullParse)
{
    for (const char* szFile : {"libxslt-index.xhtml", "bamboo-4fg-s-t.svg"})
    {
        const std::wstring sText = ReadFixture(szFile);
        const int nRestarts = CheckRangeReparse<CXmlModeSystem>(Regions(), sText, MarkupPieces(), 33, 12, 25);
        EXPECT_GT(nRestarts, 50) << szFile << ": re-parses should mostly restart inside the text";
        CheckRangeReparse<CHtmlModeSystem>(Regions(), sText, MarkupPieces(), 34, 6, 25);
    }
}

TEST(XmlLexTest, RandomInputNeverRaises)
{
    CheckRandomInput<CXmlModeSystem>(Regions(), MarkupPieces(), 7, 300);
    CheckRandomInput<CHtmlModeSystem>(Regions(), MarkupPieces(), 8, 300);
    CheckRandomInput<CXmlWithGuest>(Regions(), MarkupPieces(), 9, 200);
}
