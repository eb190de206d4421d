// Files opened with each encoding the user can choose at File > Open (and with none, detected)
// and saved unedited, through the running host's document manager and the documents' own Save:
// the file keeps every byte, or the save asks first. A byte-order mark decides the encoding
// whatever was chosen, and the status bar says so when it overrules the choice; a mark the file
// does not have is added only by Save As.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace DocTest;
using namespace std::string_literals;

namespace
{

std::string MarkOf(int nCodePage)
{
    switch (nCodePage)
    {
    case -1:
        return "\xFE\xFF";
    case -2:
        return "\xFF\xFE";
    case -3:
        return "\xEF\xBB\xBF";
    default:
        return "";
    }
}

// The encoding a file's mark names, or 0 when it starts with none.
int MarkedCodePage(const std::string& bytes)
{
    for (const int nCodePage : {-1, -2, -3})
        if (bytes.rfind(MarkOf(nCodePage), 0) == 0)
            return nCodePage;
    return 0;
}

std::string Utf16(const std::wstring& sText, bool bBigEndian)
{
    return Win::WideToMultiByte(bBigEndian ? Win::CP_UTF16BE : Win::CP_UTF16LE, sText);
}

std::wstring MessagePane()
{
    auto* pBar = dynamic_cast<CQMBCGPStatusBar*>(Host().GetMainFrame()->GetStatusBar());
    return pBar ? pBar->GetPaneText(CQMBCGPStatusBar::kMessagePane) : std::wstring();
}

class EncodingRoundTrip : public CDocFixture
{
protected:
    // The message boxes asked since the last call. The only question an unedited save may ask
    // is the one about characters the encoding cannot hold; nobody answers it here (the
    // responder cancels it), so the file must stay as it was either way.
    std::vector<std::wstring> Questions()
    {
        std::vector<std::wstring> a;
        const auto& aRequests = m_responder.GetRequests();
        for (std::size_t i = m_nSeen; i < aRequests.size(); ++i)
            a.push_back(aRequests[i].sText);
        m_nSeen = aRequests.size();
        return a;
    }

    // Opens the bytes with the encoding (null: detected), saves unedited and closes.
    void RoundTrip(const std::string& bytes, QM::Encoding::IEnc* pChosen, const std::string& sWhat)
    {
        const std::string sTrace =
            sWhat + " opened as " + (pChosen ? Win::ToUtf8(pChosen->GetName()) : std::string("detected"));
        SCOPED_TRACE(sTrace);
        const std::wstring sName = L"f" + std::to_wstring(++m_nFiles) + L".txt";
        Win::WriteFileAtomic(File(sName), bytes);
        Questions();
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(sName), pChosen, true));
        ASSERT_NE(pDoc, nullptr);
        ASSERT_TRUE(Questions().empty());

        // A mark decides the encoding; where it overrules the choice, the status bar says so.
        if (const int nMarked = MarkedCodePage(bytes); nMarked != 0)
        {
            EXPECT_EQ(pDoc->GetEncoding()->GetCodePage(), nMarked);
            if (pChosen && pChosen->GetCodePage() != nMarked)
            {
                // "f7.txt: opened in UNICODE-16LE, as its byte-order mark says, not in UTF_8"
                const std::wstring sNote = L"opened in " + pDoc->GetEncoding()->GetName() +
                                           L", as its byte-order mark says, not in " + pChosen->GetName();
                EXPECT_TRUE(PumpUntil([&] { return MessagePane().find(sNote) != std::wstring::npos; }, 2000))
                    << Win::ToUtf8(MessagePane());
            }
        }
        else if (pChosen)
        {
            EXPECT_EQ(pDoc->GetEncoding(), pChosen);
        }

        pDoc->Save();
        const std::vector<std::wstring> aAsked = Questions();
        EXPECT_EQ(testing::PrintToString(Read(sName)), testing::PrintToString(bytes));
        for (const std::wstring& sQuestion : aAsked)
            EXPECT_NE(sQuestion.find(L"cannot be saved"), std::wstring::npos) << Win::ToUtf8(sQuestion);
        m_nAsked += aAsked.empty() ? 0 : 1;
        pDoc->Close();
        ASSERT_TRUE(Questions().empty());
    }

    std::vector<QM::Encoding::IEnc*> Choices()
    {
        std::vector<QM::Encoding::IEnc*> a{nullptr};
        for (QM::Encoding::IEnc* pEnc : Host().GetEncoding()->GetEncodings())
            a.push_back(pEnc);
        return a;
    }

    std::size_t m_nSeen = 0;
    int m_nFiles = 0;
    int m_nAsked = 0;
};

} // namespace

TEST_F(EncodingRoundTrip, EveryKindOfFileOpenedInEveryEncodingIsSavedUneditedByteForByte)
{
    const std::wstring sText = L"<?php\r\necho 'caf\u00E9 \u20AC \u0436';\n// \U0001F600 end\r";
    struct SFile
    {
        const char* szWhat;
        std::string bytes;
    };
    const SFile aFiles[] = {
        {"UTF-16 LE with mark", "\xFF\xFE" + Utf16(sText, false)},
        {"UTF-16 LE without mark", Utf16(sText, false)},
        {"UTF-16 BE with mark", "\xFE\xFF" + Utf16(sText, true)},
        {"UTF-16 BE without mark", Utf16(sText, true)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + Win::ToUtf8(sText)},
        {"UTF-8 without mark", Win::ToUtf8(sText)},
        {"windows-1251", "<?php\r\necho '\xEF\xF0\xE8\xE2\xE5\xF2';\n\x98\x80\r"},
        {"invalid bytes", "a\x80\xFF\xC3(\r\n\xED\xA0\x80\xF4\x90\x80\x80 \xC3"},
        // The files of the fault: a mark alone before a character, and before U+FFFF.
        {"a marked UTF-16 LE character", "\xFF\xFE\x61\x00"s},
        {"a marked U+FFFF", "\xFE\xFF\xFF\xFF"},
        {"a UTF-8 mark alone", "\xEF\xBB\xBF"},
    };
    const std::vector<QM::Encoding::IEnc*> aChoices = Choices();
    // Every page the system offers, the two UTF-8 and the two UTF-16 entries, and detection.
    EXPECT_GE(aChoices.size(), 44u);
    for (const SFile& file : aFiles)
        for (QM::Encoding::IEnc* pChosen : aChoices)
            ASSERT_NO_FATAL_FAILURE(RoundTrip(file.bytes, pChosen, file.szWhat));
    std::printf("%d of %zu saves asked first\n", m_nAsked, std::size(aFiles) * aChoices.size());
}

// Random bytes, with marks, line breaks, NULs, surrogates and broken sequences more often than
// chance would give them, each opened in an encoding chosen at random.
TEST_F(EncodingRoundTrip, RandomBytesInRandomEncodingsAreSavedUneditedByteForByte)
{
    const std::vector<QM::Encoding::IEnc*> aChoices = Choices();
    const std::string aPieces[] = {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\r", "\n", "\r\n", "\0"s,
                                   "\xD8\x3D\xDE\x00", "\x3D\xD8\x00\xDE", "\xDC\x80", "\xED\xB2\x80",
                                   "\xC3\xA9", "\xE2\x82", "\xF0\x9F\x98\x80", "\x80", "<?php ", "\xA4\xA1"};
    std::mt19937 random(1110u);
    for (int nRun = 0; nRun < 300; ++nRun)
    {
        std::string bytes;
        const int nParts = int(random() % 24);
        for (int i = 0; i < nParts; ++i)
        {
            if (random() % 2 == 0)
                bytes += aPieces[random() % std::size(aPieces)];
            else
                bytes += char(random() % 256);
        }
        QM::Encoding::IEnc* pChosen = aChoices[random() % aChoices.size()];
        ASSERT_NO_FATAL_FAILURE(RoundTrip(bytes, pChosen, "run " + std::to_string(nRun)));
    }
    std::printf("%d of 300 saves asked first\n", m_nAsked);
}

// "UTF_8 With BOM" (or UTF-16) chosen for a file without a mark: a plain Save keeps the file
// without one, Save As in that encoding writes it.
TEST_F(EncodingRoundTrip, OnlySaveAsAddsAMarkTheFileDidNotHave)
{
    QM::Encoding::IEncoding* pService = Host().GetEncoding();
    for (const int nCodePage : {-3, -2, -1})
    {
        SCOPED_TRACE(nCodePage);
        QM::Encoding::IEnc* pEnc = pService->GetEncoding(nCodePage);
        const std::string bytes = nCodePage == -3 ? "x = 1;\n" : Utf16(L"x = 1;\n", nCodePage == -1);
        Win::WriteFileAtomic(File(L"plain.txt"), bytes);
        CQuillmereDoc* pDoc = Doc(Manager().OpenDocument(File(L"plain.txt"), pEnc, true));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->GetEncoding(), pEnc);
        pDoc->Save();
        EXPECT_EQ(Read(L"plain.txt"), bytes);
        // Edited, still none: the file keeps its form.
        PutCaret(pDoc, 0, 0);
        Type(ViewOf(pDoc), "y");
        pDoc->Save();
        const std::string edited = nCodePage == -3 ? "yx = 1;\n" : Utf16(L"yx = 1;\n", nCodePage == -1);
        EXPECT_EQ(Read(L"plain.txt"), edited);

        // Save As keeps the encoding the dialog shows: the user saves in it knowingly.
        m_responder.Push(Win::SDialogAnswer{Win::IDOK, {File(L"marked.txt")}});
        EXPECT_TRUE(pDoc->SaveAs());
        EXPECT_EQ(Read(L"marked.txt"), MarkOf(nCodePage) + edited);
        pDoc->Save();
        EXPECT_EQ(Read(L"marked.txt"), MarkOf(nCodePage) + edited);
        pDoc->Close();
    }
}
