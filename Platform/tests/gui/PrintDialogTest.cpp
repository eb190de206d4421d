// The print dialog answered by a scripted responder: what it opens with, the
// range and file it hands back, and input it refuses.
#include "Win/Gui/PrintDialog.h"
#include "Win/Gui/Printer.h"
#include "Win/Gui/Responder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Win
{
namespace
{

struct SChoice
{
    UINT nRange = rad1;
    std::wstring sFrom;
    std::wstring sTo;
    std::wstring sFile;
};

// Fills the dialog as a user does and presses OK once; when that is refused, Cancel.
DialogResponder Choose(const SChoice& choice, std::function<void(CDialog*)> check = {})
{
    return [=](const SDialogRequest& request)
    {
        CDialog* pDialog = request.pDialog;
        EXPECT_NE(pDialog, nullptr);
        if (check)
            check(pDialog);
        pDialog->CheckRadioButton(rad1, rad3, choice.nRange);
        pDialog->SetDlgItemText(edt1, choice.sFrom);
        pDialog->SetDlgItemText(edt2, choice.sTo);
        // Into a PDF file: the last entry of the list.
        CComboBox* pPrinters = pDialog->GetControl<CComboBox>(cmb4);
        pPrinters->SetCurSel(pPrinters->GetCount() - 1);
        pDialog->SetDlgItemText(edt3, choice.sFile);
        pDialog->ClickButton(IDOK);
        if (!pDialog->IsEnded())
            pDialog->ClickButton(IDCANCEL);
        return std::optional<SDialogAnswer>(SDialogAnswer{IDCANCEL, {}});
    };
}

TEST(PrintDialogTest, OpensWithTheRangeAndHandsBackTheChoice)
{
    QTemporaryDir dir;
    const std::wstring sPdf = dir.filePath(QStringLiteral("out.pdf")).toStdWString();
    CScriptedResponder responder;
    responder.PushHandler(Choose(SChoice{rad3, L"5", L"9", sPdf},
                                 [](CDialog* pDialog)
                                 {
                                     // Callers find the range button by its identifier.
                                     EXPECT_EQ(pDialog->GetDlgItemText(rad3), L"Pa&ges");
                                     EXPECT_EQ(pDialog->GetCheckedRadioButton(rad1, rad3), rad3);
                                     EXPECT_EQ(pDialog->GetDlgItemText(edt1), L"1");
                                     EXPECT_EQ(pDialog->GetDlgItemText(edt2), L"12");
                                 }));

    CPrintDialog dlg(PD_PAGENUMS);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 12;
    dlg.m_pd.nFromPage = 1;
    dlg.m_pd.nToPage = 12;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.PrintRange());
    EXPECT_FALSE(dlg.PrintAll());
    EXPECT_EQ(dlg.GetFromPage(), 5);
    EXPECT_EQ(dlg.GetToPage(), 9);
    EXPECT_EQ(dlg.GetFileName(), sPdf);
    EXPECT_TRUE(dlg.GetDeviceName().empty());
    const std::unique_ptr<CPrinterDC> pDC = dlg.CreatePrinterDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_GT(pDC->StartDoc(L"doc"), 0);
    EXPECT_GT(pDC->StartPage(), 0);
    EXPECT_GT(pDC->EndDoc(), 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdWString(sPdf)));
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(PrintDialogTest, AllAndSelection)
{
    for (const UINT nRange : {rad1, rad2})
    {
        CScriptedResponder responder;
        responder.PushHandler(Choose(SChoice{nRange, L"", L"", L"/tmp/x.pdf"}));
        CPrintDialog dlg;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.PrintAll(), nRange == rad1);
        EXPECT_EQ(dlg.PrintSelection(), nRange == rad2);
        EXPECT_FALSE(dlg.PrintRange());
    }
}

// A range outside the document's, backwards or not a number, and a PDF without a
// file name, are said in a message box and the dialog stays open.
TEST(PrintDialogTest, RefusesWrongInput)
{
    const SChoice aWrong[] = {
        {rad3, L"0", L"5", L"/tmp/x.pdf"},
        {rad3, L"3", L"13", L"/tmp/x.pdf"},
        {rad3, L"9", L"5", L"/tmp/x.pdf"},
        {rad3, L"a", L"5", L"/tmp/x.pdf"},
        {rad1, L"", L"", L""},
    };
    for (const SChoice& choice : aWrong)
    {
        CScriptedResponder responder;
        responder.PushHandler(Choose(choice));
        responder.Push(IDOK); // the message box
        CPrintDialog dlg(PD_PAGENUMS);
        dlg.m_pd.nMinPage = 1;
        dlg.m_pd.nMaxPage = 12;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(responder.GetRequests().size(), 2U);
        EXPECT_EQ(responder.GetRequests()[1].eKind, EDialogKind::MessageBox);
        EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    }
}

} // namespace
} // namespace Win
