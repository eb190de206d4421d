// The program as it runs, with its parser library: a WordPress file opened in it is coloured by
// the parser document its PHP factory equips, on screen, and what the user types is coloured as
// it is typed. The picture is saved as "wordpress-php.png" in QM_SCREENSHOT_DIR when that is set.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/LexKit.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Parser/ParserBase.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using QM::SyntaxParser::IParserComponent;

std::string ReadFixture(const std::string& sName)
{
    std::ifstream in(std::string(QM_FACTORIES_DATA) + "/" + sName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QRgb ToRgb(Win::COLORREF cr)
{
    return qRgb(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// Glyph edges are blended with the ground: a pixel counts when it is close to the colour.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
           std::abs(qBlue(a) - qBlue(b)) <= 24;
}

class ColouredPhpTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
        ASSERT_NE(m_pParser, nullptr) << "the program runs without its parser library";
    }

    // The text colour the buffer holds for the character.
    Win::COLORREF CellColour(int x, int y)
    {
        QM::Editor::CTextIterator it = m_pHost->GetController()->GetDocBuffer()->Begin();
        it.SetPos(x, y);
        return (*it).crText;
    }

    // The position of the first occurrence of the text in the document.
    std::pair<int, int> Find(const std::wstring& sText)
    {
        const std::wstring sAll = DocTest::TextOf(m_pHost);
        const std::size_t nAt = sAll.find(sText);
        EXPECT_NE(nAt, std::wstring::npos) << "not in the text";
        int y = 0;
        std::size_t nLineStart = 0;
        for (std::size_t i = 0; i < nAt; ++i)
            if (sAll[i] == L'\n')
                ++y, nLineStart = i + 1;
        return {int(nAt - nLineStart), y};
    }

    // The window rectangle of the character's cell.
    QRect CellRect(int x, int y)
    {
        QM::Editor::IViewEdit* pEdit = DocTest::ViewOf(m_pHost)->GetViewEdit();
        QM::Editor::CTextIterator itDoc = pEdit->GetDocBuffer()->Begin();
        itDoc.SetPos(x, y);
        QM::Editor::CViewTextIterator itView = pEdit->GetViewBuffer()->Begin();
        itView.SetDocPos(itDoc);
        const Win::RECT rc = (*itView).rc;
        const Win::POINT pt = pEdit->GetTextProcessor()->GetVisible()->TextToClient(rc.left, rc.top);
        return QRect(pt.x, pt.y, rc.right - rc.left, rc.bottom - rc.top);
    }

    // How many pixels of the cells of the text starting there are painted in the colour.
    int Ink(const QImage& image, std::pair<int, int> at, int nChars, Win::COLORREF cr)
    {
        int nInk = 0;
        for (int i = 0; i < nChars; ++i)
        {
            const QRect rc = CellRect(at.first + i, at.second);
            for (int py = rc.top(); py <= rc.bottom(); ++py)
                for (int px = rc.left(); px <= rc.right(); ++px)
                    if (image.valid(px, py) && Near(image.pixel(px, py), ToRgb(cr)))
                        ++nInk;
        }
        return nInk;
    }

    std::shared_ptr<IParserComponent> m_pParser;
    CQuillmereDoc* m_pHost = nullptr;
};

TEST_F(ColouredPhpTest, AWordPressFileIsColouredOnScreenAndWhatIsTypedIsColouredAsItIsTyped)
{
    const std::string sText = ReadFixture("wp-blog-header.php");
    ASSERT_FALSE(sText.empty());
    m_pHost = Open(L"wp-blog-header.php", sText);
    ASSERT_NE(m_pHost, nullptr);
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
        m_pParser->GetSynxDocManager()->GetDocument(m_pHost);
    EXPECT_EQ(pDocument->GetFactoryName(), L"PHPSynxDocFactory");

    const QM::SyntaxParser::CDefRegions& regions = *m_pParser->GetDefRegions();
    const Win::COLORREF crKeyword = regions.m_pPhp->m_pBase->m_pKeyword->GetColor().m_crFore;
    const Win::COLORREF crString = regions.m_pPhp->m_pBase->m_pString->GetColor().m_crFore;
    const Win::COLORREF crComment = regions.m_pPhp->m_pComment->m_aComment[0]->GetColor().m_crFore;
    ASSERT_NE(crKeyword, crString);
    ASSERT_NE(crKeyword, crComment);
    ASSERT_NE(crString, crComment);

    const auto keyword = Find(L"if (");
    const auto string = Find(L"'/wp-load.php'");
    const auto comment = Find(L"// Load the WordPress library.");
    // The first parse runs on the document's first timer tick.
    ASSERT_TRUE(DocTest::PumpUntil([&] { return CellColour(keyword.first, keyword.second) == crKeyword; }));
    EXPECT_EQ(CellColour(string.first + 3, string.second), crString);
    EXPECT_EQ(CellColour(comment.first + 3, comment.second), crComment);

    // A comment typed at the end takes the comment colour without waiting for a pause.
    CQuillmereView* pView = DocTest::ViewOf(m_pHost);
    QTest::keyClick(pView->GetWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    DocTest::Type(pView, "// typed by hand");
    const auto typed = Find(L"// typed by hand");
    EXPECT_EQ(CellColour(typed.first + 5, typed.second), crComment);

    pView->GetWidget()->repaint();
    const QImage image = pView->GetWidget()->grab().toImage();
    if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
        image.save(QString::fromUtf8(pszDir) + QStringLiteral("/wordpress-php.png"));
    // The keyword, the string and the comment are drawn in their colours and not in the others'.
    for (const auto& request : m_responder.GetRequests())
        ADD_FAILURE() << "asked: " << Win::ToUtf8(request.sText);
    EXPECT_GT(Ink(image, keyword, 2, crKeyword), 0);
    EXPECT_EQ(Ink(image, keyword, 2, crString), 0);
    EXPECT_GT(Ink(image, {string.first + 1, string.second}, 11, crString), 0);
    EXPECT_EQ(Ink(image, {string.first + 1, string.second}, 11, crComment), 0);
    EXPECT_GT(Ink(image, comment, 30, crComment), 0);
    EXPECT_EQ(Ink(image, comment, 30, crKeyword), 0);
    EXPECT_GT(Ink(image, typed, 16, crComment), 0);
}

// Several PHP files open in the program and typed into in turns: their parsers run on one lexer
// of the PHP factory, none made for each document, and after each key typed every document holds
// the regions the PHP lexer gives its text in a parser of its own.
TEST_F(ColouredPhpTest, OpenPhpDocumentsTypedInTurnsRunOnOneLexerAndHoldTheRegionsOfAFreshParse)
{
    using namespace QM::SyntaxParser;
    auto pFactory = std::dynamic_pointer_cast<CLanguageSynxDocFactory>(
        m_pParser->GetSynxDocManager()->FindFactory(L"PHPSynxDocFactory"));
    ASSERT_NE(pFactory, nullptr);
    const std::size_t nBefore = pFactory->GetEditorLexerCount();
    const std::string sText = ReadFixture("wp-blog-header.php");
    ASSERT_FALSE(sText.empty());
    std::vector<CQuillmereDoc*> aHosts;
    for (int i = 0; i < 4; ++i)
    {
        // Each a page of its own: the file with markup and a script after it.
        CQuillmereDoc* pHost = Open(L"page" + std::to_wstring(i) + L".php",
                                    sText + "?>\n<ul>\n<li class=\"i" + std::to_string(i) +
                                        "\"><?= $n ?></li>\n</ul>\n<script>var s = '<?php echo 1; ?>';</script>\n");
        ASSERT_NE(pHost, nullptr);
        ASSERT_TRUE(DocTest::WaitUntilColoured(pHost));
        aHosts.push_back(pHost);
    }
    const auto Stored = [](IParser* pParser)
    {
        QM::Testing::Lex::CRegionLog log;
        dynamic_cast<CParserBase&>(*pParser).ReplayCache(&log);
        return log.m_aSeen;
    };
    const auto Fresh = [&](const std::wstring& sAll)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(sAll);
        CParserBase parser(pReader, new CXmlPhpParser(m_pParser->GetDefRegions(), false));
        parser.Parse(true);
        QM::Testing::Lex::CRegionLog log;
        parser.ReplayCache(&log);
        return log.m_aSeen;
    };
    const char* const aTyped[] = {"<?php ", "?>", "'", "\"", "/*", "*/", "// x", "<b>", "{", "$v"};
    std::mt19937 random(31);
    for (int nStep = 0; nStep < 24; ++nStep)
    {
        CQuillmereDoc* pHost = aHosts[random() % aHosts.size()];
        CQuillmereView* pView = DocTest::ViewOf(pHost);
        pView->Activate(true);
        const std::wstring sBefore = DocTest::TextOf(pHost);
        const int nLines = int(std::count(sBefore.begin(), sBefore.end(), L'\n'));
        DocTest::PutCaret(pHost, 0, int(random() % std::max(1, nLines)));
        DocTest::Type(pView, aTyped[random() % std::size(aTyped)]);
        std::shared_ptr<ISynxDocument> pDocument = m_pParser->GetSynxDocManager()->GetDocument(pHost);
        auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
        ASSERT_NE(pParser, nullptr);
        for (CQuillmereDoc* pEach : aHosts)
        {
            auto pEachParser = std::dynamic_pointer_cast<IParser>(
                m_pParser->GetSynxDocManager()->GetDocument(pEach)->GetComponent(L"IParser"));
            ASSERT_TRUE(Stored(pEachParser.get()) == Fresh(DocTest::TextOf(pEach)))
                << "step " << nStep << ": a document's regions are not those of its text";
        }
    }
    EXPECT_EQ(pFactory->GetEditorLexerCount(), std::max<std::size_t>(nBefore, 1))
        << "documents typed into one at a time took more than one lexer";
    for (CQuillmereDoc* pHost : aHosts)
    {
        pHost->SetModifiedFlag(false);
        pHost->OnCloseDocument();
    }
}

} // namespace
