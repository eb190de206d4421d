// Closed files read, edited in memory and written back byte for byte outside the replaced
// spans, and files that are not open searched from disk and opened in the editor when a match is
// shown or replaced: in the running host, over real files.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IDocManager.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/tests/FileSourceSupport.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include <filesystem>
#include <random>
#include <sys/stat.h>

using namespace DocTest;
using FileSourceTest::RunAsNobody;
using FileSourceTest::ReplaceInClosedFile;
using QM::Find::CAppFromDiskFindText;
using QM::Find::CClosedFileFindText;
using QM::Find::CEditTextStore;

namespace
{

class FileSources : public CDocFixture
{
protected:
    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        Win::WriteFileAtomic(File(sName), bytes);
        return File(sName);
    }
    // The time the file was last written, set into the past so that any write shows.
    std::filesystem::file_time_type Age(const std::wstring& sName)
    {
        const std::filesystem::path path(Win::ToUtf8(File(sName)));
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(5));
        return std::filesystem::last_write_time(path);
    }
    std::filesystem::file_time_type Written(const std::wstring& sName)
    {
        return std::filesystem::last_write_time(std::filesystem::path(Win::ToUtf8(File(sName))));
    }
};

std::string Utf16LE(const std::u16string& s, bool bMark)
{
    std::string bytes = bMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : s)
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

// One replacement changes the replaced span and nothing else: every line break keeps its kind,
// and a break the replacement brings takes the kind of the file's first one.
TEST_F(FileSources, OneReplacementChangesOnlyItsSpanWhateverTheLineBreaks)
{
    struct SCase
    {
        std::string sBefore;
        std::wstring sFind, sBy;
        std::string sAfter;
    };
    const SCase cases[] = {
        {"<?php\r\necho 1;\r\necho foo;\r\n", L"foo", L"bar", "<?php\r\necho 1;\r\necho bar;\r\n"},
        {"<?php\necho foo;\n", L"foo", L"x", "<?php\necho x;\n"},
        {"one\rfoo\rthree", L"foo", L"two", "one\rtwo\rthree"},
        {"a\r\nb\nfoo\rc\r\n", L"foo", L"F", "a\r\nb\nF\rc\r\n"},
        // A break brought in takes the first kind; one removed takes its kind with it.
        {"a\r\nb\nfoo\rc", L"foo", L"x\ny", "a\r\nb\nx\r\ny\rc"},
        {"a\nb\r\nc\rd", L"b\nc", L"bc", "a\nbc\rd"},
        {"no break foo", L"foo", L"1\n2", "no break 1\n2"},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        const std::wstring sName = L"breaks" + std::to_wstring(n++) + L".php";
        ReplaceInClosedFile(&Host(), Write(sName, c.sBefore), c.sFind, c.sBy);
        EXPECT_EQ(Read(sName), c.sAfter) << c.sBefore;
    }
}

// The text a source searches has one "\n" per break: a lone carriage return ends a line.
TEST_F(FileSources, ALoneCarriageReturnIsALineBreak)
{
    CClosedFileFindText source(&Host(), Write(L"cr.txt", "first\rsecond"));
    EXPECT_EQ(source.GetText(), L"first\nsecond");
    EXPECT_EQ(source.GetLineCol(6), std::make_pair(1, 2));
    EXPECT_EQ(source.GetLine(8), L"second");
}

TEST_F(FileSources, EncodingsAndBytesThatAreNotUtf8SurviveAReplacement)
{
    struct SCase
    {
        std::string sBefore;
        std::wstring sFind, sBy;
        std::string sAfter;
        int nCodePage;
    };
    const SCase cases[] = {
        {Utf16LE(u"<?php\r\n$s = '\u00e9t\u00e9 foo';\r\n", true), L"foo", L"\u20ac", Utf16LE(u"<?php\r\n$s = '\u00e9t\u00e9 \u20ac';\r\n", true), -2},
        {"<?php $s = '\xc3\xa9t\xc3\xa9 foo';\n", L"foo", L"\u00fc", "<?php $s = '\xc3\xa9t\xc3\xa9 \xc3\xbc';\n", -4},
        {"\xEF\xBB\xBF<?php foo\n", L"foo", L"bar", "\xEF\xBB\xBF<?php bar\n", -3},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        const std::wstring sName = L"enc" + std::to_wstring(n++) + L".php";
        const std::wstring sPath = Write(sName, c.sBefore);
        {
            CClosedFileFindText source(&Host(), sPath);
            EXPECT_EQ(source.GetStore().GetEncoding()->GetCodePage(), c.nCodePage);
        }
        ReplaceInClosedFile(&Host(), sPath, c.sFind, c.sBy);
        EXPECT_EQ(Read(sName), c.sAfter) << n;
    }
}

TEST_F(FileSources, BytesThatAreNotValidUtf8AreWrittenBackAsTheyWere)
{
    // Mostly UTF-8, with stray bytes of another encoding and a cut sequence in it.
    std::string sBefore = "<?php\n// caf\xc3\xa9 \xe9t\xe9 \xff\xfe end\n";
    for (int i = 0; i < 2000; ++i)
        sBefore += "echo 'line " + std::to_string(i) + " \xc3\xa9';\n";
    sBefore += "$x = foo; \xe2\x82\n";
    const std::wstring sPath = Write(L"stray.php", sBefore);
    CClosedFileFindText probe(&Host(), sPath);
    ASSERT_TRUE(probe.GetStore().IsFaithful());
    ReplaceInClosedFile(&Host(), sPath, L"foo", L"bar");
    std::string sAfter = sBefore;
    sAfter.replace(sAfter.find("foo"), 3, "bar");
    EXPECT_EQ(Read(L"stray.php"), sAfter);
}

TEST_F(FileSources, AFileWithNothingReplacedIsNotWritten)
{
    const std::wstring sPath = Write(L"same.php", "<?php\r\necho 1;\r\n");
    const auto tBefore = Age(L"same.php");
    {
        CClosedFileFindText source(&Host(), sPath);
        source.Select(0, 2);
        source.WriteBack();
    }
    EXPECT_EQ(Written(L"same.php"), tBefore);
}

// Replace all hands its replacements over as edits; they give the text ReplaceWholeText would,
// and the breaks outside them keep their kinds.
TEST_F(FileSources, ReplacementsOfARunAreEditsOfTheStore)
{
    std::string sBefore;
    for (int i = 0; i < 300; ++i)
        sBefore += "row foo " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    const std::wstring sPath = Write(L"run.php", sBefore);
    CClosedFileFindText source(&Host(), sPath);
    std::vector<QM::Find::SReplacement> aReplacements;
    std::wstring sWhole = source.GetText();
    for (size_t nAt = source.GetText().find(L"foo"); nAt != std::wstring::npos; nAt = source.GetText().find(L"foo", nAt + 1))
        aReplacements.push_back({static_cast<int>(nAt), static_cast<int>(nAt + 3), L"longer bar"});
    for (auto it = aReplacements.rbegin(); it != aReplacements.rend(); ++it)
        sWhole.replace(static_cast<size_t>(it->nStart), 3, it->sText);
    source.ReplaceRanges(aReplacements);
    EXPECT_EQ(source.GetText(), sWhole);
    source.WriteBack();
    std::string sAfter = sBefore;
    for (size_t nAt = sAfter.find("foo"); nAt != std::string::npos; nAt = sAfter.find("foo", nAt))
        sAfter.replace(nAt, 3, "longer bar");
    EXPECT_EQ(Read(L"run.php"), sAfter);

    // Breaks brought in take the first kind; one that goes takes its kind with it; a run out of
    // order is refused before anything changes.
    {
        CClosedFileFindText mixed(&Host(), Write(L"mixed.php", "a\r\nfoo\nb\rc\nfoo"));
        EXPECT_THROW(mixed.ReplaceRanges({{10, 13, L""}, {2, 5, L"x"}}), QM::Base::CWorkError);
        EXPECT_THROW(mixed.ReplaceRanges({{2, 99, L""}}), QM::Base::CWorkError);
        EXPECT_EQ(mixed.GetText(), L"a\nfoo\nb\nc\nfoo");
        // The break after "b" (CR) goes with "c"; the one after "c" (LF) stays.
        mixed.ReplaceRanges({{2, 5, L"x\ny"}, {7, 9, L""}, {10, 13, L"z"}});
        EXPECT_EQ(mixed.GetText(), L"a\nx\ny\nb\nz");
        mixed.WriteBack();
        EXPECT_EQ(Read(L"mixed.php"), "a\r\nx\r\ny\nb\nz");
    }

    // The whole text given anew keeps the kinds too when the breaks stay as many.
    CClosedFileFindText whole(&Host(), sPath);
    std::wstring sNew = whole.GetText();
    sNew.replace(0, 3, L"ROW");
    whole.ReplaceWholeText(sNew);
    whole.WriteBack();
    EXPECT_EQ(Read(L"run.php"), "ROW" + sAfter.substr(3));
}

// Random edits through the store keep its breaks in step with a model of the file's bytes.
TEST_F(FileSources, RandomEditsKeepEveryUntouchedLineBreak)
{
    std::mt19937 random(85);
    const char* aBreaks[] = {"\r\n", "\n", "\r"};
    std::string sBytes;
    for (int i = 0; i < 400; ++i)
        sBytes += "l" + std::to_string(i) + aBreaks[random() % 3];
    const std::wstring sPath = Write(L"random.txt", sBytes);
    // The model: the text with one "\n" per break and the break of each.
    std::wstring sText;
    std::vector<std::string> aKinds;
    for (size_t i = 0; i < sBytes.size(); ++i)
    {
        if (sBytes[i] == '\r' || sBytes[i] == '\n')
        {
            const bool bPair = sBytes[i] == '\r' && i + 1 < sBytes.size() && sBytes[i + 1] == '\n';
            aKinds.push_back(bPair ? "\r\n" : std::string(1, sBytes[i]));
            i += bPair ? 1 : 0;
            sText += L'\n';
        }
        else
            sText += static_cast<wchar_t>(sBytes[i]);
    }
    CClosedFileFindText source(&Host(), sPath);
    ASSERT_EQ(source.GetText(), sText);
    const std::string sFirstKind = aKinds.front();
    const std::wstring aBy[] = {L"", L"x", L"\n", L"a\nb", L"\n\n"};
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const int nLength = static_cast<int>(sText.size());
        const int a = static_cast<int>(random() % static_cast<unsigned>(nLength + 1));
        const int b = std::min(nLength, a + static_cast<int>(random() % 8));
        const std::wstring& sBy = aBy[random() % std::size(aBy)];
        const auto nBefore = std::count(sText.begin(), sText.begin() + a, L'\n');
        const auto nGone = std::count(sText.begin() + a, sText.begin() + b, L'\n');
        const auto nNew = std::count(sBy.begin(), sBy.end(), L'\n');
        aKinds.erase(aKinds.begin() + nBefore, aKinds.begin() + nBefore + nGone);
        source.Select(a, b);
        source.Replace(sBy);
        sText.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), sBy);
        ASSERT_EQ(source.GetText(), sText) << nStep;
        int c = 0, d = 0;
        source.GetSelection(c, d);
        ASSERT_EQ(std::make_pair(c, d), std::make_pair(a, a + static_cast<int>(sBy.size())));
        // A new break takes the kind of the file's first break as it was read.
        aKinds.insert(aKinds.begin() + nBefore, static_cast<size_t>(nNew), sFirstKind);
    }
    source.WriteBack();
    std::string sExpected;
    size_t nBreak = 0;
    for (wchar_t ch : sText)
        sExpected += ch == L'\n' ? aKinds[nBreak++] : std::string(1, static_cast<char>(ch));
    EXPECT_EQ(Read(L"random.txt"), sExpected);
}

TEST_F(FileSources, ReplacingARangeSelectsTheReplacement)
{
    CClosedFileFindText source(&Host(), Write(L"select.txt", "0123456789"));
    source.Select(2, 5);
    source.Replace(L"ab");
    int a = 0, b = 0;
    source.GetSelection(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 4));
    EXPECT_EQ(source.GetText(), L"01ab56789");
    // A range beyond the text is refused when it is replaced, and the text stays.
    source.Select(20, 21);
    EXPECT_THROW(source.Replace(L"x"), QM::Base::CWorkError);
    EXPECT_EQ(source.GetText(), L"01ab56789");
}

TEST_F(FileSources, AnUnreadableFileGivesNothingAndStaysUntouched)
{
    const std::wstring sPath = Write(L"secret.php", "<?php foo();\n");
    const auto tBefore = Age(L"secret.php");
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(sPath).c_str(), 0), 0);
    const int nResult = RunAsNobody(
        [&]
        {
            CClosedFileFindText source(&Host(), sPath);
            if (source.IsLoaded() || !source.GetText().empty())
                return 1;
            source.ReplaceWholeText(L"changed");
            source.WriteBack();
            return 0;
        });
    EXPECT_EQ(nResult, 0);
    ::chmod(Win::ToUtf8(sPath).c_str(), 0644);
    EXPECT_EQ(Read(L"secret.php"), "<?php foo();\n");
    EXPECT_EQ(Written(L"secret.php"), tBefore);
}

TEST_F(FileSources, AWriteFailureIsReportedAndTheFileStaysAsItWas)
{
    Win::CreateFolder(File(L"ro"), false);
    const std::wstring sPath = Write(L"ro/locked.php", "<?php\r\nfoo();\r\n");
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(sPath).c_str(), 0444), 0);
    ASSERT_EQ(::chmod(Win::ToUtf8(File(L"ro")).c_str(), 0555), 0);
    const int nResult = RunAsNobody(
        [&]
        {
            CClosedFileFindText source(&Host(), sPath);
            if (!source.IsLoaded())
                return 1;
            source.Select(7, 10);
            source.Replace(L"bar");
            try
            {
                source.WriteBack();
            }
            catch (const QM::Find::CWriteBackError& e)
            {
                return e.GetMessage().find(sPath) != std::wstring::npos ? 0 : 3;
            }
            return 2;
        });
    EXPECT_EQ(nResult, 0);
    ::chmod(Win::ToUtf8(File(L"ro")).c_str(), 0755);
    EXPECT_EQ(Read(L"ro/locked.php"), "<?php\r\nfoo();\r\n");
}

// Through the editor ----------------------------------------------------------------------------

TEST_F(FileSources, AMatchShownInAFileNotOpenOpensItInItsEncodingWithTheMatchSelected)
{
    const std::wstring sPath = Write(L"disk.php", Utf16LE(u"<?php\r\n// \u00e9t\u00e9\r\necho foo;\r\n", true));
    CAppFromDiskFindText source(&Host(), sPath);
    EXPECT_THROW(Manager().FindDocument(sPath), QM::SDK::CNoSuchDocumentException);
    EXPECT_EQ(source.GetText(), L"<?php\n// \u00e9t\u00e9\necho foo;\n");
    int a = -1, b = -1;
    source.GetSelection(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 0));
    EXPECT_THROW(Manager().FindDocument(sPath), QM::SDK::CNoSuchDocumentException) << "not opened by a look";

    const int nAt = static_cast<int>(source.GetText().find(L"foo"));
    source.Select(nAt, nAt + 3);
    CQuillmereDoc* pDoc = Doc(Manager().FindDocument(sPath));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetEncoding()->GetCodePage(), -2);
    EXPECT_EQ(TextOf(pDoc), source.GetText());
    source.GetSelection(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(nAt, nAt + 3));
    EXPECT_EQ(Host().GetActiveViewEdit(), ViewOf(pDoc)->GetViewEdit());
}

TEST_F(FileSources, ReplaceNextLeavesTheFileOpenAndModifiedAsOneStepPerFile)
{
    std::string sBytes = "<?php\n";
    for (int i = 0; i < 500; ++i)
        sBytes += "echo foo" + std::to_string(i) + ";\n";
    const std::wstring sPath = Write(L"replace.php", sBytes);
    {
        CAppFromDiskFindText source(&Host(), sPath);
        for (int i : {3, 250})
        {
            const int nAt = static_cast<int>(source.GetText().find(L"foo" + std::to_wstring(i) + L";"));
            source.Select(nAt, nAt + 3);
            source.Replace(L"bar");
            int a = 0, b = 0;
            source.GetSelection(a, b);
            EXPECT_EQ(std::make_pair(a, b), std::make_pair(nAt + 3, nAt + 3));
        }
        source.EndEdit();
        EXPECT_NE(source.GetText().find(L"echo bar250;"), std::wstring::npos);
    }
    CQuillmereDoc* pDoc = Doc(Manager().FindDocument(sPath));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_NE(TextOf(pDoc).find(L"echo bar3;"), std::wstring::npos);
    EXPECT_EQ(Read(L"replace.php"), sBytes) << "the disk is the user's to write";
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    pEdit->GetUndoRedo()->Undo(pEdit);
    EXPECT_EQ(TextOf(pDoc), std::wstring(sBytes.begin(), sBytes.end()));
}
