// Edits that must never leave the edit view, the text or the memory broken, on the real edit view
// of the running host in its offscreen window, with word wrap and line numbers in each of their
// four combinations: line counts that gain or lose a digit (the line-number margin changes its
// width, and with it the wrap width, in the middle of an edit), sorting, clearing a file
// comparison and resizing. After each step the view lines are those a fresh layout of the
// document gives, the selection lies on the text, and the next paint of the window has the text
// in every row of the text area. A seeded random run of editing commands checks the same after
// every step and undoes everything back to the original bytes.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/document/HostEditor.h"
#include "tests/integration/document/ViewLayout.h"

#include "Editor/Components/Editor/Compare/CompareFilesManager.h"
#include "Editor/Components/Editor/Editor.h"
#include "Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.h"
#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/ITextSettings.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Dialog.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace DocTest;

namespace
{

// N lines without a break after the last; every seventh is long enough to wrap, but not the last
// two, which the steps below move between by view lines.
std::string Numbered(int nCount, const char* szBreak = "\n")
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
    {
        if (i > 0)
            s += szBreak;
        s += "line " + std::to_string(i + 1);
        if (i % 7 == 3 && i + 2 < nCount)
            for (int w = 0; w < 30; ++w)
                s += " word" + std::to_string(w);
    }
    return s;
}

std::wstring Lf(const std::string& s)
{
    std::wstring w = Win::FromUtf8(s);
    std::wstring out;
    for (size_t i = 0; i < w.size(); ++i)
        if (!(w[i] == L'\r' && i + 1 < w.size() && w[i + 1] == L'\n'))
            out += w[i];
    return out;
}

class EditIntegrity : public CDocFixture, public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
public:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pSettings = HostEditor()->GetSettings();
        m_pSettings->SetWordWrap(std::get<0>(GetParam()));
        m_pSettings->SetShowLineNumbers(std::get<1>(GetParam()));
    }
    void TearDown() override
    {
        if (HostEditor())
        {
            HostEditor()->Compare().Clear();
            HostEditor()->Scrolls().SetOn(false);
        }
        CDocFixture::TearDown();
        // The defaults a new user has.
        m_pSettings->SetWordWrap(true);
        m_pSettings->SetShowLineNumbers(true);
    }

    void OpenText(const std::wstring& sName, const std::string& bytes)
    {
        m_pDoc = Open(sName, bytes);
        ASSERT_NE(m_pDoc, nullptr);
        Show(m_pDoc);
    }
    void Show(CQuillmereDoc* pDoc)
    {
        m_pView = ViewOf(pDoc);
        ASSERT_NE(m_pView, nullptr);
        m_pView->Activate(true);
        Resize(600, 400);
        m_pEdit = m_pView->GetViewEdit();
    }
    void Resize(int cx, int cy)
    {
        m_pView->GetCWnd()->GetParent()->MoveWindow(Win::RECT{0, 0, cx, cy});
        m_pView->MoveWindow(Win::RECT{0, 0, cx, cy});
        Pump(10);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(m_pView->GetWidget(), key, mods);
    }
    void Keys(Qt::Key key, int nTimes, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        for (int i = 0; i < nTimes; ++i)
            Key(key, mods);
    }
    void CloseAll()
    {
        for (Win::POSITION pos = Host().GetFirstDocTemplatePosition(); pos;)
            if (QM::SDK::IDocTemplate* pTemplate = Host().GetNextDocTemplate(pos))
                pTemplate->CloseAllDocuments(false);
        Pump(5);
    }
    int DocLines() { return m_pEdit->GetDocBuffer()->GetLinesCount(); }
    std::wstring Text() { return m_pEdit->GetDocBuffer()->GetText(L"\n"); }
    QM::Base::CTextPoint Caret() { return m_pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos(); }

    // The next dialog gets OK after fnUser played with it.
    void AnswerNextDialog(std::function<void(Win::CDialog&)> fnUser = {})
    {
        m_responder.PushHandler(
            [fnUser](const Win::SDialogRequest& request)
            {
                if (fnUser)
                    fnUser(*request.pDialog);
                request.pDialog->ClickButton(Win::IDOK);
                return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
            });
    }

    // Everything a step must leave whole; sWhat names the step in failures.
    void ExpectWhole(const std::string& sWhat) { ExpectWhole(sWhat, m_pView); }
    void ExpectWhole(const std::string& sWhat, CQuillmereView* pView);

    QM::Editor::ISettings* m_pSettings = nullptr;
    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
};

void EditIntegrity::ExpectWhole(const std::string& sWhat, CQuillmereView* pView)
{
    SCOPED_TRACE(sWhat);
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::IViewBuffer* pBuffer = pEdit->GetViewBuffer();

    // The next paint, before anything below lays the view out again.
    const QImage image = pView->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The lines match a fresh layout of the document (but for the fake lines of a comparison).
    const std::vector<SLine> aNow = Layout(pBuffer);
    const std::vector<SLine> aReal = Layout(pBuffer, false);
    const std::vector<SLine> aFresh = FreshLayout(pEdit);
    ASSERT_EQ(aReal.size(), aFresh.size()) << "view lines against a fresh layout";
    for (size_t n = 0; n < aReal.size(); ++n)
        ASSERT_EQ(Describe(aReal[n]), Describe(aFresh[n])) << "view line " << n;

    // The selection lies on the text, in view and in document positions.
    const QM::Editor::SViewRange sel = pEdit->GetTextProcessor()->GetSelection()->GetSel();
    for (const QM::Editor::CViewTextIterator* pEnd : {&sel.begin, &sel.end})
    {
        const QM::Base::CTextPoint pt = pEnd->GetPos();
        ASSERT_GE(pt.y, 0);
        ASSERT_LT(pt.y, pBuffer->GetLinesCount()) << "selection below the last view line";
        EXPECT_LE(pt.x, pEnd->GetLineLength(pt.y)) << "selection beyond its view line";
        const QM::Base::CTextPoint doc = pEnd->GetDocPos().GetPos();
        QM::Editor::IDocBuffer* pDoc = pEdit->GetDocBuffer();
        ASSERT_LT(doc.y, pDoc->GetLinesCount());
        EXPECT_LE(doc.x, (*(pDoc->LineBegin() + doc.y)).GetLength());
    }

    // Every row of the text area was painted, and the rows of the lines in sight show their text.
    const Win::RECT rc = pEdit->GetViewScreen()->GetTextScreen()->GetRect();
    const QRgb background = [&]
    {
        const Win::COLORREF cr = pEdit->GetSettings()->GetBackgroundColor();
        return qRgb(Win::GetRValue(cr), Win::GetGValue(cr), Win::GetBValue(cr));
    }();
    ASSERT_LE(rc.bottom, image.height());
    ASSERT_LE(rc.right, image.width());
    int nBlack = 0;
    for (int y = std::max(0, int(rc.top)); y < rc.bottom; ++y)
    {
        const QRgb* pRow = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        bool bAllBlack = true;
        for (int x = rc.left; x < rc.right && bAllBlack; ++x)
            bAllBlack = (pRow[x] & 0xFFFFFF) == 0;
        nBlack += bAllBlack ? 1 : 0;
    }
    EXPECT_EQ(nBlack, 0) << "rows of the text area left unpainted";
    QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
    if (pVisible->GetOffset().x != 0)
        return;
    const int nHeight = pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy;
    const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
    for (int n = nFirst; n < int(aNow.size()); ++n)
    {
        const int nTop = pVisible->TextToClient(0, n * nHeight).y;
        if (nTop < rc.top)
            continue;
        if (nTop + nHeight > rc.bottom)
            break;
        const std::wstring sStart = aNow[size_t(n)].sText.substr(0, 20);
        if (sStart.find_first_not_of(L" \t\r\n") == std::wstring::npos)
            continue;
        bool bInk = false;
        for (int y = nTop; y < nTop + nHeight && !bInk; ++y)
        {
            const QRgb* pRow = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = rc.left; x < std::min(int(rc.right), int(rc.left) + 200) && !bInk; ++x)
                bInk = (pRow[x] & 0xFFFFFF) != (background & 0xFFFFFF);
        }
        EXPECT_TRUE(bInk) << "the text of view line " << n << " was not painted";
    }
}

std::string Name(const ::testing::TestParamInfo<std::tuple<bool, bool>>& info)
{
    return std::string(std::get<0>(info.param) ? "Wrap" : "NoWrap") +
           (std::get<1>(info.param) ? "Numbers" : "NoNumbers");
}

// ---------------------------------------------------------------------------------------------

TEST_P(EditIntegrity, LineCountsCrossingAPowerOfTen)
{
    struct SStep
    {
        const char* szName;
        std::function<void(EditIntegrity&)> fnDo;
        int nLinesAfter; // relative to the file's line count
    };
    const auto enter = [](EditIntegrity& t) { t.Key(Qt::Key_Return); };
    const auto backspace = [](EditIntegrity& t) { t.Key(Qt::Key_Backspace); };
    const auto undo = [](EditIntegrity& t) { t.Key(Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [](EditIntegrity& t) { t.Key(Qt::Key_Y, Qt::ControlModifier); };
    const auto paste = [](EditIntegrity& t)
    {
        Win::SetClipboardText(L"pasted 1\npasted 2");
        t.Key(Qt::Key_V, Qt::ControlModifier);
    };
    const auto toEnd = [](EditIntegrity& t) { t.Key(Qt::Key_End, Qt::ControlModifier); };
    struct SCase
    {
        const char* szName;
        int nExtra; // lines the file has beyond the power of ten minus one
        std::vector<SStep> aSteps;
    };
    const std::vector<SCase> aCases = {
        {"enter, backspace", 0, {{"end", toEnd, 0}, {"enter", enter, 1}, {"backspace", backspace, 0}}},
        {"enter, undo, redo", 0, {{"end", toEnd, 0}, {"enter", enter, 1}, {"undo", undo, 0}, {"redo", redo, 1}}},
        {"paste, undo", 0, {{"end", toEnd, 0}, {"paste", paste, 1}, {"undo", undo, 0}}},
        {"delete lines across", 1,
         {{"end", toEnd, 1},
          {"select up", [](EditIntegrity& t) { t.Key(Qt::Key_Up, Qt::ShiftModifier); }, 1},
          {"delete", [](EditIntegrity& t) { t.Key(Qt::Key_Delete); }, 0},
          {"undo", undo, 1}}},
    };
    for (const int nPower : {9, 99, 999, 9999})
        for (const SCase& c : aCases)
        {
            const int nLines = nPower + c.nExtra;
            ASSERT_NO_FATAL_FAILURE(OpenText(L"lines.php", Numbered(nLines)));
            ASSERT_EQ(DocLines(), nLines);
            const std::wstring sOriginal = Text();
            for (const SStep& step : c.aSteps)
            {
                const std::string sWhat = std::to_string(nLines) + " lines, " + c.szName + ": " + step.szName;
                step.fnDo(*this);
                EXPECT_EQ(DocLines(), nPower + step.nLinesAfter) << sWhat;
                ASSERT_NO_FATAL_FAILURE(ExpectWhole(sWhat));
            }
            // Undoing everything gives the file's text back.
            while (m_pEdit->GetUndoRedo()->CanUndo())
                undo(*this);
            EXPECT_EQ(Text(), sOriginal) << nLines << " lines, " << c.szName;
            CloseAll();
        }
}

TEST_P(EditIntegrity, DuplicatingThatAddsADigitKeepsTheSelectionOnItsCharacters)
{
    // The copy makes the line count gain a digit: the line-number margin widens and every wrapped
    // line breaks again in the middle of the command. The selection it puts back must be the
    // characters it had, not the view positions they had before the lines moved.
    const bool bWidens = std::get<0>(GetParam()) && std::get<1>(GetParam());
    struct SCase
    {
        const char* szName;
        int nFromX, nFromLine; // the selection's start: column, and line relative to the caret's
        int nX;                // the caret on the last long line, on a row past the first
    };
    const std::vector<SCase> aCases = {{"caret on the second row", 100, 0, 100},
                                       {"caret on the last row", 190, 0, 190},
                                       {"selection from the line above", 3, -1, 150}};
    for (const int nPower : {99, 999})
        for (const SCase& c : aCases)
        {
            const std::string sWhat = std::to_string(nPower) + " lines, " + c.szName;
            SCOPED_TRACE(sWhat);
            ASSERT_NO_FATAL_FAILURE(OpenText(L"lines.php", Numbered(nPower)));
            // The last line long enough to wrap (see Numbered).
            int nLine = nPower - 3;
            while (nLine % 7 != 3)
                --nLine;
            QM::Editor::CTextIterator from = m_pEdit->GetDocBuffer()->Begin();
            QM::Editor::CTextIterator to = from;
            from.SetPos(c.nFromX, nLine + c.nFromLine);
            to.SetPos(c.nX, nLine);
            m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
                QM::Editor::SViewRange(*m_pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to)), true);
            const int nWidthBefore = m_pEdit->GetTextSettings()->GetTextWidth();
            Key(Qt::Key_D, Qt::ControlModifier);
            ASSERT_EQ(DocLines(), nPower + 1);
            if (bWidens)
            {
                ASSERT_LT(m_pEdit->GetTextSettings()->GetTextWidth(), nWidthBefore) << "the margin did not widen";
            }
            const QM::Editor::SDocRange after = m_pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
            const auto point = [](const QM::Editor::CTextIterator& it)
            { return std::to_string(it.GetPos().x) + "," + std::to_string(it.GetPos().y); };
            EXPECT_EQ(point(after.begin), point(from)) << "selection start";
            EXPECT_EQ(point(after.end), point(to)) << "caret";
            ASSERT_NO_FATAL_FAILURE(ExpectWhole(sWhat));
            CloseAll();
        }
}

TEST_P(EditIntegrity, SortReplacesTheLinesInOneUndoStep)
{
    const std::vector<std::string> aWords = {"kiwi", "apple", "plum", "fig", "date", "pear",
                                             "lime", "cherry", "grape", "banana", "mango"};
    struct SCase
    {
        const char* szName;
        const wchar_t* szFile;
        const char* szBreak;
        std::function<void(EditIntegrity&)> fnSelect;
        int nFirst, nLast; // the lines sorted
    };
    const auto middle = [](EditIntegrity& t)
    {
        t.Key(Qt::Key_Home, Qt::ControlModifier);
        t.Keys(Qt::Key_Down, 5);
        t.Keys(Qt::Key_Down, 4, Qt::ShiftModifier);
    };
    const std::vector<SCase> aCases = {
        // Ends at the start of line 9: that line is not taken.
        {"middle, ending at column 0", L"fruit.php", "\n", middle, 5, 8},
        {"middle, ending at column 0, CRLF", L"fruit.txt", "\r\n", middle, 5, 8},
        {"middle, ending inside a line", L"fruit.txt", "\n",
         [&](EditIntegrity& t)
         {
             middle(t);
             t.Key(Qt::Key_End, Qt::ShiftModifier);
         },
         5, 9},
        {"to the end", L"fruit.php", "\n",
         [](EditIntegrity& t)
         {
             t.Key(Qt::Key_Home, Qt::ControlModifier);
             t.Keys(Qt::Key_Down, 6);
             t.Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
         },
         // The selection ends at the start of the empty last line, which stays last.
         6, 10},
    };
    for (const SCase& c : aCases)
    {
        std::string bytes;
        for (const std::string& sWord : aWords)
            bytes += sWord + c.szBreak;
        ASSERT_NO_FATAL_FAILURE(OpenText(c.szFile, bytes));
        ASSERT_EQ(DocLines(), 12);
        c.fnSelect(*this);
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(std::string(c.szName) + ": selected"));

        std::vector<std::string> aExpected = aWords;
        aExpected.push_back("");
        std::sort(aExpected.begin() + c.nFirst, aExpected.begin() + c.nLast + 1);
        std::string sExpected;
        for (size_t i = 0; i < aExpected.size(); ++i)
            sExpected += (i ? "\n" : "") + aExpected[i];

        ASSERT_NE(HostCommand(L"&Sort"), nullptr);
        AnswerNextDialog();
        HostCommand(L"&Sort")->Execute(0);
        EXPECT_EQ(Win::ToUtf8(Text()), sExpected) << c.szName;
        EXPECT_TRUE(m_pDoc->IsModified()) << c.szName;
        const QM::Editor::SViewRange sel = m_pEdit->GetTextProcessor()->GetSelection()->GetSel();
        EXPECT_EQ(sel.begin.GetDocPos().GetPos().y, c.nFirst) << c.szName;
        EXPECT_EQ(sel.end.GetDocPos().GetPos().y, c.nLast) << c.szName;
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(std::string(c.szName) + ": sorted"));

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(m_pEdit->GetUndoRedo()->CanUndo()) << c.szName << ": more than one undo step";
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(std::string(c.szName) + ": undone"));
        m_pDoc->Save();
        EXPECT_EQ(Read(c.szFile), bytes) << c.szName;
        EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
        CloseAll();
    }
}

TEST_P(EditIntegrity, ClearingAComparisonKeepsBothViewsWhereTheyWere)
{
    std::string a = Numbered(120);
    std::string b = "extra 1\nextra 2\nextra 3\n" + Numbered(60) + "\nchanged\n" + Numbered(40);
    CQuillmereDoc* pA = Open(L"a.php", a);
    CQuillmereDoc* pB = Open(L"b.php", b);
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(Host().GetMainFrame()->MoveToOtherTabGroup(), 1);
    Pump();
    ASSERT_NO_FATAL_FAILURE(Show(pA));
    ASSERT_NE(HostCommand(L"Compare files"), nullptr);
    HostCommand(L"Compare files")->Execute(0);
    Pump();
    ASSERT_TRUE(HostEditor()->Compare().IsCompared());
    // The caret well down the first file, in sight.
    PutCaret(pA, 2, 80);
    m_pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
    Pump();
    ASSERT_NO_FATAL_FAILURE(ExpectWhole("compared"));

    HostCommand(L"Clear compare files result")->Execute(0);
    EXPECT_FALSE(HostEditor()->Compare().IsCompared());
    EXPECT_EQ(Caret(), (QM::Base::CTextPoint{2, 80}));
    for (CQuillmereDoc* pDoc : {pA, pB})
    {
        QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
        QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
        const Win::POINT caret = pVisible->GetCaretClientPos();
        const Win::RECT rc = pEdit->GetViewScreen()->GetTextScreen()->GetRect();
        if (pDoc == pA)
        {
            EXPECT_TRUE(rc.Contains(caret)) << "the caret went out of sight";
        }
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(pDoc == pA ? "cleared, a" : "cleared, b", ViewOf(pDoc)));
    }
}

TEST_P(EditIntegrity, ResizingLaysOutAndPaintsTheText)
{
    ASSERT_NO_FATAL_FAILURE(OpenText(L"resize.php", Numbered(150)));
    PutCaret(m_pDoc, 5, 40);
    m_pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
    for (const auto& [cx, cy] : {std::pair{400, 300}, std::pair{600, 400}, std::pair{257, 123}, std::pair{600, 400}})
    {
        Resize(cx, cy);
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(std::to_string(cx) + "x" + std::to_string(cy)));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EditIntegrity, ::testing::Combine(::testing::Bool(), ::testing::Bool()), Name);

// ---------------------------------------------------------------------------------------------
// A seeded random run against a model of the undo history: every step that changes the text is
// one undo step; undo and redo walk the history; nothing else changes the text.

std::filesystem::path WordPressFile()
{
    std::vector<std::filesystem::path> aFolders;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aFolders.emplace_back(sz);
    aFolders.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aFolders.push_back(std::filesystem::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    std::error_code ec;
    for (const auto& folder : aFolders)
        if (std::filesystem::is_regular_file(folder / "wp-includes/class-wp-list-util.php", ec))
            return folder / "wp-includes/class-wp-list-util.php";
    return {};
}

class EditIntegrityRandom : public EditIntegrity
{
};

TEST_P(EditIntegrityRandom, SeededEditingMatchesTheUndoHistory)
{
    std::string bytes;
    if (const auto path = WordPressFile(); !path.empty())
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    else
        bytes = Numbered(240);
    // Just below a hundred lines, so that the edits cross it both ways now and then.
    std::string sStart;
    int nLines = 0;
    for (size_t i = 0; i < bytes.size() && nLines < 97; ++i)
    {
        sStart += bytes[i];
        nLines += bytes[i] == '\n' ? 1 : 0;
    }
    ASSERT_NO_FATAL_FAILURE(OpenText(L"random.php", sStart));
    const std::wstring sOriginal = Text();
    std::vector<std::wstring> aHistory{sOriginal};
    size_t nAt = 0;

    const unsigned nSeed = 5701u + unsigned(std::get<0>(GetParam())) * 2 + unsigned(std::get<1>(GetParam()));
    std::mt19937 random(nSeed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* const aNames[] = {"type",    "enter",     "backspace", "delete",     "paste lines", "line up",
                                  "line down", "duplicate", "indent",    "unindent",   "upper case",  "lower case",
                                  "sort",    "undo",      "redo",      "move caret", "select lines"};
    for (int nStep = 0; nStep < 160; ++nStep)
    {
        const int nAction = pick(int(std::size(aNames)));
        const std::string sWhat = "seed " + std::to_string(nSeed) + " step " + std::to_string(nStep) + ": " +
                                  aNames[nAction];
        const std::wstring sBefore = Text();
        const std::wstring sStepsBefore = m_pEdit->GetUndoRedo()->ToXml();
        bool bHistory = false; // undo or redo: the model says what comes
        switch (nAction)
        {
        case 0:
            // One character, one undo step.
            QTest::keyClicks(m_pView->GetWidget(), QString(QLatin1Char("xyz({ ;"[pick(7)])));
            break;
        case 1:
            Key(Qt::Key_Return);
            break;
        case 2:
            Key(Qt::Key_Backspace);
            break;
        case 3:
            Key(Qt::Key_Delete);
            break;
        case 4:
        {
            std::wstring s;
            for (int i = 0, n = 2 + pick(14); i < n; ++i)
                s += L"pasted " + std::to_wstring(i) + L"\n";
            Win::SetClipboardText(s);
            Key(Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case 5:
            Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 6:
            Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 7:
            Key(Qt::Key_D, Qt::ControlModifier);
            break;
        case 8:
            m_pEdit->sigExecuteCommand(L"&Increase Indent");
            break;
        case 9:
            m_pEdit->sigExecuteCommand(L"&Decrease Indent");
            break;
        case 10:
            m_pEdit->sigExecuteCommand(L"&Upper Case");
            break;
        case 11:
            m_pEdit->sigExecuteCommand(L"&Lower Case");
            break;
        case 12:
        {
            // Some lines, as a user sorts them, and the caret after them.
            PutCaret(m_pDoc, 0, pick(DocLines()));
            Keys(Qt::Key_Down, 2 + pick(8), Qt::ShiftModifier);
            AnswerNextDialog();
            HostCommand(L"&Sort")->Execute(0);
            Key(Qt::Key_Right);
            break;
        }
        case 13:
            Key(Qt::Key_Z, Qt::ControlModifier);
            bHistory = true;
            if (nAt > 0)
                --nAt;
            break;
        case 14:
            Key(Qt::Key_Y, Qt::ControlModifier);
            bHistory = true;
            if (nAt + 1 < aHistory.size())
                ++nAt;
            break;
        case 15:
        {
            const int nLine = pick(DocLines());
            PutCaret(m_pDoc, std::min(pick(12), int((*(m_pEdit->GetDocBuffer()->LineBegin() + nLine)).GetLength())),
                     nLine);
            break;
        }
        case 16:
        {
            const int nFrom = pick(DocLines());
            PutCaret(m_pDoc, 0, nFrom);
            Keys(Qt::Key_Down, 1 + pick(6), Qt::ShiftModifier);
            break;
        }
        default:
            break;
        }
        if (std::getenv("QM_TRACE_STEPS"))
            fprintf(stderr, "%s: %zu chars, history %zu/%zu, caret %d,%d\n", sWhat.c_str(), Text().size(), nAt,
                    aHistory.size(), Caret().x, Caret().y);
        // Moving a line over an equal one, or changing the case of text already in that case,
        // changes no character (every line of this file ends alike) and leaves no step.
        const bool bMayChangeNothing = nAction == 5 || nAction == 6 || nAction == 10 || nAction == 11;
        if (bMayChangeNothing && Text() == sBefore)
        {
            EXPECT_EQ(m_pEdit->GetUndoRedo()->ToXml(), sStepsBefore) << sWhat << ": a step that changes nothing";
        }
        if (bHistory)
            ASSERT_EQ(Win::ToUtf8(Text()), Win::ToUtf8(aHistory[nAt])) << sWhat;
        // A step that changed the text, or left a step that changes nothing, is one more step of
        // the history.
        else if (Text() != sBefore || m_pEdit->GetUndoRedo()->ToXml() != sStepsBefore)
        {
            // A typed character or a line break may leave a second step after its own: the
            // auto-fill's (a bracket pair, a block, a doc comment's " * "), whose handlers judge by
            // the document's last parse, which may or may not have caught up with the edits
            // before. One undo then shows the key's own step alone, and redo the fill again.
            if (nAction == 0 || nAction == 1)
            {
                const std::wstring sAfter = Text();
                Key(Qt::Key_Z, Qt::ControlModifier);
                const std::wstring sTypedAlone = Text();
                Key(Qt::Key_Y, Qt::ControlModifier);
                ASSERT_EQ(Win::ToUtf8(Text()), Win::ToUtf8(sAfter)) << sWhat << ": redo of the last step";
                if (sTypedAlone != sBefore)
                {
                    aHistory.resize(nAt + 1);
                    aHistory.push_back(sTypedAlone);
                    ++nAt;
                }
            }
            aHistory.resize(nAt + 1);
            aHistory.push_back(Text());
            ++nAt;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectWhole(sWhat));
    }
    while (m_pEdit->GetUndoRedo()->CanUndo())
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Win::ToUtf8(Text()), Win::ToUtf8(sOriginal));
    m_pDoc->Save();
    EXPECT_EQ(Read(L"random.php"), sStart);
    EXPECT_EQ(Lf(sStart), sOriginal);
}

// The defaults a new user has, and the narrow margin without line numbers.
INSTANTIATE_TEST_SUITE_P(Settings, EditIntegrityRandom,
                         ::testing::Values(std::tuple{true, true}, std::tuple{true, false}), Name);

} // namespace
