// The search state over a real view of the running host: the search's own selection, the
// user's click and the user's typing.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"

#include <QTest>
#include <QWidget>

using namespace DocTest;

namespace
{

std::string LongText()
{
    std::string s;
    for (int i = 0; i < 3000; ++i)
        s += "line " + std::to_string(i) + " with some words to find in it\n";
    return s;
}

// A search state following the views, and a long document open in a view with the focus;
// what opening it did is taken off the state.
class SearchStateOverAView : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_state.Init(&Host());
        m_pDoc = Open(L"state.txt", LongText());
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ViewOf(m_pDoc);
        m_pView->SetFocus();
        Pump(100);
        m_state.TakeSelectionMoved();
        m_state.TakeTextChanged();
    }
    void Click(int y)
    {
        QWidget* pWidget = m_pView->GetWidget();
        QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(pWidget->width() / 2, y));
        Pump();
    }

    QM::Find::CSearchState m_state;
    CQuillmereDoc* m_pDoc = nullptr;
    CQuillmereView* m_pView = nullptr;
};

} // namespace

TEST_F(SearchStateOverAView, TheSearchsOwnSelectionIsNoMoveAClickIsAndTypingOnlyChangesText)
{
    QM::Find::CSearchState& state = m_state;
    CQuillmereDoc* pDoc = m_pDoc;
    CQuillmereView* pView = m_pView;

    state.Start();
    QM::Find::CAppFindText source(pDoc);
    const int nMatch = static_cast<int>(source.GetText().find(L"line 2500 "));
    source.Select(nMatch, nMatch + 9);
    state.EndOwnMove();
    Pump();
    EXPECT_FALSE(state.TakeSelectionMoved());
    EXPECT_FALSE(state.TakeTextChanged());
    EXPECT_FALSE(state.IsReset());

    Click(40);
    EXPECT_TRUE(state.TakeSelectionMoved());
    EXPECT_FALSE(state.TakeSelectionMoved());

    Type(pView, "x");
    Pump();
    EXPECT_TRUE(state.TakeTextChanged());
    EXPECT_FALSE(state.TakeSelectionMoved());
    EXPECT_FALSE(state.IsReset());
}

// A replace pass through the current view keeps its edit group open between its replacements:
// the user's click meanwhile is still a move, and an undo only changes the text.
TEST_F(SearchStateOverAView, AClickWhileASearchsGroupIsOpenIsAMoveAndAnUndoIsAnEdit)
{
    QM::Find::CSearchState& state = m_state;
    CQuillmereView* pView = m_pView;

    QM::Find::CCurrentVEFindText source(&Host());
    state.Start();
    const int nMatch = static_cast<int>(source.GetText().find(L"words"));
    source.Select(nMatch, nMatch + 5);
    source.Replace(L"WORDS");
    const int nNext = static_cast<int>(source.GetText().find(L"words"));
    source.Select(nNext, nNext + 5);
    state.EndOwnMove();
    EXPECT_TRUE(state.TakeTextChanged());
    EXPECT_FALSE(state.TakeSelectionMoved());

    Click(60);
    EXPECT_TRUE(state.TakeSelectionMoved());
    source.EndEdit();

    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    pEdit->GetUndoRedo()->Undo(pEdit);
    Pump();
    EXPECT_TRUE(state.TakeTextChanged());
    EXPECT_FALSE(state.TakeSelectionMoved());
}
