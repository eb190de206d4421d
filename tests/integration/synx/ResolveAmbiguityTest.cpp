// Navigation to a declaration in the running program: one place is shown at
// once, several through the "Resolve Ambiguity" dialog, answered by the scripted
// responder. The picture of the dialog over the program's frame is saved as
// "resolve-ambiguity.png" in QM_SCREENSHOT_DIR when that is set.

#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Messages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

const char* const kShopA = "<?php\nclass Shop\n{\n}\nfunction  pay($x)\n{\n}\n";
const char* const kShopB = "<?php\n\n\nclass   Shop {\n    public $n;\n}\n";

class ResolveAmbiguityTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        const auto pParser =
            std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
        ASSERT_NE(pParser, nullptr) << "the program runs without its parser library";
        m_pRegions = pParser->GetDefRegions();
        ASSERT_NE(m_pRegions, nullptr);
        m_pA = Open(L"a.php", kShopA);
        m_pB = Open(L"b.php", kShopB);
        ASSERT_TRUE(m_pA && m_pB);
    }

    SSymbolRef Ref(const std::wstring& sName, const std::wstring& sFile, int x1, int y1, int x2, int y2,
                   ISynRegion* pKind) const
    {
        SSymbolRef ref;
        ref.name = sName;
        ref.qualifiedName = sName;
        ref.file = sFile;
        ref.aPosition[0] = x1;
        ref.aPosition[1] = y1;
        ref.aPosition[2] = x2;
        ref.aPosition[3] = y2;
        ref.pKind = pKind;
        return ref;
    }
    SSymbolRef ShopIn(const std::wstring& sName) const
    {
        return sName == L"a.php" ? Ref(L"Shop", File(L"a.php"), 0, 1, 1, 3, m_pRegions->m_pPhp->m_pClass->m_pName)
                                 : Ref(L"Shop", File(L"b.php"), 0, 3, 1, 5, m_pRegions->m_pPhp->m_pClass->m_pName);
    }

    // The document in front and what its view has selected, as (start, end).
    QM::SDK::IDocument* Active() { return DocTest::Manager().GetActiveDocument(); }
    std::pair<CTextPoint, CTextPoint> Selection(QM::SDK::IDocument* pDocument)
    {
        QM::Editor::IViewEdit* pView = pDocument->GetActiveView()->GetViewEdit();
        const QM::Editor::SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
        return {range.begin.GetDocPos().GetPos(), range.end.GetDocPos().GetPos()};
    }

    static QListWidget* ListWidget(Win::CDialog* pDialog)
    {
        Win::CListBox* pList = pDialog->GetControl<Win::CListBox>(CResolveAmbiguityDlg::IDC_SYMBOLS);
        return pList ? qobject_cast<QListWidget*>(pList->GetWidget()) : nullptr;
    }
    static std::vector<std::wstring> Lines(Win::CDialog* pDialog)
    {
        std::vector<std::wstring> aLines;
        Win::CListBox* pList = pDialog->GetControl<Win::CListBox>(CResolveAmbiguityDlg::IDC_SYMBOLS);
        for (int i = 0; pList && i < pList->GetCount(); ++i)
            aLines.push_back(pList->GetText(i));
        return aLines;
    }
    static int Selected(Win::CDialog* pDialog)
    {
        return pDialog->GetControl<Win::CListBox>(CResolveAmbiguityDlg::IDC_SYMBOLS)->GetCurSel();
    }
    // A double-click of the left button at the point of the list's client area, as the toolkit
    // delivers it.
    static void DoubleClick(Win::CDialog* pDialog, QPoint pt)
    {
        QWidget* pViewport = ListWidget(pDialog)->viewport();
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(pt), QPointF(pViewport->mapToGlobal(pt)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &event);
    }

    const CDefRegions* m_pRegions = nullptr;
    CQuillmereDoc* m_pA = nullptr;
    CQuillmereDoc* m_pB = nullptr;
};

TEST_F(ResolveAmbiguityTest, OneReferenceJumpsAndSelectsExactlyTheName)
{
    // b.php is in front; the class of a.php is shown without a dialog.
    std::vector<SSymbolRef> aRefs{ShopIn(L"a.php")};
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"b.php"), nullptr);
    EXPECT_TRUE(m_responder.GetRequests().empty());
    ASSERT_EQ(Active(), m_pA);
    EXPECT_EQ(Selection(m_pA), std::make_pair(CTextPoint(6, 1), CTextPoint(10, 1)));

    // A function written with two blanks after its keyword.
    aRefs = {Ref(L"pay", File(L"a.php"), 0, 4, 1, 6, m_pRegions->m_pPhp->m_pFunction->m_pName)};
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"pay", L"", nullptr);
    EXPECT_EQ(Selection(m_pA), std::make_pair(CTextPoint(10, 4), CTextPoint(13, 4)));

    // No place, or one without a file: nothing happens.
    m_pB->Activate();
    DocTest::PutCaret(m_pB, 0, 2);
    std::vector<SSymbolRef> aNone;
    CResolveAmbiguityDlg(&DocTest::Host(), &aNone, L"Shop", L"", nullptr);
    aRefs = {Ref(L"Shop", L"", 0, 1, 1, 3, nullptr)};
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", L"", nullptr);
    EXPECT_EQ(Active(), m_pB);
    EXPECT_EQ(DocTest::CaretOf(m_pB), CTextPoint(0, 2));
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(ResolveAmbiguityTest, SeveralReferencesOpenTheListWithTheCurrentDocumentsLinePreselected)
{
    std::vector<SSymbolRef> aRefs{ShopIn(L"b.php"), ShopIn(L"a.php")};
    aRefs[0].qualifiedName = L"Shop" + std::wstring(300, L'x'); // wider than the list
    std::vector<std::wstring> aSeen;
    int nSelected = -1;
    int nExtent = 0;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CDialog* pDialog = request.pDialog;
            aSeen = Lines(pDialog);
            nSelected = Selected(pDialog);
            nExtent = Win::GetListBoxHorizontalExtent(*pDialog->GetControl<Win::CListBox>(CResolveAmbiguityDlg::IDC_SYMBOLS));
            EXPECT_EQ(pDialog->GetCaption(), L"Resolve Ambiguity");
            EXPECT_EQ(pDialog->GetDlgItemText(CResolveAmbiguityDlg::IDC_SYMBOLS_LABEL), L"Symbols");

            // The dialog over the running program's frame.
            if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
            {
                QWidget* pFrame = QApplication::activeWindow();
                for (QWidget* p : QApplication::topLevelWidgets())
                    if (!pFrame && p->isVisible() && p->width() > 600)
                        pFrame = p;
                QImage picture = pFrame ? pFrame->grab().toImage() : QImage(1200, 800, QImage::Format_RGB32);
                const QImage dialog = pDialog->GetWidget()->grab().toImage();
                QPainter painter(&picture);
                painter.drawImage((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 3,
                                  dialog);
                painter.end();
                picture.save(QString::fromUtf8(pszDir) + QStringLiteral("/resolve-ambiguity.png"));
            }
            pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"a.php"), nullptr);

    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(aSeen, (std::vector<std::wstring>{L"Shop - " + File(L"a.php"), aRefs[0].qualifiedName + L" - " + File(L"b.php")}));
    EXPECT_EQ(nSelected, 0);
    EXPECT_GT(nExtent, 300 * 4) << "the list scrolls sideways over its widest line";
    // OK jumps to the selected line's place.
    ASSERT_EQ(Active(), m_pA);
    EXPECT_EQ(Selection(m_pA), std::make_pair(CTextPoint(6, 1), CTextPoint(10, 1)));

    // With b.php current, its line (the second) is preselected; OK shows b.php's class.
    aRefs[0].qualifiedName = L"Shop";
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            nSelected = Selected(request.pDialog);
            request.pDialog->ClickButton(Win::IDOK);
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"b.php"), nullptr);
    EXPECT_EQ(nSelected, 1);
    ASSERT_EQ(Active(), m_pB);
    EXPECT_EQ(Selection(m_pB), std::make_pair(CTextPoint(8, 3), CTextPoint(12, 3)));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(ResolveAmbiguityTest, CancelAndAMissedDoubleClickLeaveTheCaret)
{
    std::vector<SSymbolRef> aRefs{ShopIn(L"a.php"), ShopIn(L"b.php")};
    DocTest::PutCaret(m_pB, 2, 4);
    m_responder.Push(Win::IDCANCEL);
    bool bStillOpen = false;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            // Below the last line: no line is hit.
            QListWidget* pList = ListWidget(request.pDialog);
            DoubleClick(request.pDialog, QPoint(20, pList->viewport()->height() - 5));
            bStillOpen = !request.pDialog->IsEnded();
            request.pDialog->ClickButton(Win::IDCANCEL);
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"b.php"), nullptr);
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"b.php"), nullptr);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(Active(), m_pB);
    EXPECT_EQ(DocTest::CaretOf(m_pB), CTextPoint(2, 4));

    // A double-click on a line shows its place and ends the dialog.
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            QListWidget* pList = ListWidget(request.pDialog);
            DoubleClick(request.pDialog, pList->visualItemRect(pList->item(0)).center());
            EXPECT_TRUE(request.pDialog->IsEnded());
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"b.php"), nullptr);
    ASSERT_EQ(Active(), m_pA);
    EXPECT_EQ(Selection(m_pA), std::make_pair(CTextPoint(6, 1), CTextPoint(10, 1)));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(ResolveAmbiguityTest, PathsThatDifferInCaseAreTwoFiles)
{
    std::vector<SSymbolRef> aRefs{ShopIn(L"a.php"), ShopIn(L"a.php")};
    aRefs[0].file = File(L"A.php");
    std::vector<std::wstring> aSeen;
    int nSelected = -1;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            aSeen = Lines(request.pDialog);
            nSelected = Selected(request.pDialog);
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    CResolveAmbiguityDlg(&DocTest::Host(), &aRefs, L"Shop", File(L"a.php"), nullptr);
    ASSERT_EQ(aSeen.size(), 2u);
    ASSERT_GE(nSelected, 0);
    EXPECT_EQ(aSeen[static_cast<std::size_t>(nSelected)], L"Shop - " + File(L"a.php"));
}

} // namespace
