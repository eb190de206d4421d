// Line breaks kept line by line, in the running host: files are opened and saved through the
// document manager and the documents' own save commands, edited with the keyboard in their
// views. Every file comes back byte for byte; an edit changes the bytes of its own line only;
// a line broken keeps the break of the line it came from; only the user's choice rewrites them
// all; new files get Linux line breaks.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/buffer/Buffer.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/FileDialogExtras.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace DocTest;
using QM::Base::ELineBreak;

namespace
{

std::string Encoded(QM::Encoding::IEnc* pEnc, const std::wstring& sText)
{
    return std::unique_ptr<QM::Encoding::IEnc::StringBuffer>(pEnc->Encode(sText))->ToString();
}

// Lines and the breaks after them (one fewer than the lines, plus an optional final one).
std::wstring Joined(const std::vector<std::wstring>& aLines, const std::vector<ELineBreak>& aBreaks)
{
    std::wstring s;
    for (std::size_t i = 0; i < aLines.size(); ++i)
    {
        s += aLines[i];
        if (i < aBreaks.size())
            s += QM::Base::LineBreakText(aBreaks[i], L"<none>");
    }
    return s;
}

std::wstring PaneText(CQuillmereView* pView, Win::UINT nID)
{
    Win::CCmdUI ui(nID);
    pView->UpdateStatusPane(&ui);
    return ui.m_sText;
}

QWidget* WidgetOf(CQuillmereDoc* pDoc)
{
    return ViewOf(pDoc)->GetWidget();
}

void Select(CQuillmereDoc* pDoc, int x1, int y1, int x2, int y2)
{
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator to = from;
    from.SetPos(x1, y1);
    to.SetPos(x2, y2);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to)), true);
}

int Command(CQuillmereDoc* pDoc, const std::wstring& sName)
{
    return ViewOf(pDoc)->GetViewEdit()->sigExecuteCommand(sName);
}

std::vector<std::wstring> LinesOf(CQuillmereDoc* pDoc)
{
    std::vector<std::wstring> aLines;
    const std::wstring sText = TextOf(pDoc);
    QM::Base::ForEachLineOfText(sText, [&](std::size_t nFirst, std::size_t nCount, ELineBreak)
                                { aLines.push_back(sText.substr(nFirst, nCount)); });
    return aLines;
}

const wchar_t* const kLines[] = {L"<?php", L"// \u0436\u0438\u0437\u043d\u044c", L"", L"echo 'x';", L"?>"};

} // namespace

using LineBreaksTest = CDocFixture;

// Every mix of CR LF, LF and a lone CR, with every final break and none, in UTF-8, UTF-16 with a
// byte-order mark either way round and windows-1251: opened and saved unedited, the file is the
// same; one line typed in, only that line's bytes change.
TEST_F(LineBreaksTest, EveryFileComesBackByteForByteAndAnEditChangesOnlyItsLine)
{
    QM::Encoding::IEncoding* pService = Host().GetEncoding();
    struct SEncodingCase
    {
        int nCodePage;
        const char* szMark; // the byte-order mark the file must start with
        bool bDetected;     // opened without naming the encoding
    };
    const SEncodingCase aEncodings[] = {
        {-4, "", true}, {-2, "\xFF\xFE", true}, {-1, "\xFE\xFF", true}, {1251, "", false}};
    const ELineBreak aKinds[] = {ELineBreak::CRLF, ELineBreak::LF, ELineBreak::CR};
    const std::vector<std::wstring> aAllLines(std::begin(kLines), std::end(kLines));

    int nFiles = 0;
    for (const SEncodingCase& enc : aEncodings)
    {
        QM::Encoding::IEnc* pEnc = pService->GetEncoding(enc.nCodePage);
        ASSERT_EQ(pEnc->GetCodePage(), enc.nCodePage);
        // Every non-empty set of kinds between the lines, every final break; and a single line.
        for (int nSet = 0; nSet < 8; ++nSet)
            for (int nFinal = -1; nFinal < 3; ++nFinal)
            {
                if (nSet == 0 && nFinal != -1)
                    continue;
                std::vector<ELineBreak> aSet;
                for (int k = 0; k < 3; ++k)
                    if (nSet & (1 << k))
                        aSet.push_back(aKinds[k]);
                std::vector<std::wstring> aLines = aAllLines;
                std::vector<ELineBreak> aBreaks;
                if (aSet.empty())
                    aLines.resize(1);
                else
                    for (std::size_t i = 0; i + 1 < aLines.size(); ++i)
                        aBreaks.push_back(aSet[i % aSet.size()]);
                if (nFinal >= 0)
                {
                    aBreaks.push_back(aKinds[nFinal]);
                    aLines.push_back(L"");
                }
                int nKinds = 0;
                for (ELineBreak eKind : aKinds)
                    nKinds += std::find(aBreaks.begin(), aBreaks.end(), eKind) != aBreaks.end() ? 1 : 0;
                const std::string bytes = Encoded(pEnc, Joined(aLines, aBreaks));
                SCOPED_TRACE(testing::Message() << "code page " << enc.nCodePage << ", set " << nSet << ", final "
                                                << nFinal);
                ASSERT_EQ(bytes.rfind(enc.szMark, 0), 0u);

                const std::wstring sName = L"f" + std::to_wstring(++nFiles) + L".php";
                Win::WriteFileAtomic(File(sName), bytes);
                CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(sName), enc.bDetected ? nullptr : pEnc, true));
                ASSERT_NE(pDoc, nullptr);
                EXPECT_EQ(pDoc->GetEncoding(), pEnc);
                EXPECT_EQ(pDoc->HasMixedLineBreaks(), nKinds > 1);
                EXPECT_EQ(PaneText(ViewOf(pDoc), CQuillmereView::kPaneLineBreak) == L"Mixed", nKinds > 1);

                pDoc->Save();
                EXPECT_EQ(Read(sName), bytes);

                // The second line when there is one: it ends with the break the set starts with.
                const int nLine = aLines.size() > 2 ? 1 : 0;
                PutCaret(pDoc, 0, nLine);
                Type(ViewOf(pDoc), "x");
                aLines[std::size_t(nLine)].insert(0, L"x");
                pDoc->Save();
                EXPECT_EQ(Read(sName), Encoded(pEnc, Joined(aLines, aBreaks)));
                pDoc->Close();
            }
    }
    EXPECT_EQ(nFiles, 4 * 29);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// The file of the reproduction: Enter in a CR LF line makes a CR LF line, in an LF line an LF
// line; a line joined keeps the later line's break; the status bar says "Mixed".
TEST_F(LineBreaksTest, NewLinesTakeTheBreakOfTheLineTheyCameFrom)
{
    CQuillmereDoc* pDoc = Open(L"mixed.php", "line1\r\nline2\nline3\r\nline4\n");
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(PaneText(ViewOf(pDoc), CQuillmereView::kPaneLineBreak), L"Mixed");

    PutCaret(pDoc, 5, 0);
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    Type(ViewOf(pDoc), "new");
    PutCaret(pDoc, 5, 2);
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    Type(ViewOf(pDoc), "next");
    EXPECT_EQ(TextOf(pDoc), L"line1\nnew\nline2\nnext\nline3\nline4\n");
    pDoc->Save();
    EXPECT_EQ(Read(L"mixed.php"), "line1\r\nnew\r\nline2\nnext\nline3\r\nline4\n");

    // "line3" (CR LF) and "line4" (LF) joined: LF. Undone: both back as they were.
    PutCaret(pDoc, 5, 4);
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Delete);
    pDoc->Save();
    EXPECT_EQ(Read(L"mixed.php"), "line1\r\nnew\r\nline2\nnext\nline3line4\n");
    Command(pDoc, L"&Undo");
    pDoc->Save();
    EXPECT_EQ(Read(L"mixed.php"), "line1\r\nnew\r\nline2\nnext\nline3\r\nline4\n");

    // Pasted text breaks lines as the line it goes into, whatever its own breaks.
    Win::SetClipboardText(L"a\r\nb\rc");
    PutCaret(pDoc, 0, 0);
    Command(pDoc, L"&Paste");
    pDoc->Save();
    EXPECT_EQ(Read(L"mixed.php"), "a\r\nb\r\ncline1\r\nnew\r\nline2\nnext\nline3\r\nline4\n");
    // Below the final break, the document's own: the kind most lines have.
    PutCaret(pDoc, 0, 8);
    Type(ViewOf(pDoc), "end");
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    pDoc->Save();
    EXPECT_EQ(pDoc->GetLineBreak(), L"\r\n");
    EXPECT_EQ(Read(L"mixed.php"), "a\r\nb\r\ncline1\r\nnew\r\nline2\nnext\nline3\r\nline4\nend\r\n");
}

// Save As with a line break chosen rewrites every line; Save As on the break it shows keeps them.
TEST_F(LineBreaksTest, OnlyTheUsersChoiceRewritesEveryLine)
{
    CQuillmereDoc* pDoc = Open(L"mixed.php", "a\r\nb\nc\rd\n");
    ASSERT_NE(pDoc, nullptr);
    // A mixed file checks no line break: saving as it is keeps them.
    int nShown = -2;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request)
        {
            nShown = request.pFileExtras ? request.pFileExtras->GetRadioButton() : -3;
            return Win::SDialogAnswer{Win::IDOK, {File(L"kept.php")}};
        });
    EXPECT_TRUE(pDoc->SaveAs());
    EXPECT_EQ(nShown, -1);
    EXPECT_EQ(Read(L"kept.php"), "a\r\nb\nc\rd\n");

    // "Unix (\n)" chosen: every line LF, from then on.
    Win::SDialogAnswer unix{Win::IDOK, {File(L"unix.php")}};
    unix.nRadioButton = 1;
    m_responder.Push(unix);
    EXPECT_TRUE(pDoc->SaveAs());
    EXPECT_EQ(Read(L"unix.php"), "a\nb\nc\nd\n");
    EXPECT_FALSE(pDoc->HasMixedLineBreaks());
    EXPECT_EQ(pDoc->GetLineBreak(), L"\n");
    EXPECT_EQ(PaneText(ViewOf(pDoc), CQuillmereView::kPaneLineBreak), L"Unix");
    PutCaret(pDoc, 1, 0);
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    pDoc->Save();
    EXPECT_EQ(Read(L"unix.php"), "a\n\nb\nc\nd\n");

    // A save as that fails converts nothing.
    Win::SDialogAnswer mac{Win::IDOK, {File(L"no/such/folder.php")}};
    mac.nRadioButton = 2;
    m_responder.Push(mac);
    m_responder.Push(Win::IDOK); // the error
    EXPECT_FALSE(pDoc->SaveAs());
    EXPECT_EQ(pDoc->GetLineBreak(), L"\n");
    pDoc->Save();
    EXPECT_EQ(Read(L"unix.php"), "a\n\nb\nc\nd\n");
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

// File > New: the Save As dialog offers "Unix (\n)" and the file gets LF.
TEST_F(LineBreaksTest, ANewDocumentIsSavedWithLinuxLineBreaks)
{
    CQuillmereDoc* pDoc = Doc(Manager().NewDocument(nullptr));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetLineBreak(), L"\n");
    EXPECT_EQ(PaneText(ViewOf(pDoc), CQuillmereView::kPaneLineBreak), L"Unix");
    Type(ViewOf(pDoc), "<?php");
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    Type(ViewOf(pDoc), "echo 1;");
    QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
    int nShown = -2;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request)
        {
            nShown = request.pFileExtras ? request.pFileExtras->GetRadioButton() : -3;
            return Win::SDialogAnswer{Win::IDOK, {File(L"new.php")}};
        });
    pDoc->Save();
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(Read(L"new.php"), "<?php\necho 1;\n");
}

// Seeded random editing of a real-size file with mixed line breaks, with the keyboard, paste,
// undo and redo, against a model of each line's break; the saved file is checked against the
// model as it goes.
TEST_F(LineBreaksTest, RandomEditingKeepsEveryLinesBreakAsTheModelSays)
{
    const ELineBreak aKinds[] = {ELineBreak::CRLF, ELineBreak::LF, ELineBreak::CR};
    std::mt19937 random(59);
    std::vector<std::wstring> aLines;
    std::vector<ELineBreak> aModel; // one per line; the last line's is never written
    for (int i = 0; i < 3000; ++i)
    {
        // No empty lines: a CR, an empty line and its LF would read as one CR LF.
        aLines.push_back(i % 7 == 0 ? L"}" : L"    $value" + std::to_wstring(i) + L" = strlen('line " + std::to_wstring(i) + L"');");
        // Runs of one kind, as files that were edited on several systems have them.
        aModel.push_back(i == 0 || random() % 8 == 0 ? aKinds[random() % 3] : aModel.back());
    }
    aModel.back() = ELineBreak::Default;
    std::vector<ELineBreak> aWritten(aModel.begin(), aModel.end() - 1);
    CQuillmereDoc* pDoc = Open(L"big.php", Win::ToUtf8(Joined(aLines, aWritten)));
    ASSERT_NE(pDoc, nullptr);
    const ELineBreak eOwn = QM::Base::LineBreakOfText(pDoc->GetLineBreak());
    ASSERT_EQ(pDoc->GetController()->GetDocBuffer()->GetLinesCount(), int(aModel.size()));

    // The file the model expects: the document's lines with the model's breaks.
    auto expected = [&]
    {
        std::vector<ELineBreak> aBreaks(aModel.begin(), aModel.end() - 1);
        for (ELineBreak& e : aBreaks)
            if (e == ELineBreak::Default)
                e = eOwn;
        return Win::ToUtf8(Joined(LinesOf(pDoc), aBreaks));
    };
    std::vector<std::vector<ELineBreak>> aUndo;
    std::vector<std::vector<ELineBreak>> aRedo;
    auto lines = [&] { return int(aModel.size()); };
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const int y = int(random() % unsigned(lines()));
        const int x = int(random() % (LinesOf(pDoc)[std::size_t(y)].size() + 1));
        const unsigned nAction = random() % 6;
        std::vector<ELineBreak> before = aModel;
        if (nAction == 0) // Enter: one more line with the break of the line broken
        {
            PutCaret(pDoc, x, y);
            QTest::keyClick(WidgetOf(pDoc), Qt::Key_Return);
            aModel.insert(aModel.begin() + y + 1, aModel[std::size_t(y)]);
        }
        else if (nAction == 1) // a paste of lines another program ended as it likes
        {
            const int nBreaks = int(random() % 3) + 1;
            std::wstring sText = L"p";
            for (int k = 0; k < nBreaks; ++k)
                sText += std::wstring(QM::Base::LineBreakText(aKinds[random() % 3], L"")) + L"q";
            Win::SetClipboardText(sText);
            PutCaret(pDoc, x, y);
            Command(pDoc, L"&Paste");
            aModel.insert(aModel.begin() + y + 1, std::size_t(nBreaks), aModel[std::size_t(y)]);
        }
        else if (nAction == 2 && y + 1 < lines()) // a selection over lines deleted
        {
            const int y2 = std::min(lines() - 1, y + 1 + int(random() % 4));
            const int x2 = int(random() % (LinesOf(pDoc)[std::size_t(y2)].size() + 1));
            Select(pDoc, x, y, x2, y2);
            QTest::keyClick(WidgetOf(pDoc), Qt::Key_Delete);
            aModel.erase(aModel.begin() + y, aModel.begin() + y2);
        }
        else if (nAction == 3 && y > 0) // Backspace at a line's start joins it to the one above
        {
            PutCaret(pDoc, 0, y);
            QTest::keyClick(WidgetOf(pDoc), Qt::Key_Backspace);
            aModel.erase(aModel.begin() + y - 1);
        }
        else if (nAction == 4 && !aUndo.empty())
        {
            Command(pDoc, L"&Undo");
            aRedo.push_back(aModel);
            aModel = aUndo.back();
            aUndo.pop_back();
            before.clear();
        }
        else if (nAction == 5 && !aRedo.empty())
        {
            Command(pDoc, L"&Redo");
            aUndo.push_back(aModel);
            aModel = aRedo.back();
            aRedo.pop_back();
            before.clear();
        }
        else // typing within the line: no break changes
        {
            PutCaret(pDoc, x, y);
            Type(ViewOf(pDoc), "z");
        }
        if (!before.empty())
        {
            aUndo.push_back(before);
            aRedo.clear();
        }
        ASSERT_EQ(pDoc->GetController()->GetDocBuffer()->GetLinesCount(), lines()) << nAction << " at " << x << "," << y;
        if (nStep % 50 == 49)
        {
            pDoc->Save();
            ASSERT_EQ(Read(L"big.php"), expected());
        }
    }
    pDoc->Save();
    EXPECT_EQ(Read(L"big.php"), expected());
}
