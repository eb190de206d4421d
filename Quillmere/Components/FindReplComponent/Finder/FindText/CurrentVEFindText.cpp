#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"

namespace QM::Find
{

CCurrentVEFindText::CCurrentVEFindText(QM::SDK::IApplication* pApplication, bool bCopy)
    : m_pApplication(pApplication), m_bCopy(bCopy)
{
    try
    {
        QM_CHECK_ALIVE(pApplication);
        if (auto* pStdView = dynamic_cast<QM::SDK::IStandartView*>(pApplication->GetActiveView()))
            m_pEdit = pStdView->GetViewEdit();
        if (m_pEdit)
            ReadBuffer();
    }
    catch (const std::exception&)
    {
        m_pEdit = nullptr;
        SetText({});
    }
}

CCurrentVEFindText::~CCurrentVEFindText()
{
    try
    {
        EndEdit();
    }
    catch (...)
    {
        // A view closing under the source takes its group with it.
    }
}

void CCurrentVEFindText::ReadBuffer()
{
    SetText(EditorText::Text(m_pEdit));
}

void CCurrentVEFindText::SetText(const std::wstring& sText)
{
    if (m_bCopy)
        CFindText::SetText(sText);
    else
        SetTextOnly(sText);
}

std::pair<int, int> CCurrentVEFindText::GetLineCol(int nPos)
{
    try
    {
        if (m_bCopy)
        {
            const auto [nColumn, nLine] = CFindText::GetLineCol(nPos);
            return {nColumn - 1, nLine - 1};
        }
        if (!QM::Base::IsAlive(m_pEdit))
            return {0, 0};
        const QM::Base::CTextPoint pt = (m_pEdit->GetDocBuffer()->Begin() + nPos).GetPos();
        return {pt.x, pt.y};
    }
    catch (const std::exception&)
    {
        return {0, 0};
    }
}

std::wstring CCurrentVEFindText::GetShownLine(int nPos, int nColumn)
{
    // A live view's lines come from its buffer, a line at a time.
    return m_bCopy ? CFindText::GetShownLine(nPos, nColumn) : ShownLine(GetLine(nPos), nColumn);
}

std::wstring CCurrentVEFindText::GetLine(int nPos)
{
    try
    {
        if (m_bCopy)
            return CFindText::GetLine(nPos);
        if (!QM::Base::IsAlive(m_pEdit))
            return {};
        QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
        const int nLine = (pBuffer->Begin() + nPos).GetPos().y;
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(QM::Base::CTextPoint(0, nLine));
        QM::Editor::CTextIterator to = from;
        to.SetPos(QM::Base::CTextPoint(from.GetCurLineLength(), nLine));
        return pBuffer->GetText(from, to, L"\n");
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void CCurrentVEFindText::Select(int nStart, int nEnd)
{
    try
    {
        if (!QM::Base::IsAlive(m_pEdit))
            return;
        EditorText::Select(m_pEdit, nStart, nEnd, true);
        m_pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
    }
    catch (const std::exception&)
    {
    }
}

void CCurrentVEFindText::GetSelection(int& nStart, int& nEnd)
{
    nStart = nEnd = 0;
    if (!m_pEdit)
        return;
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pEdit), __LINE__, __FILE__);
    EditorText::GetSelection(m_pEdit, nStart, nEnd);
}

QM::Editor::IURBase* CCurrentVEFindText::OpenGroup()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pEdit), __LINE__, __FILE__);
    return EditorText::OpenGroup(m_pEdit, m_pGroup);
}

void CCurrentVEFindText::Replace(const std::wstring& sText)
{
    if (!m_pEdit)
        return;
    EditorText::ReplaceSelectionInGroup(m_pEdit, OpenGroup(), sText);
    ReadBuffer();
}

void CCurrentVEFindText::EndEdit()
{
    if (!m_pGroup)
        return;
    QM::Editor::IURBase* pGroup = std::exchange(m_pGroup, nullptr);
    if (QM::Base::IsAlive(m_pEdit))
        pGroup->End(true);
}

void CCurrentVEFindText::ReplaceWholeText(const std::wstring& sText)
{
    if (!m_pEdit)
        return;
    QM::Editor::IURBase* pGroup = OpenGroup();
    QM::Editor::ISelection* pSelection = m_pEdit->GetTextProcessor()->GetSelection();
    const QM::Base::CTextPoint caret = pSelection->GetSel().begin.GetDocPos().GetPos();
    EditorText::AddReplacement(m_pEdit, pGroup, 0, EditorText::Length(m_pEdit), sText);

    QM::Editor::IDocBuffer* pBuffer = m_pEdit->GetDocBuffer();
    QM::Editor::CTextIterator at = pBuffer->Begin();
    if (at.ValidPos(caret.x, caret.y))
        at.SetPos(caret);
    else if (at.ValidPos(0, caret.y))
        at.SetPos(QM::Base::CTextPoint(0, caret.y));
    else
        at = pBuffer->End();
    const int nAt = at.Distance(pBuffer->Begin());
    EditorText::Select(m_pEdit, nAt, nAt, false);
    ReadBuffer();
}

} // namespace QM::Find
