// File-path completion in the running program: a page saved in a folder tree and open in a real
// offscreen view, its completion manager as the program equips it, asked at carets inside
// quoted paths. The entries are the file-system entries of the folder the path names, found
// from the page's folder upwards; accepted in the view, a folder replaces one segment of the
// path and a file the rest.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IController.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/AutoComplete/FilePathACHandler.h"
#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FilePathCompletion
{

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using TNames = std::vector<std::wstring>;

IParserComponent& Parser()
{
    auto* pComponent = dynamic_cast<IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

// The text with its places: each "<@name>" marks a caret and is not part of the text.
std::wstring Unmark(const std::wstring& sMarked, std::map<std::wstring, CTextPoint>& places)
{
    std::wstring sText;
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < sMarked.size(); ++i)
    {
        if (sMarked.compare(i, 2, L"<@") == 0)
        {
            const std::size_t nEnd = sMarked.find(L'>', i);
            places[sMarked.substr(i + 2, nEnd - i - 2)] = CTextPoint(x, y);
            i = nEnd;
            continue;
        }
        sText += sMarked[i];
        if (sMarked[i] == L'\n')
        {
            x = 0;
            ++y;
        }
        else
            ++x;
    }
    return sText;
}

class FilePathCompletionTest : public DocTest::CDocFixture
{
protected:
    // site/{img/{a.png,b.gif},css/main.css,pages/{index.html,parts/part.html}}; the page is
    // site/pages/index.html.
    void SetUp() override
    {
        CDocFixture::SetUp();
        for (const wchar_t* szFolder : {L"site/img", L"site/css", L"site/pages/parts"})
            Win::CreateFolder(File(szFolder), true);
        for (const wchar_t* szFile : {L"site/img/a.png", L"site/img/b.gif", L"site/css/main.css",
                                      L"site/pages/parts/part.html"})
            Win::WriteFileAtomic(File(szFile), "x");
        const std::wstring sMarked = L"<html><body>\n"
                                     L"<img src=\"img/<@img>\">\n"
                                     L"<img src=\" img\\<@backslash>\">\n"
                                     L"<a href=\"./<@dot>\">\n"
                                     L"<a href=\"/<@slash>\">\n"
                                     L"<a href=\"//cdn.example.org/<@protocol>\">\n"
                                     L"<a href=\"img<@noSlash>\">\n"
                                     L"<link href=\"" +
                                     File(L"site/css") +
                                     L"/<@absolute>\">\n"
                                     L"<a href=\"nowhere/<@missing>\">\n"
                                     L"path img/<@noQuote>\n"
                                     L"<a href=\"./pa<@segment>/old.html\">\n"
                                     L"</body></html>\n";
        m_pHost = Open(L"site/pages/index.html", Win::ToUtf8(Unmark(sMarked, m_places)));
        ASSERT_NE(m_pHost, nullptr);
        m_pDocument = Parser().GetSynxDocManager()->GetDocument(m_pHost);
        ASSERT_NE(m_pDocument, nullptr);
        m_pManager = std::dynamic_pointer_cast<IACManager>(m_pDocument->GetComponent(L"IACManager"));
        ASSERT_NE(m_pManager, nullptr);
    }

    // The file-system entries the manager offers after "/" is typed at the place, each with
    // "/" after a folder's name.
    TNames Offered(const std::wstring& sPlace)
    {
        wchar_t ch = L'/';
        TNames aNames;
        for (const auto& pItem : m_pManager->GetItemsOnChar(ch, m_places.at(sPlace)))
            if (auto* pEntry = dynamic_cast<CFSAcItem*>(pItem.get()))
                aNames.push_back(pEntry->GetText() + (pEntry->IsToPathEnd() ? L"" : L"/"));
        return aNames;
    }

    std::map<std::wstring, CTextPoint> m_places;
    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<ISynxDocument> m_pDocument;
    std::shared_ptr<IACManager> m_pManager;
};

TEST_F(FilePathCompletionTest, ThePageOffersTheEntriesOfTheFolderItsPathNames)
{
    // The program's own handler, registered on the page.
    auto pHandler = std::dynamic_pointer_cast<CFilePathACHandler>(m_pManager->FindHandler(L"CFilePathACHandler"));
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(pHandler->GetPriority(), 0);
    const struct
    {
        const wchar_t* szPlace;
        TNames offered;
    } aCases[] = {
        // "img" is not beside the page but in the folder above it.
        {L"img", {L"a.png", L"b.gif"}},
        {L"backslash", {L"a.png", L"b.gif"}},
        {L"dot", {L"index.html", L"parts/"}},
        {L"slash", {L"index.html", L"parts/"}},
        {L"absolute", {L"main.css"}},
        {L"segment", {L"index.html", L"parts/"}},
        {L"protocol", {}},
        {L"noSlash", {}},
        {L"missing", {}},
        {L"noQuote", {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szPlace));
        EXPECT_EQ(Offered(c.szPlace), c.offered);
    }
    for (wchar_t ch : {L'/', L'\\', L'a', L'_'})
        EXPECT_TRUE(pHandler->IsTriggerChar(ch)) << char(ch);
    for (wchar_t ch : {L'.', L'"', L' '})
        EXPECT_FALSE(pHandler->IsTriggerChar(ch)) << char(ch);
}

TEST_F(FilePathCompletionTest, AFolderReplacesOneSegmentAndAFileTheRestOfThePath)
{
    const CTextPoint caret = m_places.at(L"segment");
    const struct
    {
        const wchar_t* szEntry;
        const wchar_t* szLine;
    } aCases[] = {
        {L"parts", L"<a href=\"./parts/old.html\">"},
        {L"index.html", L"<a href=\"./index.html\">"},
    };
    const std::wstring sText = DocTest::TextOf(m_pHost);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szEntry));
        m_pHost->GetController()->SetText(sText);
        DocTest::PutCaret(m_pHost, caret.x, caret.y);
        std::shared_ptr<QM::Editor::IACItem> pChosen;
        for (const auto& pItem : m_pManager->GetItems(caret))
            if (dynamic_cast<CFSAcItem*>(pItem.get()) && pItem->GetText() == c.szEntry)
                pChosen = pItem;
        ASSERT_NE(pChosen, nullptr);
        pChosen->Apply();
        const std::wstring sAfter = DocTest::TextOf(m_pHost);
        std::size_t nLine = 0;
        for (int i = 0; i < caret.y; ++i)
            nLine = sAfter.find(L'\n', nLine) + 1;
        EXPECT_EQ(sAfter.substr(nLine, sAfter.find(L'\n', nLine) - nLine), c.szLine);
    }
}

// A file name that the string's quote or a line break would cut is not offered: written into
// the text it would end the string or split the line.
TEST_F(FilePathCompletionTest, NamesThatWouldBreakTheStringAreLeftOut)
{
    Win::WriteFileAtomic(File(L"site/img/say\"hi\".png"), "x");
    Win::WriteFileAtomic(File(L"site/img/two\nlines.png"), "x");
    Win::WriteFileAtomic(File(L"site/img/it's.png"), "x");
    EXPECT_EQ(Offered(L"img"), (TNames{L"a.png", L"b.gif", L"it's.png"}));
}

} // namespace FilePathCompletion
