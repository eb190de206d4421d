// "&Print" in the running host: the print dialog offers the document's lines
// as its range, and the chosen lines of the active document end up in a PDF.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Editor/Components/Editor/Commands/PrintCmd.h"
#include "Interface/SDK/IDocument.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/PrintDialog.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

using namespace DocTest;

namespace
{

std::string Numbered(int nCount)
{
    std::string s;
    for (int i = 1; i <= nCount; ++i)
        s += "row" + std::to_string(i) + "\n";
    return s;
}

// The text of a PDF, one printed line per line.
QString PdfText(const std::wstring& sPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QString::fromStdWString(sPath), QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext (package poppler-utils) did not run";
    return QString::fromUtf8(process.readAllStandardOutput());
}

using PrintHostTest = CDocFixture;

TEST_F(PrintHostTest, PrintsTheChosenLinesOfTheActiveDocumentIntoAPdf)
{
    CQuillmereDoc* pDoc = Open(L"list.php", Numbered(30));
    ASSERT_NE(pDoc, nullptr);
    QM::Editor::CPrintCmd cmd(&Host());
    EXPECT_EQ(cmd.GetCaption(), L"&Print");
    EXPECT_EQ(cmd.GetCommandName(), L"CPrintCmd");
    EXPECT_EQ(cmd.GetCategory(), L"File");
    ASSERT_EQ(cmd.GetDefaultHotKeys().size(), 1u);
    EXPECT_EQ(cmd.GetDefaultHotKeys()[0], (QM::SDK::SHotKey{'P', QM::SDK::kHotKeyCtrl}));

    const std::wstring sPdf = File(L"lines.pdf");
    m_responder.PushHandler(
        [&sPdf](const Win::SDialogRequest& request)
        {
            Win::CDialog* pDlg = request.pDialog;
            // The range of lines is chosen and filled in with the whole document.
            EXPECT_EQ(pDlg->IsDlgButtonChecked(Win::rad3), Win::BST_CHECKED);
            EXPECT_EQ(pDlg->GetDlgItemText(Win::rad3), L"&Lines");
            EXPECT_EQ(pDlg->GetDlgItemText(Win::edt1), L"1");
            EXPECT_EQ(pDlg->GetDlgItemText(Win::edt2), L"31");
            auto* pPrinters = pDlg->GetControl<Win::CComboBox>(Win::cmb4);
            pPrinters->SetCurSel(pPrinters->FindStringExact(-1, Win::CPrintDialog::PdfEntryName()));
            pDlg->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(Win::cmb4, Win::CBN_SELCHANGE), 0);
            pDlg->SetDlgItemText(Win::edt3, sPdf);
            pDlg->SetDlgItemText(Win::edt1, L"5");
            pDlg->SetDlgItemText(Win::edt2, L"9");
            pDlg->ClickButton(Win::IDOK);
            return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
        });
    cmd.Execute(0);
    ASSERT_TRUE(QFile::exists(QString::fromStdWString(sPdf)));
    const QString sText = PdfText(sPdf);
    for (int n = 5; n <= 9; ++n)
        EXPECT_TRUE(sText.contains(QStringLiteral("row%1\n").arg(n))) << sText.toStdString();
    EXPECT_FALSE(sText.contains(QStringLiteral("row4\n"))) << sText.toStdString();
    EXPECT_FALSE(sText.contains(QStringLiteral("row10\n"))) << sText.toStdString();

    // "All" prints every line, whatever the range says.
    const std::wstring sAll = File(L"all.pdf");
    m_responder.PushHandler(
        [&sAll](const Win::SDialogRequest& request)
        {
            Win::CDialog* pDlg = request.pDialog;
            auto* pPrinters = pDlg->GetControl<Win::CComboBox>(Win::cmb4);
            pPrinters->SetCurSel(pPrinters->FindStringExact(-1, Win::CPrintDialog::PdfEntryName()));
            pDlg->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(Win::cmb4, Win::CBN_SELCHANGE), 0);
            pDlg->SetDlgItemText(Win::edt3, sAll);
            pDlg->GetControl<Win::CButton>(Win::rad1)->Click();
            pDlg->ClickButton(Win::IDOK);
            return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
        });
    cmd.Execute(0);
    const QString sAllText = PdfText(sAll);
    EXPECT_TRUE(sAllText.contains(QStringLiteral("row1\n")) && sAllText.contains(QStringLiteral("row30\n")))
        << sAllText.toStdString();

    // Cancel prints nothing.
    m_responder.Push(Win::IDCANCEL);
    cmd.Execute(0);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

} // namespace
