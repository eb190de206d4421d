// The extended menu in the running program: the marker its manager shows after the mouse rests
// on an object in a text view, where it shows, when it hides, and what a click on it runs. The
// object interpreter and the HTML toolbar's commands belong to the parser library and are not
// there yet: a stand-in parser component answers for them, with a test-given colour range and a
// test-given structure path, and stand-in commands record what they are asked to do.
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/ExtendedMenu/EXMHandlers.h"
#include "Quillmere/Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/Base/Exception.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IRangePicker.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/StructuresKeeperStub.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace DocTest;
using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

namespace
{

// The parser side: a colour or an entity wherever the test put one, and one structure path
// for every position.
class CStandInParser : public QM::Testing::CParserComponentStub,
                       public ISynxDocumentManager,
                       public ISynxDocument,
                       public QM::Testing::CStructuresKeeperStub,
                       public IObjectInterpreter
{
public:
    ISynxDocumentManager* GetSynxDocManager() override { return this; }
    IObjectInterpreter* GetInterpreter() override { return this; }

    std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pDocument) override
    {
        if (!pDocument)
            return {};
        return std::shared_ptr<ISynxDocument>(static_cast<ISynxDocument*>(this), [](ISynxDocument*) {});
    }
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    ISynxStructuresKeeper* GetStructuresKeeper() override { return this; }
    std::vector<SSemanticTreeNode> GetSemanticPath(const std::wstring&, const CTextPoint&) override { return m_aPath; }

    // The interpreter: an object of the kind the test set, when the position lies in its range.
    bool Interpret(const QM::Editor::SDocRange& range, int nKind) override
    {
        const CTextPoint pos = range.begin.GetPos();
        m_bFound = m_found && nKind == m_nKind && pos.y == m_found->nStartY && pos.x >= m_found->nStartX &&
                   pos.x < m_found->nEndX;
        return m_bFound;
    }
    const SObjectRange* GetFoundRange() override { return m_bFound ? &*m_found : nullptr; }
    SColorInfo GetColorInfo() override { return SColorInfo{2, -1, Win::RGB(255, 0, 0)}; }
    std::wstring GetFoundEntity() override { return L"&copy;"; }
    std::wstring GetColorName() override { return L"red"; }
    int GetCharCode() override { return 169; }
    std::vector<int> GetGroupCodes(int) override { return {}; }
    std::wstring GetEntityText(int) override { return {}; }
    std::wstring EncodeText(const std::wstring& sText) override { return sText; }
    std::vector<std::pair<std::wstring, int>> GetCharList() override { return {}; }
    std::wstring ReplaceEntities(const std::wstring& sText) override { return sText; }

    std::optional<SObjectRange> m_found;
    int m_nKind = 1; // a colour
    bool m_bFound = false;
    std::vector<SSemanticTreeNode> m_aPath;
};

// The handlers find the HTML toolbar's commands by caption in the frame's storage: the running
// program's own, which its parser library registered with the toolbar.
QM::SDK::ICommand* ToolbarCommand(const std::wstring& sCaption)
{
    return Host().GetMainFrame()->GetCommandsStorage()->FindCommand(sCaption);
}

class ExtendedMenuTest : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pSwap = std::make_unique<QM::Testing::CParserComponentSwap>(Host(), m_pParser);
    }
    void TearDown() override
    {
        CDocFixture::TearDown();
        m_pSwap.reset();
    }

    CExtendedMenuManager& Manager() const
    {
        auto* pFrame = dynamic_cast<CMainFrame*>(Host().GetMainFrame());
        EXPECT_NE(pFrame, nullptr);
        EXPECT_NE(pFrame->GetExtendedMenu(), nullptr);
        return *pFrame->GetExtendedMenu();
    }
    Win::CWnd* Marker() const { return Manager().GetMarker()->GetWnd(); }
    // The client point of the corner of the cell at (x, y) of the active view.
    Win::POINT CellCorner(int x, int y) const
    {
        QM::Editor::IViewEdit* pEdit = Host().GetActiveViewEdit();
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const QM::Editor::SViewCharData& cell = *it;
        return pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top);
    }
    // The mouse comes to rest inside the cell at (x, y) of the focused view: a real move
    // event reaches the view, and the pointer stands there.
    void RestOn(CQuillmereView* pView, int x, int y)
    {
        const Win::POINT corner = CellCorner(x, y);
        const QPoint inside(corner.x + 2, corner.y + 3);
        QCursor::setPos(pView->GetWidget()->mapToGlobal(inside));
        QTest::mouseMove(pView->GetWidget(), inside);
        QMouseEvent move(QEvent::MouseMove, inside, pView->GetWidget()->mapToGlobal(inside), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pView->GetWidget(), &move);
    }
    CQuillmereView* OpenFocused(const std::wstring& sName, const std::string& text)
    {
        CQuillmereView* pView = ViewOf(Open(sName, text));
        pView->GetWidget()->activateWindow();
        pView->SetFocus();
        EXPECT_TRUE(PumpUntil([pView] { return Win::CWnd::GetFocus() == pView; }, 5000));
        return pView;
    }
    bool MarkerShown() const { return Marker()->IsWindowVisible(); }

    std::shared_ptr<CStandInParser> m_pParser = std::make_shared<CStandInParser>();
    std::unique_ptr<QM::Testing::CParserComponentSwap> m_pSwap;
};

SSemanticTreeNode Node(const std::wstring& sText, int nKind, int x1, int y1, int x2, int y2)
{
    return SSemanticTreeNode(sText, nullptr, x1, y1, x2, y2, nKind);
}

} // namespace

TEST_F(ExtendedMenuTest, TheManagerHasItsThreeHandlersAndAHiddenMarkerWithAnArrow)
{
    CExtendedMenuManager& manager = Manager();
    ASSERT_EQ(manager.GetHandlers().size(), 3u);
    EXPECT_NE(dynamic_cast<CColorIEXMHandler*>(manager.GetHandlers()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CSpecCharIEXMHandler*>(manager.GetHandlers()[1]), nullptr);
    EXPECT_NE(dynamic_cast<CImageIEXMHandler*>(manager.GetHandlers()[2]), nullptr);
    EXPECT_EQ(manager.GetPeriod(), 450u);
    EXPECT_EQ(manager.GetName(), L"ExtendedMenuManager");
    EXPECT_FALSE(MarkerShown());
    const Win::RECT rect = Marker()->GetWindowRect();
    EXPECT_EQ(rect.right - rect.left, 20);
    EXPECT_EQ(rect.bottom - rect.top, 12);

    // The marker's drawing: a black arrow pointing down on the white panel.
    Marker()->ShowWindow(Win::SW_SHOWNOACTIVATE);
    const QImage picture = Marker()->GetWidget()->grab().toImage();
    Marker()->ShowWindow(Win::SW_HIDE);
    EXPECT_EQ(QColor(picture.pixel(8, 3)), QColor(Qt::black));  // inside the arrow
    EXPECT_EQ(QColor(picture.pixel(8, 9)), QColor(Qt::white));  // below it
    EXPECT_EQ(QColor(picture.pixel(2, 3)), QColor(Qt::white));  // beside it
}

TEST_F(ExtendedMenuTest, RestingOnAColourShowsTheMarkerBelowItAndAClickOpensThePickerThere)
{
    CQuillmereView* pView = OpenFocused(L"colour.html", "<p>\n<font color=\"#ff0000\">red</font>\n");
    m_pParser->m_found = SObjectRange{13, 1, 20, 1};
    RestOn(pView, 15, 1);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));
    EXPECT_NE(dynamic_cast<CColorIEXMHandler*>(Manager().GetCurrentHandler()), nullptr);

    // 13 pixels below the corner of the hovered character, in the frame's window.
    Win::POINT corner = CellCorner(15, 1);
    corner = pView->ClientToScreen(corner);
    Host().GetMainFrame()->GetFrameWnd()->ScreenToClient(&corner);
    Win::RECT marker = Marker()->GetWindowRect();
    Host().GetMainFrame()->GetFrameWnd()->ScreenToClient(&marker);
    EXPECT_EQ(marker.left, corner.x);
    EXPECT_EQ(marker.top, corner.y + 13);
    // Drawn above the text: the arrow's middle is black in a picture of the frame.
    QWidget* pFrameWidget = Host().GetMainFrame()->GetFrameWnd()->GetWidget();
    const QImage frame = pFrameWidget->grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(marker.left + 8, marker.top + 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(frame.pixel(marker.left + 8, marker.top + 9)), QColor(Qt::white));
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
        Win::SaveWindowPicture(dynamic_cast<CMainFrame*>(Host().GetMainFrame()),
                               Win::FromUtf8(szDir) + L"/extmenu-marker.png");

    // A click on the marker hides it and opens the colour picker for the colour's range: the
    // colour chosen in its dialog replaces the colour there.
    ASSERT_NE(dynamic_cast<IRangePicker*>(ToolbarCommand(L"Color")), nullptr);
    Win::SDialogAnswer answer{Win::IDOK, {}};
    answer.crColor = Win::RGB(0, 0, 255);
    m_responder.Push(answer);
    QTest::mouseClick(Marker()->GetWidget()->childAt(5, 5) ? Marker()->GetWidget()->childAt(5, 5)
                                                           : Marker()->GetWidget(),
                      Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(MarkerShown());
    ASSERT_FALSE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_responder.GetRequests().back().eKind, Win::EDialogKind::Color);
    EXPECT_EQ(Win::ToUtf8(TextOf(Doc(Host().GetDocManager()->GetActiveDocument()))),
              "<p>\n<font color=\"#0000ff\">red</font>\n");
}

TEST_F(ExtendedMenuTest, TheMarkerHidesWhenNothingIsUnderTheMouseTheMouseLeavesOrTheViewLosesTheFocus)
{
    CQuillmereView* pView = OpenFocused(L"hide.html", "<p style=\"color: #00ff00\">x</p>\nplain text\n");
    m_pParser->m_found = SObjectRange{17, 0, 24, 0};
    RestOn(pView, 18, 0);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));

    RestOn(pView, 2, 1); // plain text: no handler recognises it
    ASSERT_TRUE(PumpUntil([this] { return !MarkerShown(); }, 10000));
    EXPECT_EQ(Manager().GetCurrentHandler(), nullptr);

    RestOn(pView, 18, 0);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));
    // The mouse leaves the view's window, and the check finds it outside.
    QCursor::setPos(pView->GetWidget()->mapToGlobal(QPoint(-40, -40)));
    Manager().OnTimer();
    EXPECT_FALSE(MarkerShown());

    RestOn(pView, 18, 0);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));
    pView->GetViewEdit()->GetWnd()->sigKillFocus(nullptr);
    EXPECT_FALSE(MarkerShown());
}

TEST_F(ExtendedMenuTest, TheImageMarkerTakesTheValueOfAPictureAttributeWithAnExactLowerCaseExtension)
{
    Win::WriteFileAtomic(File(L"a.png"), "png");
    Win::WriteFileAtomic(File(L"b.PNG"), "png");
    Win::WriteFileAtomic(File(L"x.gif"), "gif");
    CQuillmereView* pView = OpenFocused(L"image.html", "<img src=\"a.png\">\n");
    auto* pHandler = dynamic_cast<CImageIEXMHandler*>(Manager().GetHandlers()[2]);
    ASSERT_NE(pHandler, nullptr);
    const Win::POINT corner = CellCorner(11, 0);
    struct SCase
    {
        std::wstring sAttribute, sValue;
        bool bShown;
    };
    const std::vector<SCase> aCases = {
        {L"src", L"a.png", true},
        {L"background", L"a.png", true},
        {L"style", L"background-image: url('x.gif')", true},
        {L"style", L"background-image: url(\"x.gif\")", true},
        {L"src", L"b.PNG", false}, // the extension counts only as written in lower case
        {L"SRC", L"a.png", false}, // so does the attribute's name
        {L"href", L"a.png", false},
        {L"src", L"readme.txt", false},
    };
    for (const SCase& c : aCases)
    {
        m_pParser->m_aPath = {Node(L"img", XML_START_TAG, 0, 0, 17, 0), Node(c.sAttribute, XML_ATTRIBUTE, 5, 0, 16, 0),
                              Node(c.sValue, XML_ATTRIBUTE_VALUE_OPEN, 10, 0, 15, 0)};
        EXPECT_EQ(pHandler->CheckPosition(corner.x + 2, corner.y + 3), c.bShown)
            << Win::ToUtf8(c.sAttribute + L"=" + c.sValue);
    }
    // Not the value of an attribute: nothing.
    m_pParser->m_aPath = {Node(L"img", XML_START_TAG, 0, 0, 17, 0)};
    EXPECT_FALSE(pHandler->CheckPosition(corner.x + 2, corner.y + 3));

    // The marker selects the value and runs the image command.
    m_pParser->m_aPath = {Node(L"img", XML_START_TAG, 0, 0, 17, 0), Node(L"src", XML_ATTRIBUTE, 5, 0, 16, 0),
                          Node(L"a.png", XML_ATTRIBUTE_VALUE_OPEN, 10, 0, 15, 0)};
    RestOn(pView, 11, 0);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));
    EXPECT_EQ(Manager().GetCurrentHandler(), pHandler);
    // The image command's file dialog (cancelled here) comes up over the value it replaces.
    m_responder.Push(Win::IDCANCEL);
    const std::size_t nRequests = m_responder.GetRequests().size();
    Manager().OnMarkerClick();
    EXPECT_EQ(m_responder.GetRequests().size(), nRequests + 1);
    const QM::Editor::SViewRange sel = Host().GetActiveViewEdit()->GetTextProcessor()->GetSelection()->GetSel();
    EXPECT_EQ(sel.begin.GetDocPos().GetPos(), CTextPoint(10, 0));
    EXPECT_EQ(sel.end.GetDocPos().GetPos(), CTextPoint(15, 0));
}

TEST_F(ExtendedMenuTest, ACharacterReferenceIsOfferedAndItsPickerOpensBelowIt)
{
    CQuillmereView* pView = OpenFocused(L"entity.html", "<p>&copy; 2026</p>\n");
    m_pParser->m_found = SObjectRange{3, 0, 9, 0};
    m_pParser->m_nKind = 2; // a character reference
    const Win::POINT corner = CellCorner(4, 0);
    auto* pSpecChar = Manager().GetHandlers()[1];
    EXPECT_FALSE(Manager().GetHandlers()[0]->CheckPosition(corner.x + 2, corner.y + 3)); // no colour there
    ASSERT_NE(dynamic_cast<IRangePicker*>(ToolbarCommand(L"Special character")), nullptr);
    EXPECT_TRUE(pSpecChar->CheckPosition(corner.x + 2, corner.y + 3));
    RestOn(pView, 4, 0);
    ASSERT_TRUE(PumpUntil([this] { return MarkerShown(); }, 10000));
    EXPECT_EQ(Manager().GetCurrentHandler(), pSpecChar);
    // The click opens the character picker in the frame's window, 13 pixels below the corner of
    // the hovered character; a second run closes it again.
    Win::POINT at = pView->ClientToScreen(corner);
    Host().GetMainFrame()->GetFrameWnd()->ScreenToClient(&at);
    const auto pickerAt = [&]() -> Win::CWnd*
    {
        for (QWidget* w : Host().GetMainFrame()->GetFrameWnd()->GetWidget()->findChildren<QWidget*>())
            if (Win::CWnd* p = Win::CWnd::FromWidget(w); p && w->isVisible() && w->parentWidget() ==
                                                              Host().GetMainFrame()->GetFrameWnd()->GetWidget())
            {
                Win::RECT rc = p->GetWindowRect();
                Host().GetMainFrame()->GetFrameWnd()->ScreenToClient(&rc);
                if (rc.left == at.x && rc.top == at.y + 13 && rc.right - rc.left == 142)
                    return p;
            }
        return nullptr;
    };
    EXPECT_NO_THROW(pSpecChar->Execute(at.x, at.y));
    Pump(20);
    EXPECT_NE(pickerAt(), nullptr);
    EXPECT_NO_THROW(pSpecChar->Execute(at.x, at.y));
    Pump(20);
    EXPECT_EQ(pickerAt(), nullptr);
}
