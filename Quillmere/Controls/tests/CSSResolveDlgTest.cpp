// The "Resolve Ambiguity" dialog as components get it from the running host's control
// service: its lines, its parent, and the answers of OK, a double-click and Cancel, in a real
// offscreen window.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IControlService.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Controls/CSSResolveDlg.h"
#include "Win/Gui/ListBoxExtras.h"
#include "Win/Gui/Responder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace Win;

namespace
{

const std::wstring kPath = L"/site/css/main.css";

Controls::IResolveDialog* MakeDialog()
{
    Controls::IControlService* pService = DocTest::Host().GetControlService();
    EXPECT_NE(pService, nullptr);
    Controls::IResolveDialog* pDialog = pService ? pService->CreateResolveDialog() : nullptr;
    EXPECT_NE(pDialog, nullptr);
    if (pDialog)
    {
        pDialog->AddItem({kPath, L"first", 0, 0, 3});
        pDialog->AddItem({kPath, L"second", 1, 41, 7});
    }
    return pDialog;
}

// Runs the dialog with the play on its live window; the play returns the answer when it does
// not end the dialog itself.
int RunDialog(Controls::IResolveDialog* pDialog, std::function<void(CCSSResolveDlg&)> play)
{
    CScriptedResponder responder;
    responder.PushHandler(
        [play](const SDialogRequest& request) -> std::optional<SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<CCSSResolveDlg*>(request.pDialog);
            EXPECT_NE(pDlg, nullptr);
            if (pDlg)
            {
                pDlg->ShowWindow(SW_SHOW);
                EXPECT_TRUE(QTest::qWaitForWindowExposed(pDlg->GetWidget()));
                play(*pDlg);
            }
            return SDialogAnswer{IDCANCEL, {}};
        });
    const int nResult = pDialog->DoModal();
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    return nResult;
}

} // namespace

TEST(CSSResolveDlgTest, ShowsEachPlaceAsItsPathAndLineUnderTheMainWindow)
{
    Controls::IResolveDialog* pDialog = MakeDialog();
    ASSERT_NE(pDialog, nullptr);
    RunDialog(pDialog,
              [](CCSSResolveDlg& dlg)
              {
                  EXPECT_EQ(dlg.GetCaption(), L"Resolve Ambiguity");
                  EXPECT_EQ(dlg.GetOwner(), dynamic_cast<CWnd*>(DocTest::Host().GetMainFrame()));
                  CListBox* pList = dlg.GetList();
                  ASSERT_NE(pList, nullptr);
                  ASSERT_EQ(pList->GetCount(), 2);
                  EXPECT_EQ(pList->GetText(0), kPath + L", 1");
                  EXPECT_EQ(pList->GetText(1), kPath + L", 42");
                  EXPECT_EQ(pList->GetCurSel(), 0);
                  EXPECT_GT(GetListBoxHorizontalExtent(*pList), 0);
                  dlg.ClickButton(IDCANCEL);
              });
    pDialog->Release();
}

TEST(CSSResolveDlgTest, OkAndADoubleClickChooseTheLineAndCancelOrNoChoiceGiveTheFirstRecord)
{
    // OK with the second line selected.
    Controls::IResolveDialog* pDialog = MakeDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(RunDialog(pDialog,
                        [](CCSSResolveDlg& dlg)
                        {
                            dlg.GetList()->SetCurSel(1);
                            dlg.ClickButton(IDOK);
                        }),
              IDOK);
    Controls::SResolveItem item = pDialog->GetSelectedItem();
    EXPECT_EQ(item.sSecond, L"second");
    EXPECT_EQ(item.nShell, 1);
    EXPECT_EQ(item.nLine, 41);
    EXPECT_EQ(item.nColumn, 7);
    pDialog->Release();

    // A double-click on the second line, through the list's real mouse events.
    pDialog = MakeDialog();
    EXPECT_EQ(RunDialog(pDialog,
                        [](CCSSResolveDlg& dlg)
                        {
                            auto* pView = qobject_cast<QListWidget*>(dlg.GetList()->GetWidget());
                            ASSERT_NE(pView, nullptr);
                            const QPoint pt = pView->visualItemRect(pView->item(1)).center();
                            QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pt);
                            QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, pt);
                            EXPECT_TRUE(dlg.IsEnded());
                        }),
              IDOK);
    EXPECT_EQ(pDialog->GetSelectedItem().sSecond, L"second");
    pDialog->Release();

    // Cancel with the second line selected stores nothing: the first record answers.
    pDialog = MakeDialog();
    EXPECT_EQ(RunDialog(pDialog,
                        [](CCSSResolveDlg& dlg)
                        {
                            dlg.GetList()->SetCurSel(1);
                            dlg.ClickButton(IDCANCEL);
                        }),
              IDCANCEL);
    EXPECT_EQ(pDialog->GetSelectedItem().sSecond, L"first");
    pDialog->Release();

    // Never run: the first record.
    pDialog = MakeDialog();
    item = pDialog->GetSelectedItem();
    EXPECT_EQ(item.sPath, kPath);
    EXPECT_EQ(item.nLine, 0);
    EXPECT_EQ(item.nColumn, 3);
    pDialog->Release();
}
