// The text sources over real documents and views in the running host, offscreen: positions,
// lines and columns, selecting, replacing with its undo steps, and the find-all copy.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/buffer/DocRange.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include <memory>
#include <string>

using namespace DocTest;
using QM::Find::CAppFindText;
using QM::Find::CAppFindTextInThread;
using QM::Find::CCurrentVEFindText;
using QM::Find::CPartOfBuffer;

namespace
{

// A real-size PHP file: many functions of a few lines each.
std::string PhpFile(int nFunctions)
{
    std::string s = "<?php\n";
    for (int i = 0; i < nFunctions; ++i)
        s += "function f" + std::to_string(i) + "($a)\n{\n    return $a + " + std::to_string(i) + ";\n}\n";
    return s;
}

std::wstring WText(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

class TextSources : public CDocFixture
{
protected:
    QM::SDK::IStandartDocument* OpenText(const std::wstring& sName, const std::string& sText)
    {
        m_pDoc = Open(sName, sText);
        EXPECT_NE(m_pDoc, nullptr);
        m_pEdit = ViewOf(m_pDoc)->GetViewEdit();
        return m_pDoc;
    }
    std::wstring Text() { return TextOf(m_pDoc); }
    void Undo() { m_pEdit->GetUndoRedo()->Undo(m_pEdit); }
    void SelectDoc(int a, int b)
    {
        QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
        m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*m_pEdit->GetViewBuffer(),
                                   QM::Editor::SDocRange(pBuffer->Begin() + a, pBuffer->Begin() + b)),
            true);
    }
    std::pair<int, int> Selection(QM::Find::CFindText& source)
    {
        int a = -1, b = -1;
        source.GetSelection(a, b);
        return {a, b};
    }

    CQuillmereDoc* m_pDoc = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
};

} // namespace

TEST_F(TextSources, LinesAndColumnsOfADocumentCountFromOne)
{
    struct SCase
    {
        std::string sText;
        int nPos;
        std::pair<int, int> colLine;
        std::wstring sLine;
    };
    const SCase cases[] = {
        {"", 0, {1, 1}, L""},
        {"ab\ncd", 0, {1, 1}, L"ab"},
        {"ab\ncd", 2, {3, 1}, L"ab"},
        {"ab\ncd", 3, {1, 2}, L"cd"},
        {"ab\ncd", 5, {3, 2}, L"cd"},
        {"ab\n", 3, {1, 2}, L""},
        {"a\n\nb", 2, {1, 2}, L""},
        {"a\n\nb", 3, {1, 3}, L"b"},
    };
    int nFile = 0;
    for (const SCase& c : cases)
    {
        CAppFindText source(OpenText(L"lines" + std::to_wstring(nFile++) + L".txt", c.sText));
        ASSERT_EQ(source.GetText(), WText(c.sText));
        EXPECT_EQ(source.GetLineCol(c.nPos), c.colLine) << c.sText << " @" << c.nPos;
        EXPECT_EQ(source.GetLine(c.nPos), c.sLine) << c.sText << " @" << c.nPos;
        EXPECT_EQ(source.GetEnd(), static_cast<int>(c.sText.size()));
        for (int nBad : {-1, static_cast<int>(c.sText.size()) + 1})
        {
            try
            {
                source.GetLine(nBad);
                ADD_FAILURE() << c.sText << " @" << nBad;
            }
            catch (const QM::Base::CWorkError& e)
            {
                EXPECT_NE(e.GetText().find(L"0 <= nPos && nPos <= (int)m_text.size()"), std::wstring::npos);
            }
            EXPECT_THROW(source.GetLineCol(nBad), QM::Base::CWorkError);
        }
    }
    CAppFindText source(OpenText(L"ends.txt", "ab\ncd"));
    EXPECT_EQ(source.GetLineEnd(0), 2);
    EXPECT_EQ(source.GetLineEnd(3), 5);
}

TEST_F(TextSources, TheCurrentViewCountsFromZeroFromTheBufferAndFromItsCopy)
{
    OpenText(L"current.php", PhpFile(500));
    const std::wstring sText = Text();
    for (bool bCopy : {false, true})
    {
        CCurrentVEFindText source(&Host(), bCopy);
        ASSERT_EQ(source.GetViewEdit(), m_pEdit);
        ASSERT_EQ(source.GetText(), sText);
        EXPECT_EQ(source.GetLineCol(0), std::make_pair(0, 0));
        // "function f3($a)" starts line 13 (from 0).
        const int nPos = static_cast<int>(sText.find(L"function f3("));
        EXPECT_EQ(source.GetLineCol(nPos + 9), std::make_pair(9, 13)) << bCopy;
        EXPECT_EQ(source.GetLine(nPos + 4), L"function f3($a)") << bCopy;
        EXPECT_EQ(source.GetLineCol(static_cast<int>(sText.size())).second, 2001) << bCopy;
    }
}

TEST_F(TextSources, TheSelectionSourceCountsWithinTheSelection)
{
    OpenText(L"part.txt", "zero\none two\nthree\nfour\n");
    SelectDoc(9, 21); // "two\nthree\nfo"
    CPartOfBuffer part(m_pDoc);
    EXPECT_EQ(part.GetText(), L"two\nthree\nfo");
    EXPECT_EQ(part.GetBegin(), 0);
    EXPECT_EQ(part.GetEnd(), 12);
    EXPECT_EQ(part.GetLineCol(0), std::make_pair(1, 1));
    EXPECT_EQ(part.GetLineCol(5), std::make_pair(2, 2));
    EXPECT_EQ(part.GetLine(11), L"fo");
    part.Select(4, 9);
    EXPECT_EQ(Selection(part), std::make_pair(4, 9));
    CAppFindText whole(m_pDoc);
    EXPECT_EQ(Selection(whole), std::make_pair(13, 18));

    // Two replacements in the selection are two undo steps; the part follows each.
    part.Replace(L"THREE!");
    EXPECT_EQ(part.GetText(), L"two\nTHREE!\nfo");
    part.Select(0, 3);
    part.Replace(L"2");
    EXPECT_EQ(part.GetText(), L"2\nTHREE!\nfo");
    EXPECT_EQ(Text(), L"zero\none 2\nTHREE!\nfour\n");
    Undo();
    EXPECT_EQ(Text(), L"zero\none two\nTHREE!\nfour\n");
    Undo();
    EXPECT_EQ(Text(), L"zero\none two\nthree\nfour\n");
}

TEST_F(TextSources, CurrentViewReplacementsAreOneUndoStepAndLeaveTheCaretAfterTheNewText)
{
    OpenText(L"group.php", PhpFile(300));
    const std::wstring sBefore = Text();
    {
        CCurrentVEFindText source(&Host());
        const int nFirst = static_cast<int>(sBefore.find(L"f1("));
        source.Select(nFirst, nFirst + 2);
        source.Replace(L"first");
        EXPECT_EQ(Selection(source), std::make_pair(nFirst + 5, nFirst + 5));
        const int nSecond = static_cast<int>(source.GetText().find(L"f200("));
        source.Select(nSecond, nSecond + 4);
        source.Replace(L"g");
        EXPECT_EQ(Selection(source), std::make_pair(nSecond + 1, nSecond + 1));
        EXPECT_EQ(source.GetText(), Text());
        EXPECT_NE(Text().find(L"function first($a)"), std::wstring::npos);
        EXPECT_NE(Text().find(L"function g($a)"), std::wstring::npos);
        source.EndEdit();
        Undo();
        EXPECT_EQ(Text(), sBefore);
    }
    {
        // Released with the group still open: the group ends with it, still one step.
        auto* pSource = new CCurrentVEFindText(&Host());
        pSource->Select(6, 14);
        pSource->Replace(L"FUNCTION");
        pSource->Select(0, 5);
        pSource->Replace(L"<?PHP");
        pSource->Release();
        EXPECT_EQ(Text().substr(0, 14), L"<?PHP\nFUNCTION");
        Undo();
        EXPECT_EQ(Text(), sBefore);
    }
}

TEST_F(TextSources, WholeTextReplacementPutsTheCaretBack)
{
    struct SCase
    {
        int nCaret;
        std::wstring sNew;
        std::pair<int, int> colLine;
    };
    const SCase cases[] = {
        {11, L"aaaa\nbbbbbbbb\ncccc", {2, 1}}, // the same column and line
        {11, L"aaaa\nb\ncccc", {0, 1}},        // the line got shorter: its column 0
        {13, L"aaaa", {4, 0}},                 // the line is gone: the end
    };
    int nFile = 0;
    for (const SCase& c : cases)
    {
        OpenText(L"whole" + std::to_wstring(nFile++) + L".txt", "line one\nline two\nline three\n");
        SelectDoc(c.nCaret, c.nCaret + 1);
        CCurrentVEFindText source(&Host());
        source.ReplaceWholeText(c.sNew);
        source.EndEdit();
        EXPECT_EQ(Text(), c.sNew);
        EXPECT_EQ(source.GetText(), c.sNew);
        int a = 0, b = 0;
        source.GetSelection(a, b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(source.GetLineCol(a), c.colLine) << Win::ToUtf8(c.sNew);
        Undo();
        EXPECT_EQ(Text(), L"line one\nline two\nline three\n");
    }
    // Through the document: one undo step, the whole text.
    OpenText(L"wholedoc.txt", "x\ny\n");
    CAppFindText source(m_pDoc);
    source.ReplaceWholeText(L"new\ntext");
    EXPECT_EQ(Text(), L"new\ntext");
    EXPECT_EQ(source.GetText(), L"new\ntext");
    Undo();
    EXPECT_EQ(Text(), L"x\ny\n");
}

TEST_F(TextSources, DocumentReplacementLeavesReadOnlyRangesAlone)
{
    OpenText(L"readonly.txt", "keep this\nchange this\n");
    QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
    m_pEdit->GetReadOnlyManager()->AddRange(QM::Editor::SDocRange(pBuffer->Begin(), pBuffer->Begin() + 9));
    CAppFindText source(m_pDoc);
    source.Select(0, 4);
    source.Replace(L"lose");
    EXPECT_EQ(Text(), L"keep this\nchange this\n");
    EXPECT_EQ(source.GetText(), Text());
    source.Select(10, 16);
    source.Replace(L"changed");
    EXPECT_EQ(Text(), L"keep this\nchanged this\n");
    EXPECT_EQ(source.GetText(), Text());
    EXPECT_EQ(Selection(source), std::make_pair(10, 17));
}

TEST_F(TextSources, TheFindAllCopyKeepsItsTextAndRefusesTheEditor)
{
    OpenText(L"copy.txt", "before\n");
    CAppFindTextInThread copy(m_pDoc);
    PutCaret(m_pDoc, 0, 0);
    Type(ViewOf(m_pDoc), "typed ");
    EXPECT_EQ(Text(), L"typed before\n");
    EXPECT_EQ(copy.GetText(), L"before\n");
    EXPECT_EQ(copy.GetLineCol(7), std::make_pair(1, 2));
    EXPECT_EQ(Selection(copy), std::make_pair(0, 0));
    copy.Select(0, 3);
    copy.Replace(L"x");
    EXPECT_EQ(Text(), L"typed before\n");
    try
    {
        copy.ReplaceWholeText(L"x");
        ADD_FAILURE();
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_NE(e.GetText().find(L"FALSE"), std::wstring::npos);
    }
    EXPECT_THROW(copy.GetDocument(), QM::Base::CWorkError);
    EXPECT_THROW(copy.GetTextProcessor(), QM::Base::CWorkError);
    EXPECT_EQ(Text(), L"typed before\n");
}
