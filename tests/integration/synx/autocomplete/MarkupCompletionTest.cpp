// Markup completion in the running program: pages and XML documents in real views, the
// document's completion manager asked as the completion command asks it (after a typed
// character, or on request), its sorted list judged by the entries that must lead it, must be
// in it and must not be, and entries applied to the text. The HTML names come from the
// committed Data/html.xml, the entities from the program's own entity table, the XML names
// from the document itself.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace DocTest;

namespace MarkupCompletionTests
{

using ProgramParser::Parser;
using ProgramParser::RunUntil;
using TNames = std::vector<std::wstring>;

struct SEntry
{
    std::wstring sText;
    std::wstring sKey;
    std::wstring sType;
    QM::SyntaxParser::TACItem pItem;
};

QM::Base::CTextPoint PointAt(const std::string& s, std::size_t nOffset)
{
    const std::string sBefore = s.substr(0, nOffset);
    const int y = int(std::count(sBefore.begin(), sBefore.end(), '\n'));
    const std::size_t nLineStart = sBefore.rfind('\n');
    return {int(nLineStart == std::string::npos ? nOffset : nOffset - nLineStart - 1), y};
}

// A page around the snippet, so that it sits inside a file of a few hundred lines.
std::string Page(const std::string& sSnippet)
{
    std::string s = "<!DOCTYPE html>\n<html>\n<head>\n<title>Orders</title>\n</head>\n<body>\n";
    for (int i = 0; i < 60; ++i)
        s += "<div class=\"order\"><h2>Order " + std::to_string(i) + "</h2><p>Shipped to <em>Leeds</em> on "
             "Monday.</p></div>\n";
    s += sSnippet + "\n";
    for (int i = 0; i < 40; ++i)
        s += "<p>Line " + std::to_string(i) + " of the notes.</p>\n";
    return s;
}

std::string Joined(const std::vector<SEntry>& aEntries)
{
    std::string s;
    for (const SEntry& e : aEntries)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(e.sText);
    return s;
}

bool Has(const std::vector<SEntry>& aEntries, const std::wstring& sText)
{
    return std::any_of(aEntries.begin(), aEntries.end(), [&](const SEntry& e) { return e.sText == sText; });
}

class MarkupCompletion : public CDocFixture
{
protected:
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(CQuillmereDoc* pDoc)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDoc);
    }

    static std::vector<SEntry> Entries(QM::SyntaxParser::IACManager& manager, wchar_t ch,
                                       const QM::Base::CTextPoint& caret)
    {
        wchar_t chTyped = ch;
        const QM::SyntaxParser::TACItems& aItems = ch ? manager.GetItemsOnChar(chTyped, caret) : manager.GetItems(caret);
        std::vector<SEntry> aEntries;
        for (const auto& pItem : aItems)
            aEntries.push_back({pItem->GetText(), pItem->GetKeyText(), pItem->GetTypeText2(), pItem});
        return aEntries;
    }

    // Opens the text (its "|" taken out as the caret) in a view of its own, waits for the
    // document's parse to give sLanguage at the caret and for aWaitFor to be listed, and
    // returns the list. The document stays open (m_pDoc) until the next call or the end.
    std::vector<SEntry> ListFor(const std::wstring& sFile, std::string sText, wchar_t ch, const std::wstring& sLanguage,
                                const TNames& aWaitFor)
    {
        if (m_pDoc)
            CloseAllDocuments();
        const std::size_t nCaret = sText.find('|');
        sText.erase(nCaret, 1);
        m_caret = PointAt(sText, nCaret);
        m_pDoc = Open(sFile, sText);
        if (!m_pDoc)
            return {{L"(the file did not open)", {}, {}, nullptr}};
        auto pDocument = ParserDocument(m_pDoc);
        m_pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        PutCaret(m_pDoc, m_caret.x, m_caret.y);
        RunUntil([&] { return pDocument->GetStructuresKeeper()->GetLanguageAt(m_caret.x, m_caret.y) == sLanguage; });
        if (aWaitFor.empty())
            RunUntil([] { return false; }, 500);
        else
            RunUntil(
                [&] {
                    const auto aEntries = Entries(*m_pManager, ch, m_caret);
                    return std::all_of(aWaitFor.begin(), aWaitFor.end(),
                                       [&](const std::wstring& s) { return Has(aEntries, s); });
                },
                5000);
        return Entries(*m_pManager, ch, m_caret);
    }

    void TearDown() override
    {
        m_pDoc = nullptr;
        CDocFixture::TearDown();
    }

    CQuillmereDoc* m_pDoc = nullptr;
    std::shared_ptr<QM::SyntaxParser::IACManager> m_pManager;
    QM::Base::CTextPoint m_caret;
};

struct SCase
{
    const char* pName;
    const char* pSnippet;
    // Typed just before the caret; 0: the list asked for.
    wchar_t ch;
    // The closing tags the list may start with (those it must hold are among must).
    TNames leading;
    TNames must;
    TNames mustNot;
    bool bEmpty = false;
};

void Check(const SCase& c, const std::vector<SEntry>& aEntries)
{
    // Closing tags lead the list, and each is one the place may close.
    std::size_t nClosing = 0;
    while (nClosing < aEntries.size() && aEntries[nClosing].sType == L"CloseTag")
        ++nClosing;
    for (std::size_t n = 0; n < aEntries.size(); ++n)
    {
        if (n < nClosing)
        {
            EXPECT_NE(std::find(c.leading.begin(), c.leading.end(), aEntries[n].sText), c.leading.end())
                << Win::ToUtf8(aEntries[n].sText) << " leads: " << Joined(aEntries);
        }
        else
        {
            EXPECT_NE(aEntries[n].sType, L"CloseTag") << Win::ToUtf8(aEntries[n].sText) << " after: " << Joined(aEntries);
        }
    }
    for (const std::wstring& s : c.must)
        EXPECT_TRUE(Has(aEntries, s)) << Win::ToUtf8(s) << " missing from: " << Joined(aEntries);
    for (const std::wstring& s : c.mustNot)
        EXPECT_FALSE(Has(aEntries, s)) << Win::ToUtf8(s) << " offered in: " << Joined(aEntries);
    if (c.bEmpty)
    {
        EXPECT_TRUE(aEntries.empty()) << Joined(aEntries);
    }
}

TEST_F(MarkupCompletion, APagesListOffersWhatThePlaceAtTheCaretAllows)
{
    const SCase aCases[] = {
        {"< in a paragraph after a line break: the closing tags, then what p holds", "<p>Ship <br><|", L'<',
         {L"/p", L"/body", L"/html", L"/br"}, {L"/p", L"/body", L"span", L"em", L"a", L"br", L"img"}, {L"div", L"p", L"li", L"ul"}},
        {"< inside an unclosed list: its closing tag and li", "<ul>\n<|", L'<', {L"/ul", L"/body", L"/html"}, {L"/ul", L"li"},
         {L"div", L"p", L"span"}},
        {"a tag name typed after <", "<p>Ship <sp|", L's', {L"/p", L"/body", L"/html"}, {L"/p", L"span", L"strong"},
         {L"div", L"li"}},
        {"a blank before > in a start tag: the tag's attributes with the global and event ones", "<img |>", L' ', {},
         {L"src", L"alt", L"class", L"id", L"onclick", L"loading"}, {L"href", L"img"}},
        {"a blank before />", "<input type=\"text\" |/>", L' ', {}, {L"name", L"placeholder", L"checked", L"onchange"},
         {L"src2"}},
        {"a blank in the middle of the text offers nothing", "<p>Ship | today</p>", L' ', {}, {}, {L"class"}, true},
        {"a value of the table", "<input type=\"|\">", 0, {}, {L"checkbox", L"text", L"submit"}, {L"Browse..."}},
        {"bgcolor offers the colour picker", "<table bgcolor=\"|\"></table>", 0, {}, {L"Pick color..."}, {L"Browse..."}},
        {"a colour attribute in capitals too", "<p data-Color=\"|\"></p>", 0, {}, {L"Pick color..."}, {}},
        {"color twice over is no colour attribute", "<p data-colorcolor=\"|\"></p>", 0, {}, {}, {L"Pick color..."}},
        {"href offers the file browser", "<a href=\"|\">home</a>", 0, {}, {L"Browse..."}, {L"Pick color..."}},
        {"src too", "<img src=\"|\">", 0, {}, {L"Browse..."}, {}},
        {"class offers nothing on a page without style rules", "<div class=\"|\"></div>", 0, {}, {},
         {L"Browse...", L"Pick color..."}, true},
        {"</ in a script block: the script's closing tag first", "<script>\nvar total = 1;\n</|", L'/', {L"/script"},
         {L"/script"}, {L"/body", L"/html", L"div"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const TNames& aWait = c.must;
        const std::wstring sLanguage = std::string(c.pSnippet).find("<script>") != std::string::npos ? L"JS" : L"HTML";
        Check(c, ListFor(L"page.html", Page(c.pSnippet), c.ch, sLanguage, aWait));
    }
}

TEST_F(MarkupCompletion, ABlankTypedAfterATagNameOffersItsAttributesBeforeThePageIsParsedAgain)
{
    ListFor(L"typed.html", Page("<p>\n|\n</p>"), 0, L"HTML", {});
    ASSERT_NE(m_pDoc, nullptr);
    // Typed at once: the list is asked before the document's next parse has made the tag.
    Type(ViewOf(m_pDoc), "<img ");
    const QM::Base::CTextPoint caret(5, m_caret.y);
    ASSERT_EQ(CaretOf(m_pDoc), caret);
    const auto aEntries = Entries(*m_pManager, L' ', caret);
    for (const wchar_t* pName : {L"src", L"alt", L"loading", L"onclick", L"class"})
        EXPECT_TRUE(Has(aEntries, pName)) << Win::ToUtf8(pName) << " missing from: " << Joined(aEntries);
    EXPECT_FALSE(Has(aEntries, L"href")) << Joined(aEntries);
}

TEST_F(MarkupCompletion, AmpersandOffersTheProgramsEntitiesWithTheirCharacters)
{
    const auto aEntries = ListFor(L"page.html", Page("<p>Fish &| chips</p>"), L'&', L"HTML", {L"amp   &"});
    EXPECT_TRUE(Has(aEntries, L"copy   \u00a9")) << Joined(aEntries);
    EXPECT_TRUE(Has(aEntries, L"nbsp   \u00a0")) << Joined(aEntries);
    // The whole table of the program's entity picker, each once.
    EXPECT_EQ(aEntries.size(), 252u);
}

TEST_F(MarkupCompletion, AVoidTagIsWrittenAsAnEmptyElementAndAnOptionWithItsText)
{
    struct SApply
    {
        const char* pSnippet;
        const wchar_t* pEntry;
        const char* pWritten;
        const char* pNotWritten;
    };
    const SApply aCases[] = {
        {"<select name=\"size\">\n<|\n</select>", L"option", "\n<option\n", "<option />"},
        {"<p>Ship <|</p>", L"br", "<p>Ship <br /></p>", nullptr},
        {"<p>Ship <|</p>", L"/p", "<p>Ship </p></p>", nullptr},
    };
    int nFile = 0;
    for (const SApply& a : aCases)
    {
        SCOPED_TRACE(a.pSnippet);
        // A file of its own each: the one changed before stays open.
        const std::wstring sFile = L"apply" + std::to_wstring(++nFile) + L".html";
        const auto aEntries = ListFor(sFile, Page(a.pSnippet), L'<', L"HTML", {a.pEntry});
        auto it = std::find_if(aEntries.begin(), aEntries.end(), [&](const SEntry& e) { return e.sText == a.pEntry; });
        ASSERT_NE(it, aEntries.end()) << Joined(aEntries);
        it->pItem->Apply();
        const std::string sText = Win::ToUtf8(TextOf(m_pDoc));
        EXPECT_NE(sText.find(a.pWritten), std::string::npos) << sText.substr(sText.size() > 1200 ? sText.size() - 1200 : 0);
        if (a.pNotWritten)
        {
            EXPECT_EQ(sText.find(a.pNotWritten), std::string::npos);
        }
    }
}

TEST_F(MarkupCompletion, AnXmlDocumentOffersItsOwnNames)
{
    const std::string sHead = "<?xml version=\"1.0\"?>\n<catalog>\n"
                              "  <item id=\"1\" kind=\"book\"><title>Dune</title></item>\n"
                              "  <shelf size=\"2\" room=\"a\"/>\n";
    const SCase aCases[] = {
        {"attributes that elements of the same name carry elsewhere", "  <item |/>\n</catalog>\n", L' ', {},
         {L"id", L"kind"}, {L"size", L"room", L"item"}},
        {"the five entities and nothing else", "  <note>a &|</note>\n</catalog>\n", L'&', {},
         {L"amp", L"lt", L"gt", L"apos", L"quot"}, {L"nbsp", L"copy"}},
        {"closing tags of the open elements first, after </", "  <list><entry>text</|\n", 0,
         {L"/entry", L"/list", L"/catalog"}, {L"/entry", L"/list", L"/catalog"}, {L"/item", L"/shelf"}},
        {"a new tag: the document's tag names, nothing to close", "  <|\n</catalog>\n", 0, {},
         {L"item", L"shelf", L"title"}, {L"div", L"span", L"/catalog"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const TNames& aWait = c.must;
        const auto aEntries = ListFor(L"catalog.xml", sHead + c.pSnippet, c.ch, L"XML", aWait);
        Check(c, aEntries);
        if (c.ch == L'&')
        {
            EXPECT_EQ(aEntries.size(), 5u) << Joined(aEntries);
        }
    }
}

} // namespace MarkupCompletionTests
