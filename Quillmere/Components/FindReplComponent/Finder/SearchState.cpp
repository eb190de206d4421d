#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"

#include <utility>

namespace QM::Find
{

CSearchState::~CSearchState() = default;

void CSearchState::Init(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    m_aConnections.emplace_back(
        pApplication->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); }));
}

void CSearchState::OnViewCreated(QM::SDK::IView* pView)
{
    QM_CHECK_ALIVE(pView);
    auto* pStdView = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStdView)
        return;
    QM::Editor::IViewEdit* pEdit = pStdView->GetViewEdit();
    QM_CHECK_ALIVE(pEdit);
    // Views come and go all session: forget the connections of those gone.
    std::erase_if(m_aConnections, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
    // The connections end with the view's buffer and selection (their signals go first) or
    // with this object, whichever goes first.
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    m_aConnections.emplace_back(pBuffer->sigAfterTextChange.connect(
        [this](QM::Editor::IDocBuffer::IChangeContext*) { m_bTextChanged = true; }));
    m_aConnections.emplace_back(pEdit->GetTextProcessor()->GetSelection()->sigSelectionChanged.connect(
        [this] { OnSelectionChanged(); }));
    // The caret that an edit (typing, a paste, an undo) carries along is no move of the user's:
    // the selection follows the text from the change's start until the edit's group ends.
    m_aConnections.emplace_back(pBuffer->sigBeforeTextChange.connect([this] { m_bCaretFollowsEdit = true; }));
    m_aConnections.emplace_back(
        pEdit->GetUndoRedo()->sigAfterChange.connect([this] { m_bCaretFollowsEdit = false; }));
}

void CSearchState::OnSelectionChanged()
{
    if (!m_bIgnoreSelection && !m_bCaretFollowsEdit)
        m_bSelectionMoved = true;
}

void CSearchState::Start()
{
    m_bStarted = true;
    m_bIgnoreSelection = true;
    m_bCaretFollowsEdit = false;
}

void CSearchState::EndOwnMove()
{
    m_bIgnoreSelection = false;
    // A search's replacements may keep their group open past this point (one undo step for
    // all of them): the user's next click is the user's own.
    m_bCaretFollowsEdit = false;
}

void CSearchState::Reset()
{
    m_bStarted = false;
}

bool CSearchState::TakeSelectionMoved()
{
    return std::exchange(m_bSelectionMoved, false);
}

bool CSearchState::TakeTextChanged()
{
    return std::exchange(m_bTextChanged, false);
}

} // namespace QM::Find
