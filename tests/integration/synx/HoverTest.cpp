// The built-in hover handlers in the running host: colours, character references, CSS class
// definitions and pictures under the mouse in real documents, with the parser component's
// object interpreter and HTML tables.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IImage.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Lib/testing/NullWebBrowserComponent.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/controls/PictureLoader.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/ToolTip/Handlers/CSSTooltipHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/ColorTTHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/ImageTTHandler.h"
#include "Quillmere/Components/ToolTip/Handlers/SpecSymbolTTHandler.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/ObjectInterpreter.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>

using namespace DocTest;

namespace
{

CToolTipManager& TipManager()
{
    return *dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
}

// A class finder in place of the preview's: the definitions a test lists for a class.
class CStubClassFinder : public QM::Testing::CNullClassFinder
{
public:
    void Find(QM::SDK::IDocument*, const std::wstring& sClass) override
    {
        m_aAsked.push_back(sClass);
        m_aFound.clear();
        for (const auto& [sName, sPath, nLine] : m_aDefinitions)
            if (sName == sClass)
                m_aFound.emplace_back(sPath, nLine);
    }
    int GetResultCount() override { return int(m_aFound.size()); }
    std::wstring GetResult(int i, QM::PagePeek::SClassResultPosition* pPosition) override
    {
        if (i < 0 || i >= GetResultCount())
            return {};
        if (pPosition)
            pPosition->m_nEndLine = m_aFound[size_t(i)].second;
        return m_aFound[size_t(i)].first;
    }
    std::vector<std::tuple<std::wstring, std::wstring, int>> m_aDefinitions;
    std::vector<std::pair<std::wstring, int>> m_aFound;
    std::vector<std::wstring> m_aAsked;
};

class CStubBrowser : public QM::Testing::CNullWebBrowserComponent
{
public:
    QM::PagePeek::IInspector* GetCurrentInspector() override
    {
        throw QM::Base::CCriticalError(L"no frame", __LINE__, __FILE__);
    }
    QM::PagePeek::IClassFinder* GetClassFinder() override { return &m_finder; }
    CStubClassFinder m_finder;
};

class HoverTest : public CDocFixture
{
protected:
    // The document opened and active, the mouse's client point on the given character.
    void OpenAt(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        ASSERT_NE(m_pDoc, nullptr);
        m_pEdit = ViewOf(m_pDoc)->GetViewEdit();
        Pump();
    }
    Win::POINT PointOf(int x, int y) { return CellPoint(m_pEdit, x, y); }
    template <class THandler> bool CheckAt(THandler* pHandler, int x, int y)
    {
        const Win::POINT pt = PointOf(x, y);
        return pHandler->CheckPosition(pt.x, pt.y);
    }

    CQuillmereDoc* m_pDoc = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
};

} // namespace

TEST(HoverText, ColourHexAndNames)
{
    const std::pair<Win::COLORREF, std::wstring> aCases[] = {{0x00ABCDEF, L"#EFCDAB"},
                                                             {Win::RGB(255, 0, 0), L"#FF0000"},
                                                             {Win::RGB(0, 0, 255), L"#0000FF"},
                                                             {0, L"#000000"}};
    for (const auto& [cr, sHex] : aCases)
        EXPECT_EQ(CColorTTHandler::HexText(cr), sHex);
    // A reference under the mouse shows as written; its name is escaped like any text.
    EXPECT_EQ(CSpecSymbolTTHandler::TextOf(L"&copy;"), L"<font>&amp;copy</font><font>;</font>");
    EXPECT_EQ(CSpecSymbolTTHandler::TextOf(L"&<b>;"), L"<font>&amp;&lt;b&gt;</font><font>;</font>");
}

TEST(HoverText, InterpreterTables)
{
    QM::SyntaxParser::CObjectInterpreter interpreter(Win::GetProgramFolder() + L"/Data/", {});
    int nStart = 0;
    int nEnd = 0;
    struct SColor
    {
        const wchar_t* pLine;
        int x;
        bool bFound;
        Win::COLORREF cr;
        const wchar_t* pName;
    };
    const SColor aColors[] = {
        {L"a { color: #FfA500; }", 14, true, Win::RGB(255, 165, 0), L"orange"},
        {L"a { color: #FfA500; }", 11, true, Win::RGB(255, 165, 0), L"orange"}, // on the "#"
        {L"b { color: #abc }", 13, true, Win::RGB(0xaa, 0xbb, 0xcc), L"Custom"},
        {L"c { color: Red }", 12, true, Win::RGB(255, 0, 0), L"red"},
        {L"<p style=\"x\">#ff0000</p>", 16, false, 0, nullptr}, // a line with a style attribute
        {L"d { color: #12345 }", 13, false, 0, nullptr},
        {L"e { width: 10px }", 12, false, 0, nullptr}};
    for (const SColor& c : aColors)
    {
        EXPECT_EQ(interpreter.InterpretColor(c.pLine, c.x, nStart, nEnd), c.bFound) << c.pLine;
        if (c.bFound)
        {
            EXPECT_EQ(interpreter.GetColorInfo().crColor, c.cr) << c.pLine;
            EXPECT_EQ(interpreter.GetColorName(), c.pName) << c.pLine;
        }
    }
    EXPECT_TRUE(interpreter.InterpretColor(L"x: #FfA500;", 6, nStart, nEnd));
    EXPECT_EQ(nStart, 3);
    EXPECT_EQ(nEnd, 10);

    const std::tuple<const wchar_t*, int, bool, const wchar_t*> aEntities[] = {
        {L"<p>&#169; 2026</p>", 6, true, L"&copy;"},
        {L"<p>&copy; 2026</p>", 5, true, L"&copy;"},
        {L"<p>&copy; 2026</p>", 3, true, L"&copy;"},
        {L"a&nbsp b", 3, false, nullptr},
        {L"a &amp; b &lt; c", 11, true, L"&lt;"},
        {L"&#9999999; x", 3, true, L"&#9999999;"},
        {L"plain", 2, false, nullptr}};
    for (const auto& [pLine, x, bFound, pEntity] : aEntities)
    {
        EXPECT_EQ(interpreter.InterpretEntity(pLine, x, nStart, nEnd), bFound) << pLine;
        if (bFound)
        {
            EXPECT_EQ(interpreter.GetFoundEntity(), pEntity) << pLine;
        }
    }
    EXPECT_EQ(interpreter.GetEntityText(233), L"&eacute;");
    EXPECT_EQ(interpreter.GetCharList().size(), 252u);
}

TEST(HoverText, InterpreterTablesMissingAreReported)
{
    // A table file that is not there is reported when the interpreter is made; one that cannot
    // be read, once, when the tables are first needed. Both leave their table empty.
    QM::Testing::CTempFolder folder("qm_interp");
    Win::WriteFileAtomic(folder.W() + L"/htmlcolors.xml", "<root><color text=\"red\"");
    std::vector<std::wstring> aMessages;
    QM::SyntaxParser::CObjectInterpreter interpreter(folder.W() + L"/",
                                                     [&](const std::wstring& s) { aMessages.push_back(s); });
    EXPECT_EQ(aMessages, std::vector<std::wstring>{L"htmlspecs.xml is missed!"});
    int nStart = 0;
    int nEnd = 0;
    EXPECT_FALSE(interpreter.InterpretColor(L"c { color: red }", 12, nStart, nEnd));
    EXPECT_TRUE(interpreter.InterpretColor(L"c { color: #ff0000 }", 12, nStart, nEnd));
    EXPECT_EQ(interpreter.GetColorName(), L"Custom");
    EXPECT_TRUE(interpreter.GetCharList().empty());
    EXPECT_EQ(aMessages,
              (std::vector<std::wstring>{L"htmlspecs.xml is missed!", L"htmlcolors.xml is missed!"}));
}

TEST_F(HoverTest, ColourUnderTheMouseShowsASwatchWithItsValueAndName)
{
    OpenAt(L"site.css", "body {\n  color: #EFCDAB;\n  background: red;\n}\n");
    CColorTTHandler* pHandler = TipManager().GetColorHandler();
    ASSERT_TRUE(CheckAt(pHandler, 12, 1));
    EXPECT_EQ(pHandler->GetColor(), Win::COLORREF(0x00ABCDEF));
    EXPECT_EQ(pHandler->GetColorName(), L"Custom");
    ASSERT_TRUE(CheckAt(pHandler, 15, 2));
    EXPECT_EQ(pHandler->GetColor(), Win::RGB(255, 0, 0));
    EXPECT_EQ(pHandler->GetColorName(), L"red");
    EXPECT_FALSE(CheckAt(pHandler, 2, 0));

    // Through the manager: the mouse rests on the colour, the tip shows the swatch.
    CQuillmereView* pView = ViewOf(m_pDoc);
    Host().GetMainFrame()->GetFrameWnd()->GetWidget()->activateWindow();
    pView->SetFocus();
    TipManager().Hide();
    const Win::POINT pt = PointOf(12, 1);
    QCursor::setPos(pView->GetWidget()->mapToGlobal(QPoint(pt.x, pt.y)));
    QTest::mouseMove(pView->GetWidget(), QPoint(pt.x, pt.y));
    ASSERT_TRUE(PumpUntil([] { return TipManager().IsVisible(); }, 10000));
    CToolTip* pWindow = TipManager().GetToolTipSet()->GetCurrentWindow();
    const QImage image = pWindow->GetWidget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(12, 12), QColor(0xEF, 0xCD, 0xAB));
    if (const char* pDir = std::getenv("QM_SCREENSHOT_DIR"))
        image.save(QString::fromUtf8(pDir) + QStringLiteral("/tooltip-colour.png"));
    TipManager().Hide();
}

TEST_F(HoverTest, CharacterReferenceShowsItsNamedForm)
{
    OpenAt(L"page.html", "<p>&#169; 2026 &copy; Quillmere</p>\n<p>plain</p>\n");
    CSpecSymbolTTHandler* pHandler = TipManager().GetSpecSymbolHandler();
    ASSERT_TRUE(CheckAt(pHandler, 6, 0));
    EXPECT_EQ(pHandler->GetText(), L"<font>&amp;copy</font><font>;</font>");
    ASSERT_TRUE(CheckAt(pHandler, 17, 0));
    EXPECT_EQ(pHandler->GetText(), L"<font>&amp;copy</font><font>;</font>");
    EXPECT_FALSE(CheckAt(pHandler, 5, 1));
}

TEST_F(HoverTest, ClassNameShowsTheRulesOfOpenStyleSheets)
{
    // In place of the preview the program loaded, for the test.
    auto pBrowser = std::make_shared<CStubBrowser>();
    QM::Testing::CScopedComponent scoped(Host(), pBrowser);
    std::string sRules = ".nav-bar {\n  color: red;\n}\n.a > b[title=\"<x&y>\"] { margin: 0 }\n";
    for (int i = 0; i < 3; ++i)
        sRules += ".long {\n  a: 1;\n  b: 2;\n}\n";
    CQuillmereDoc* pStyles = Open(L"style.css", sRules);
    ASSERT_NE(pStyles, nullptr);
    const std::wstring sStyles = File(L"style.css");
    const std::wstring sClosed = File(L"closed.css");
    {
        std::ofstream(std::string(sClosed.begin(), sClosed.end())) << ".gone { color: blue }\n";
    }
    pBrowser->m_finder.m_aDefinitions = {{L"nav-bar", sStyles, 0}, {L"quoted", sStyles, 3},
                                         {L"long", sStyles, 4},    {L"long", sStyles, 8},
                                         {L"long", sStyles, 12},   {L"gone", sClosed, 0}};
    OpenAt(L"index.html",
           "<div class=\"nav-bar main\">x</div>\n<i class=\"quoted\"></i>\n<b class=\"long\"></b>\n"
           "<u class=\"gone\"></u>\n<s class=\"none\"></s>\n");
    QM::SDK::CCSSTTHandler* pHandler = TipManager().GetCSSHandler();

    ASSERT_TRUE(CheckAt(pHandler, 14, 0));
    EXPECT_EQ(pHandler->GetClassWord(), L"nav-bar");
    EXPECT_EQ(pHandler->GetText(), L"<b>" + sStyles + L", 0:</b><br>.nav-bar {<br>  color: red;<br>}<br>");

    // Rule text and paths go into the markup escaped.
    ASSERT_TRUE(CheckAt(pHandler, 12, 1));
    EXPECT_NE(pHandler->GetText().find(L"b[title=&quot;&lt;x&amp;y&gt;&quot;]"), std::wstring::npos)
        << std::string(pHandler->GetText().begin(), pHandler->GetText().end());
    EXPECT_EQ(pHandler->GetText().find(L"<x"), std::wstring::npos);

    // Three rules of four lines each, with their headings: cut after ten lines.
    ASSERT_TRUE(CheckAt(pHandler, 11, 2));
    const std::wstring sLong = pHandler->GetText();
    EXPECT_NE(sLong.find(L"<br>...<br>"), std::wstring::npos);
    size_t nBreaks = 0;
    for (size_t n = sLong.find(L"<br>"); n != std::wstring::npos; n = sLong.find(L"<br>", n + 1))
        ++nBreaks;
    EXPECT_EQ(nBreaks, 13u);

    // A sheet that is not open, and a class with no definition, give no tip, and leave the
    // other handlers their turn.
    EXPECT_FALSE(CheckAt(pHandler, 11, 3));
    EXPECT_FALSE(CheckAt(pHandler, 11, 4));
    EXPECT_EQ(pBrowser->m_finder.m_aAsked.back(), L"none");
}

TEST_F(HoverTest, PictureUnderTheMouseIsPreviewedFromLocalFilesOnly)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(picture.save(QString::fromStdWString(File(L"pic.png"))));
    // A PNG whose header claims 60000 x 60000 pixels.
    {
        const unsigned char aHeader[] = {0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0, 0,
                                         13,   'I',  'H', 'D', 'R',  0,    0,    0xEA, 0x60, 0, 0,
                                         0xEA, 0x60, 8,   2,   0,    0,    0,    0,    0,    0, 0};
        const std::wstring sHuge = File(L"huge.png");
        std::ofstream(std::string(sHuge.begin(), sHuge.end()), std::ios::binary)
            .write(reinterpret_cast<const char*>(aHeader), sizeof aHeader);
    }
    OpenAt(L"pics.html", "<img SRC=\"pic.png\" alt=\"x\">\n<a href=\"pic.png\">p</a>\n"
                         "<div style=\"background-image: url('pic.png')\"></div>\n"
                         "<img src=\"http://example.invalid/a.png\">\n<img src=\"huge.png\">\n");
    CImageTTHandler* pHandler = TipManager().GetImageHandler();
    ASSERT_TRUE(CheckAt(pHandler, 12, 0));
    ASSERT_NE(pHandler->GetImage(), nullptr);
    EXPECT_EQ(pHandler->GetImage()->GetSize().cx, 40);
    EXPECT_EQ(pHandler->GetPath(), File(L"pic.png"));
    EXPECT_FALSE(CheckAt(pHandler, 12, 1)); // href names no picture here
    ASSERT_TRUE(CheckAt(pHandler, 38, 2));
    EXPECT_NE(pHandler->GetImage(), nullptr);
    // A remote address and an oversized picture: a tip that cannot show them, nothing fetched
    // or decoded.
    ASSERT_TRUE(CheckAt(pHandler, 15, 3));
    EXPECT_EQ(pHandler->GetImage(), nullptr);
    ASSERT_TRUE(CheckAt(pHandler, 12, 4));
    EXPECT_EQ(pHandler->GetImage(), nullptr);
    // Below the last line: nothing.
    const Win::POINT ptLast = PointOf(0, 5);
    EXPECT_FALSE(pHandler->CheckPosition(ptLast.x, ptLast.y + 200));
}

// The line under the picture fits the tip: "1200x900, 95166 bytes" was cut at "by" by a tip
// sized for its sizing text alone.
TEST_F(HoverTest, ThePicturesSizeAndBytesFitTheTip)
{
    QImage picture(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    ASSERT_TRUE(picture.save(QString::fromStdWString(File(L"big.png"))));
    OpenAt(L"big.html", "<img src=\"big.png\">\n");
    CImageTTHandler* pHandler = TipManager().GetImageHandler();
    ASSERT_TRUE(CheckAt(pHandler, 12, 0));
    ASSERT_NE(pHandler->GetImage(), nullptr);
    CImageTTDrawer drawer(pHandler);
    const std::wstring sInfo = drawer.GetInfoText();
    EXPECT_EQ(sInfo, L"1200x900, " + std::to_wstring(Win::GetFileSize(File(L"big.png"))) + L" bytes");
    Win::CDC dc;
    Win::CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg", &dc);
    dc.SelectObject(&font);
    const int nText = int(dc.GetTextExtent(sInfo).cx);
    // A narrow sizing text grows to the line and its margins; a wide one stays.
    Win::SIZE size{40, 80};
    drawer.AdjustSize(size);
    EXPECT_GE(size.cx, nText + 10);
    Win::SIZE wide{nText + 200, 80};
    drawer.AdjustSize(wide);
    EXPECT_EQ(wide.cx, nText + 200);
}

TEST(HoverText, PictureReferencesAndFit)
{
    EXPECT_EQ(CImageTTHandler::StyleReference(L"a { b: url('img/a.png') }", 12), L"img/a.png");
    EXPECT_EQ(CImageTTHandler::StyleReference(L"a { b: url(img/a.png) }", 12), L"img/a.png");
    EXPECT_EQ(CImageTTHandler::StyleReference(L"a { b: url(\"img/a.png\") }", 12), L"img/a.png");
    EXPECT_FALSE(CImageTTHandler::StyleReference(L"a { b: url(x.png) c }", 20));
    EXPECT_EQ(CImageTTHandler::MarkupReference(L"<div style=\"background-image: url('x.gif')\">", 20),
              L"x.gif");
    EXPECT_EQ(CImageTTHandler::MarkupReference(L"<td background='bg.png'>", 18), L"bg.png");
    EXPECT_FALSE(CImageTTHandler::MarkupReference(L"<p style=\"color: red\">", 14));
    EXPECT_FALSE(CImageTTHandler::MarkupReference(L"<a href=\"x.png\">", 10));
    for (const wchar_t* pName : {L"src", L"SRC", L"Background", L"style"})
        EXPECT_TRUE(CImageTTHandler::IsImageAttribute(pName)) << pName;
    EXPECT_FALSE(CImageTTHandler::IsImageAttribute(L"href"));

    struct SFit
    {
        int w, h, aw, ah, cx, cy;
    };
    const SFit aFits[] = {{40, 30, 100, 60, 40, 30},
                          {200, 100, 100, 60, 100, 50},
                          {50, 200, 100, 60, 15, 60},
                          {300, 90, 100, 60, 100, 30},
                          {100, 60, 100, 60, 100, 60}};
    for (const SFit& f : aFits)
    {
        const Win::SIZE size = CImageTTHandler::FitSize(f.w, f.h, f.aw, f.ah);
        EXPECT_EQ(size.cx, f.cx) << f.w << "x" << f.h;
        EXPECT_EQ(size.cy, f.cy) << f.w << "x" << f.h;
    }
}
