// The open and save dialogs in the running program: the encoding each file is shown and
// opened in, the preview, the encoding and line break a document is saved with (the bytes on
// disk compared), the question before a lossy save, and the recent list they feed. The
// dialogs are answered by the scripted responder, which plays the user on the added controls;
// one test shows the real open dialog offscreen and keeps a picture of it.
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/StdComponent/Commands/OpenFile.h"
#include "Quillmere/Components/StdComponent/Commands/SaveCommands.h"
#include "Quillmere/Components/StdComponent/tests/StdTestSupport.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/FileDialogs/OpenFileDlg.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IController.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/FileDialogExtras.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace DocTest;
using namespace StdTest;

namespace
{

// "Привет, мир" in windows-1251, and the same text as UTF-16 big endian with its mark.
const std::string kCp1251 = "<?php // \xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\n";
const std::wstring kCyrillic = L"<?php // \u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440\n";

std::string Utf16BE(const std::wstring& s, bool bMark)
{
    std::string bytes = bMark ? std::string("\xfe\xff") : std::string();
    for (wchar_t c : s)
    {
        bytes += char((c >> 8) & 0xff);
        bytes += char(c & 0xff);
    }
    return bytes;
}

QM::Encoding::IEncoding* Encodings()
{
    return Host().GetEncoding();
}

QM::Encoding::IEnc* Enc(int nCodePage)
{
    return Encodings()->GetEncoding(nCodePage);
}

int IndexOf(int nCodePage)
{
    return EncodingIndex(Encodings(), Enc(nCodePage));
}

QM::SDK::IRecentFilesManager* Recent()
{
    return Host().GetRegistryManager()->GetRecentFilesManager();
}

// The answer of a user who selects the files, then picks the encoding (-1: none) and line break.
Win::SDialogAnswer Choose(std::vector<std::wstring> aPaths, int nEncodingIndex = -1, int nLineBreak = -1)
{
    Win::SDialogAnswer answer;
    answer.nResult = Win::IDOK;
    answer.aPaths = std::move(aPaths);
    answer.nChoice = nEncodingIndex;
    answer.nRadioButton = nLineBreak;
    return answer;
}

class FileDialogsTest : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_nLastEncoding = Recent()->GetLastEncoding();
    }
    void TearDown() override
    {
        Recent()->SetLastEncoding(m_nLastEncoding);
        CDocFixture::TearDown();
    }

    void RunOpen()
    {
        CmdPtr<COpenDocCommand> pOpen(new COpenDocCommand(&Host()));
        pOpen->Execute(0);
    }
    CQuillmereDoc* Opened(const std::wstring& sName) { return Doc(Manager().FindDocument(File(sName))); }
    void SaveAs()
    {
        CmdPtr<CSaveASCommand> pSaveAs(new CSaveASCommand(&Host()));
        pSaveAs->Execute(0);
    }
    void SetText(CQuillmereDoc* pDoc, const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
        pBuffer->InsertText(pBuffer->End(), sText);
    }

    int m_nLastEncoding = 0;
};

} // namespace

TEST_F(FileDialogsTest, FilesOpenInTheEncodingDetectedOrChosen)
{
    Win::WriteFileAtomic(File(L"be.php"), Utf16BE(kCyrillic, true));
    Win::WriteFileAtomic(File(L"ru.php"), kCp1251);
    Win::WriteFileAtomic(File(L"plain.php"), "<?php echo 1;\n");

    // Detection: the UTF-16 mark decides, and the preview shows the decoded start.
    std::wstring sPreview;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_NE(request.pFileExtras, nullptr);
            if (!request.pFileExtras)
                return std::nullopt;
            request.pFileExtras->SelectFile(File(L"be.php"));
            sPreview = request.pFileExtras->GetPreviewText();
            EXPECT_EQ(request.pFileExtras->GetChoice(), IndexOf(-1));
            return Choose({File(L"be.php")});
        });
    RunOpen();
    ASSERT_NE(Opened(L"be.php"), nullptr);
    EXPECT_EQ(Opened(L"be.php")->GetEncoding()->GetCodePage(), -1);
    EXPECT_EQ(TextOf(Opened(L"be.php")), kCyrillic);
    EXPECT_EQ(sPreview, kCyrillic.substr(0, kCyrillic.size() - 1) + L"\r\n\r\n");

    // A file without a mark opens in the encoding the user picks: windows-1251.
    m_responder.Push(Choose({File(L"ru.php")}, IndexOf(1251)));
    RunOpen();
    ASSERT_NE(Opened(L"ru.php"), nullptr);
    EXPECT_EQ(Opened(L"ru.php")->GetEncoding()->GetCodePage(), 1251);
    EXPECT_EQ(TextOf(Opened(L"ru.php")), kCyrillic);
    // ... and the pick is where the next dialog starts.
    EXPECT_EQ(Recent()->GetLastEncoding(), 1251);

    // Plain ASCII shows as UTF-8; the picked encoding holds for every file chosen with it.
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            Win::CFileDialogExtras& extras = *request.pFileExtras;
            EXPECT_EQ(extras.GetChoice(), IndexOf(1251)); // the last pick, before any file
            extras.SelectFile(File(L"plain.php"));
            EXPECT_EQ(extras.GetChoiceItems().at(std::size_t(extras.GetChoice())), L"UTF_8");
            return Choose({File(L"plain.php")});
        });
    RunOpen();
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FileDialogsTest, TheDialogShowsRememberedEncodingsAndKeepsTheUsersPick)
{
    Win::WriteFileAtomic(File(L"known.php"), kCp1251);
    Win::WriteFileAtomic(File(L"new.php"), Utf16BE(L"<?php\n", true));
    Win::CreateFolder(File(L"folder"), false);
    QM::SDK::SRecentFileInfo info;
    info.fileName = File(L"known.php");
    info.encoding = 1251;
    Recent()->AddRecentFile(info);
    Recent()->SetLastEncoding(1252);

    COpenFileDlg* pSeen = nullptr;
    {
        COpenFileDlg dialog(&Host(), L"", L"", L"PHP (*.php)|*.php||");
        pSeen = &dialog;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CFileDialogExtras& extras = *request.pFileExtras;
                // Remembered: shown as the list has it, the preview decoded with it.
                extras.SelectFile(File(L"known.php"));
                EXPECT_EQ(extras.GetChoice(), IndexOf(1251));
                EXPECT_EQ(extras.GetPreviewText(), kCyrillic.substr(0, kCyrillic.size() - 1) + L"\r\n\r\n");
                // A pick redraws the preview in the new code page and keeps its place.
                extras.SetPreviewScroll(0);
                extras.PickChoice(IndexOf(-4));
                EXPECT_NE(extras.GetPreviewText().find(L"<?php // "), std::wstring::npos);
                EXPECT_EQ(extras.GetPreviewText().find(L"\u041f"), std::wstring::npos);
                // Another file shows its own encoding, not the pick.
                extras.SelectFile(File(L"new.php"));
                EXPECT_EQ(extras.GetChoice(), IndexOf(-1));
                // A folder shows the pick and no preview.
                extras.SelectFile(File(L"folder"));
                EXPECT_EQ(extras.GetChoice(), IndexOf(-4));
                EXPECT_EQ(extras.GetPreviewText(), L"");
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
        EXPECT_FALSE(dialog.DoModal());
    }
    (void)pSeen;
    // Cancelled, yet the pick is remembered for the next dialog.
    EXPECT_EQ(Recent()->GetLastEncoding(), -4);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FileDialogsTest, SeveralFilesWithoutAPickOpenEachInItsOwnEncoding)
{
    Win::WriteFileAtomic(File(L"a.php"), Utf16BE(L"<?php // a\n", true));
    Win::WriteFileAtomic(File(L"b.php"), "<?php // b\n");
    m_responder.Push(Choose({File(L"a.php"), File(L"b.php")}));
    RunOpen();
    ASSERT_NE(Opened(L"a.php"), nullptr);
    ASSERT_NE(Opened(L"b.php"), nullptr);
    EXPECT_EQ(Opened(L"a.php")->GetEncoding()->GetCodePage(), -1);
    EXPECT_EQ(TextOf(Opened(L"b.php")), L"<?php // b\n"); // not decoded as UTF-16
    Manager().CloseAll()->Close();

    // With a pick, every file takes it, but for one whose byte-order mark names its own: read
    // in the pick, its mark would be lost by the next save.
    m_responder.Push(Choose({File(L"a.php"), File(L"b.php")}, IndexOf(1252)));
    RunOpen();
    ASSERT_NE(Opened(L"b.php"), nullptr);
    EXPECT_EQ(Opened(L"a.php")->GetEncoding()->GetCodePage(), -1);
    EXPECT_EQ(Opened(L"b.php")->GetEncoding()->GetCodePage(), 1252);
}

TEST_F(FileDialogsTest, SaveAsWritesTheChosenEncodingAndLineBreak)
{
    struct SCase
    {
        const wchar_t* pszName;
        int nCodePage;
        int nLineBreak; // radio button: 0 Windows, 1 Unix, 2 Mac, -1 the document's
        std::string bytes;
    };
    const std::wstring sText = L"<?php\n// caf\u00e9\n";
    const std::vector<SCase> aCases = {
        {L"utf8.php", -4, 1, "<?php\n// caf\xc3\xa9\n"},
        {L"utf16.php", -2, 1, std::string("\xff\xfe<\0?\0p\0h\0p\0\n\0/\0/\0 \0c\0a\0f\0\xe9\0\n\0", 30)},
        {L"cp1252.php", 1252, 0, "<?php\r\n// caf\xe9\r\n"},
        {L"mac.php", 1252, 2, "<?php\r// caf\xe9\r"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName));
        CQuillmereDoc* pDoc = Open(std::wstring(L"src_") + c.pszName, "");
        ASSERT_NE(pDoc, nullptr);
        SetText(pDoc, sText);
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                // The dialog opens on the document's own encoding and line break.
                EXPECT_EQ(request.eKind, Win::EDialogKind::FileSave);
                EXPECT_EQ(request.pFileExtras->GetChoice(), EncodingIndex(Encodings(), pDoc->GetEncoding()));
                EXPECT_EQ(request.pFileExtras->GetRadioButton(), pDoc->GetLineBreak() == L"\n" ? 1 : 0);
                return Choose({File(c.pszName)}, IndexOf(c.nCodePage), c.nLineBreak);
            });
        SaveAs();
        EXPECT_EQ(Read(c.pszName), c.bytes);
        EXPECT_EQ(pDoc->GetEncoding()->GetCodePage(), c.nCodePage);
        EXPECT_FALSE(pDoc->IsModified());
        // The new path heads the recent list with its encoding, and the next dialogs start there.
        EXPECT_EQ(Recent()->GetRecentFiles().at(0).fileName, File(c.pszName));
        EXPECT_EQ(Recent()->GetRecentFiles().at(0).encoding, c.nCodePage);
        EXPECT_EQ(Recent()->GetLastEncoding(), c.nCodePage);
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FileDialogsTest, ALossySaveAsksFirstAndAFailedOneKeepsTheDocumentAsItWas)
{
    CQuillmereDoc* pDoc = Open(L"ru.php", "");
    ASSERT_NE(pDoc, nullptr);
    SetText(pDoc, L"\u0416 and \u00e9\n");
    QM::Encoding::IEnc* pBefore = pDoc->GetEncoding();

    // windows-1252 has no Cyrillic: the user declines, nothing is written and nothing moves.
    m_responder.Push(Choose({File(L"latin.php")}, IndexOf(1252)));
    m_responder.Push(Win::IDNO);
    SaveAs();
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(m_responder.GetRequests()[1].eKind, Win::EDialogKind::MessageBox);
    EXPECT_NE(m_responder.GetRequests()[1].sText.find(Enc(1252)->GetName()), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[1].sText);
    EXPECT_FALSE(Win::FileExists(File(L"latin.php")));
    EXPECT_EQ(pDoc->GetEncoding(), pBefore);
    EXPECT_EQ(pDoc->GetTitle(), File(L"ru.php"));

    // Accepted: written with the substitute, the document now in windows-1252.
    m_responder.Push(Choose({File(L"latin.php")}, IndexOf(1252)));
    m_responder.Push(Win::IDYES);
    SaveAs();
    EXPECT_EQ(Read(L"latin.php"), "? and \xe9" + Win::ToUtf8(pDoc->GetLineBreak()));
    EXPECT_EQ(pDoc->GetEncoding()->GetCodePage(), 1252);

    // A folder that takes no files: the save fails, the document keeps its path and encoding.
    SetText(pDoc, L"more");
    m_responder.Push(Choose({L"/proc/qm_dialog_save.php"}, IndexOf(-4)));
    m_responder.Push(Win::IDOK);
    SaveAs();
    EXPECT_EQ(pDoc->GetEncoding()->GetCodePage(), 1252);
    EXPECT_EQ(pDoc->GetTitle(), File(L"latin.php"));
    EXPECT_EQ(Read(L"latin.php"), "? and \xe9" + Win::ToUtf8(pDoc->GetLineBreak()));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FileDialogsTest, TheRealOpenDialogShowsItsEncodingListAndPreview)
{
    Win::WriteFileAtomic(File(L"shown.php"), kCp1251);
    QM::SDK::SRecentFileInfo info;
    info.fileName = File(L"shown.php");
    info.encoding = 1251;
    Recent()->AddRecentFile(info);

    QString sCombo, sPreview;
    bool bSeen = false;
    // The real dialog, offscreen: selected, looked at, pictured, cancelled.
    m_responder.PushHandler([](const Win::SDialogRequest&) { return std::optional<Win::SDialogAnswer>(); });
    QTimer::singleShot(
        300,
        [&]
        {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!pDialog)
                return;
            pDialog->selectFile(QString::fromStdString(Win::ToUtf8(File(L"shown.php"))));
            PumpUntil([&] { return pDialog->findChild<QPlainTextEdit*>(QStringLiteral("preview")) &&
                                   !pDialog->findChild<QPlainTextEdit*>(QStringLiteral("preview"))->toPlainText().isEmpty(); },
                      5000);
            if (auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("choiceList")))
                sCombo = pCombo->currentText();
            if (auto* pPreview = pDialog->findChild<QPlainTextEdit*>(QStringLiteral("preview")))
                sPreview = pPreview->toPlainText();
            bSeen = true;
            if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
                pDialog->grab().save(QString::fromUtf8(pszDir) + QStringLiteral("/opendialog.png"));
            pDialog->reject();
        });
    COpenFileDlg dialog(&Host(), L"", File(L"shown.php"), L"PHP (*.php)|*.php|All files (*.*)|*.*||");
    m_nLastEncoding = Recent()->GetLastEncoding();
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(sCombo.toStdWString(), Enc(1251)->GetName());
    EXPECT_TRUE(sPreview.startsWith(QString::fromStdWString(kCyrillic.substr(0, 12)))) << sPreview.toStdString();
}
