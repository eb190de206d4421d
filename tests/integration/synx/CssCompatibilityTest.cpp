// The browser-support row of CSS names in the running program: the row a keeper builds from a
// support list, the drawer's picture of it, the hover handler of the main frame's tooltip manager
// over a style sheet in a real view, and the completion list's handler that the CSS entries
// describe themselves with. The support lists come from the committed css_ac.xml.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/AutoComplete/css/CssCompatibility.h"
#include "Synx/Components/CodeToolTips/CssCompatibilityTTHandler.h"
#include "Win/CodePage.h"
#include "Win/Gui/DC.h"

#include <QImage>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;
using QM::SyntaxParser::CCssCompatibilityACTTHandler;
using QM::SyntaxParser::CCssCompatibilityTTDrawer;
using QM::SyntaxParser::CCssCompatibilityTTHandler;
using QM::SyntaxParser::CCssTTInonsKeeper;

namespace
{

using ProgramParser::Parser;
using ProgramParser::PhpTree;
using ProgramParser::RunUntil;

bool TablesRead()
{
    std::lock_guard lock(PhpTree().m_cs);
    for (auto* n = PhpTree().GetRoot(); n; n = ProgramParser::CTree::next(n))
        if (n->data.m_sName == L"json_encode")
            return true;
    return false;
}

CCssCompatibilityTTHandler* HoverHandler()
{
    auto* pTips = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    if (!pTips)
        return nullptr;
    for (const auto& pHandler : pTips->GetHandlers())
        if (auto* p = dynamic_cast<CCssCompatibilityTTHandler*>(pHandler.get()))
            return p;
    return nullptr;
}

CCssCompatibilityACTTHandler* ListHandler()
{
    auto* pSource = dynamic_cast<QM::SyntaxParser::ICssAcTTHandlerSource*>(&Parser());
    return pSource ? pSource->GetCssAcTTHandler() : nullptr;
}

// The cells' badge names and texts.
struct SRow
{
    std::vector<std::wstring> aBadges;
    std::vector<std::wstring> aTexts;
    bool operator==(const SRow&) const = default;
};

SRow RowOf(const CCssTTInonsKeeper& keeper)
{
    SRow row;
    for (const auto& item : keeper.GetItems())
    {
        std::wstring sBadge = L"?";
        for (const wchar_t* sz : {L"ie", L"op", L"ffx", L"chr", L"saf"})
            if (keeper.IconOf(sz) == item.icon)
                sBadge = sz;
        row.aBadges.push_back(sBadge);
        row.aTexts.push_back(item.text);
    }
    return row;
}

std::string Shown(const SRow& row)
{
    std::string s;
    for (std::size_t i = 0; i < row.aBadges.size(); ++i)
        s += Win::ToUtf8(row.aBadges[i]) + "(" + Win::ToUtf8(row.aTexts[i]) + ") ";
    return s;
}

class CssCompatibility : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil(TablesRead));
    }
};

TEST_F(CssCompatibility, TheRowHasOneCellPerKnownBrowserAndTheLowestInternetExplorer)
{
    struct SCase
    {
        const char* pName;
        std::vector<std::wstring> aBrowsers;
        std::wstring sExclude;
        SRow row;
        // The blanks of the tooltip text.
        std::size_t nBlanks;
    };
    const std::vector<std::wstring> aAll = {L"ie8", L"ie9", L"ie10", L"ie11", L"op", L"ffx", L"chr", L"saf"};
    const SCase aCases[] = {
        {"IE 8 to 11 and the others", aAll, L"", {{L"ie", L"op", L"ffx", L"chr", L"saf"}, {L"8+", L"", L"", L"", L""}}, 5},
        {"IE 6 and 7 excluded", {L"ie6", L"ie7", L"ie8", L"ie9", L"ie10", L"ie11", L"op"}, L"ie6ie7",
         {{L"ie", L"op"}, {L"8+", L""}}, 2},
        {"an unknown browser: a blank, no cell", {L"netscape"}, L"", {}, 1},
        {"a bare ie", {L"ie", L"op"}, L"", {{L"ie", L"op"}, {L"", L""}}, 2},
        {"IE 10 first", {L"ie10", L"ie11", L"chr"}, L"", {{L"ie", L"chr"}, {L"10+", L""}}, 2},
        {"everything excluded", {L"op", L"saf"}, L"opsaf", {}, 0},
    };
    CCssTTInonsKeeper keeper(&Host());
    for (const char* sz : {"ie", "op", "ffx", "chr", "saf"})
        ASSERT_NE(keeper.IconOf(Win::FromUtf8(sz)), nullptr) << sz << ": bitmap 2009 has no badge for it";
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        keeper.Clear();
        keeper.AddBrowserIcons(c.aBrowsers, c.sExclude);
        EXPECT_EQ(RowOf(keeper), c.row) << Shown(RowOf(keeper));
        EXPECT_EQ(keeper.GetKeeperText(), std::wstring(c.nBlanks, L' '));
    }
}

// The row drawn at (nAt, nAt) of a white picture with room around it.
QImage Drawn(const CCssTTInonsKeeper& keeper, int nAt, Win::SIZE& reported)
{
    CCssCompatibilityTTDrawer drawer(&keeper);
    reported = Win::SIZE{1, 1};
    drawer.AdjustSize(reported);
    QImage image(int(reported.cx) + 2 * nAt, int(reported.cy) + 2 * nAt, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        Win::CImageDC dc(image);
        const Win::RECT rc{nAt, nAt, nAt + reported.cx, nAt + reported.cy};
        drawer.Draw(&dc, rc);
    }
    return image;
}

TEST_F(CssCompatibility, TheDrawerPaintsNothingOutsideTheSizeItReports)
{
    constexpr int kAt = 30;
    for (int nCells : {0, 1, 5})
    {
        SCOPED_TRACE(nCells);
        CCssTTInonsKeeper keeper(&Host());
        const std::vector<std::wstring> aBrowsers = {L"ie10", L"op", L"ffx", L"chr", L"saf"};
        keeper.AddBrowserIcons(std::vector<std::wstring>(aBrowsers.begin(), aBrowsers.begin() + nCells), L"");
        Win::SIZE size{};
        const QImage image = Drawn(keeper, kAt, size);
        int nDrawn = 0;
        int nOutside = 0;
        QRect drawnBox;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                {
                    ++nDrawn;
                    drawnBox |= QRect(x, y, 1, 1);
                    nOutside += x < kAt || y < kAt || x >= kAt + size.cx || y >= kAt + size.cy;
                }
        EXPECT_GT(nDrawn, 0);
        EXPECT_EQ(nOutside, 0) << "size " << size.cx << "x" << size.cy << ", drawn from (" << drawnBox.left() - kAt
                               << ", " << drawnBox.top() - kAt << ") to (" << drawnBox.right() - kAt << ", "
                               << drawnBox.bottom() - kAt << ")";
        // The frame reaches its far edges: 9 + 23 pixels per cell across, 54 down.
        EXPECT_GE(drawnBox.right() - kAt, 8 + 23 * nCells);
        EXPECT_GE(drawnBox.bottom() - kAt, 53);
    }
}

// The leftmost dark pixel of the text under the first cell, from the cell's left edge.
int TextIndent(const std::vector<std::wstring>& aBrowsers)
{
    constexpr int kAt = 10;
    CCssTTInonsKeeper keeper(&Host());
    keeper.AddBrowserIcons(aBrowsers, L"");
    Win::SIZE size{};
    const QImage image = Drawn(keeper, kAt, size);
    const int nCell = kAt + 9;
    for (int x = nCell + 1; x < nCell + 23; ++x)
        for (int y = kAt + 33; y < kAt + 54; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x - nCell;
    return -1;
}

TEST_F(CssCompatibility, AThreeCharacterVersionIsWrittenCloserToTheCellsEdge)
{
    const int nWide = TextIndent({L"ie10"});
    const int nNarrow = TextIndent({L"ie8"});
    ASSERT_GT(nWide, 0);
    ASSERT_GT(nNarrow, 0);
    // Written at 3 and 6 pixels; the glyphs' own bearing is the same for both.
    EXPECT_EQ(nNarrow - nWide, 3);
    EXPECT_GE(nWide, 3);
}

class CssHover : public CssCompatibility
{
protected:
    void SetUp() override
    {
        CssCompatibility::SetUp();
        m_pDoc = Open(L"hover.css", kSheet);
        ASSERT_NE(m_pDoc, nullptr);
        m_pEdit = ViewOf(m_pDoc)->GetViewEdit();
        auto pDocument = Parser().GetSynxDocManager()->GetDocument(m_pDoc);
        ASSERT_TRUE(RunUntil([&] {
            return pDocument->GetStructuresKeeper()->GetSemanticPath(L"CSS", {8, 2}).size() >= 3;
        }));
        m_pHandler = HoverHandler();
        ASSERT_NE(m_pHandler, nullptr);
    }

    bool HoverAt(int x, int y)
    {
        const Win::POINT pt = CellPoint(m_pEdit, x, y);
        return m_pHandler->CheckPosition(pt.x, pt.y);
    }

    // The word ExtendWordOverHyphens reads around (x, y).
    std::wstring WordAround(int x, int y)
    {
        QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
        QM::Editor::CTextIterator start = pBuffer->Begin();
        start.SetPos(x, y);
        QM::Editor::CTextIterator end = start;
        QM::SyntaxParser::ExtendWordOverHyphens(start, end, pBuffer->End());
        return pBuffer->GetText(start, end, L"\n");
    }

    static constexpr const char* kSheet = "/* orders */\n"
                                          "p.note {\n"
                                          "    border-top-color: red;\n"
                                          "}\n"
                                          "a::before, a:hover {\n"
                                          "    color: inherit;\n"
                                          "}\n";
    CQuillmereDoc* m_pDoc = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    CCssCompatibilityTTHandler* m_pHandler = nullptr;
};

TEST_F(CssHover, TheWordUnderTheMouseCrossesOneHyphenOnEachSide)
{
    struct SCase
    {
        int x, y;
        const wchar_t* szWord;
    };
    // "    border-top-color: red;" on line 2.
    const SCase aCases[] = {
        {6, 2, L"border-top"}, {12, 2, L"border-top-color"}, {17, 2, L"top-color"}, {11, 2, L"border-top-color"},
        {23, 2, L"red"},       {4, 2, L"border-top"},        {7, 4, L"before"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(WordAround(c.x, c.y), c.szWord) << c.x << ", " << c.y;
}

TEST_F(CssHover, APropertyAValueAndPseudoClassesShowTheirBrowsers)
{
    struct SCase
    {
        const char* pName;
        int x, y;
        SRow row;
    };
    const SRow all6 = {{L"ie", L"op", L"ffx", L"chr", L"saf"}, {L"6+", L"", L"", L"", L""}};
    const SCase aCases[] = {
        {"any word of the property", 12, 2, all6},
        {"its first word", 6, 2, all6},
        {"its value", 23, 2, all6},
        {"a pseudo-element written with two colons", 5, 4, {{L"ie", L"op", L"ffx", L"chr", L"saf"}, {L"9+", L"", L"", L"", L""}}},
        {"a pseudo-class", 15, 4, all6},
        {"inherit leaves IE 6 and 7 out", 12, 5, {{L"ie", L"op", L"ffx", L"chr", L"saf"}, {L"8+", L"", L"", L"", L""}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        ASSERT_TRUE(HoverAt(c.x, c.y));
        EXPECT_EQ(RowOf(*m_pHandler), c.row) << Shown(RowOf(*m_pHandler));
        EXPECT_FALSE(m_pHandler->GetText().empty());
        const Win::POINT anchor = m_pHandler->GetScreenPoint();
        EXPECT_TRUE(anchor.x != 0 || anchor.y != 0);
    }
    // A selector's element and a comment have no row.
    EXPECT_FALSE(HoverAt(0, 1)) << Shown(RowOf(*m_pHandler));
    EXPECT_FALSE(HoverAt(5, 0)) << Shown(RowOf(*m_pHandler));
}

TEST_F(CssCompatibility, TheListsHandlerDescribesTheSelectedEntry)
{
    CCssCompatibilityACTTHandler* pHandler = ListHandler();
    ASSERT_NE(pHandler, nullptr);
    EXPECT_TRUE(pHandler->ShowProperty(L"Border-Top-Color"));
    EXPECT_EQ(RowOf(*pHandler).aTexts.size(), 5u);
    EXPECT_TRUE(pHandler->ShowValue(L"color", L"inherit"));
    EXPECT_EQ(RowOf(*pHandler).aTexts.front(), L"8+");
    // A value the property does not list: known property, empty row.
    EXPECT_TRUE(pHandler->ShowValue(L"color", L"no-such-value"));
    EXPECT_TRUE(pHandler->GetItems().empty());
    EXPECT_TRUE(pHandler->GetKeeperText().empty());
    EXPECT_FALSE(pHandler->ShowProperty(L"no-such-property"));
    EXPECT_TRUE(pHandler->GetKeeperText().empty());
    pHandler->ShowPseudoClass(L"before");
    EXPECT_EQ(RowOf(*pHandler).aTexts.front(), L"9+");

    // The entries of the list hand the handler's drawer to the list and describe themselves.
    CQuillmereDoc* pDoc = Open(L"list.css", "p {\n    color: \n}\n");
    ASSERT_NE(pDoc, nullptr);
    auto pDocument = Parser().GetSynxDocManager()->GetDocument(pDoc);
    ASSERT_TRUE(RunUntil([&] { return pDocument->GetStructuresKeeper()->GetLanguageAt(11, 1) == L"CSS"; }));
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    std::shared_ptr<QM::Editor::IACItem> pRed;
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& pItem : pManager->GetItems({11, 1}))
            if (pItem->GetText() == L"red")
                pRed = pItem;
        return pRed != nullptr;
    }));
    EXPECT_EQ(pRed->GetToolTipPainter(), pHandler->GetDrawer());
    EXPECT_EQ(pRed->GetDescription(), L"     ");
    EXPECT_EQ(RowOf(*pHandler).aBadges.size(), 5u);
}

} // namespace

namespace
{

// What a cell's lower half shows, as a user reads the tooltip: its dark or coloured pixels.
class CssSupportRow : public CssCompatibility
{
protected:
    static int MarkedPixels(const QImage& image, int nAt, int nCell)
    {
        int n = 0;
        const int nLeft = nAt + 9 + 23 * nCell;
        for (int x = nLeft + 2; x < nLeft + 22; ++x)
            for (int y = nAt + 33; y < nAt + 53; ++y)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
};

} // namespace

TEST_F(CssSupportRow, EveryBrowserTheTableListsShowsItsSupportInItsCell)
{
    CCssCompatibilityACTTHandler* pHandler = ListHandler();
    ASSERT_NE(pHandler, nullptr);
    struct SCase
    {
        const char* szWhat;
        std::function<bool()> fnShow;
        std::size_t nCells;
    };
    const SCase aCases[] = {
        {"border-top-color: IE from 6 and four browsers without a version",
         [&] { return pHandler->ShowProperty(L"border-top-color"); }, 5},
        {"a value Opera, Chrome and Safari lack: Firefox alone",
         [&] { return pHandler->ShowValue(L"background-blend-mode", L"revert-layer"); }, 1},
        {"a pseudo-class", [&] { pHandler->ShowPseudoClass(L"hover"); return true; }, 5},
    };
    constexpr int kAt = 10;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        ASSERT_TRUE(c.fnShow());
        ASSERT_EQ(pHandler->GetItems().size(), c.nCells) << Shown(RowOf(*pHandler));
        Win::SIZE size{};
        const QImage image = Drawn(*pHandler, kAt, size);
        for (std::size_t i = 0; i < c.nCells; ++i)
            EXPECT_GT(MarkedPixels(image, kAt, int(i)), 4) << "cell " << i << " is empty";
        if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"); szDir && c.nCells == 5)
        {
            image.save(QString::fromUtf8(szDir) + QStringLiteral("/css-support-row.png"));
        }
    }
    // What the table does not know has no cell at all: it never looks like a supported one.
    EXPECT_TRUE(pHandler->ShowValue(L"color", L"no-such-value"));
    EXPECT_TRUE(pHandler->GetItems().empty());
}
