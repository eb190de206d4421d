#include "Editor/Components/Editor/Commands/CursorHistory.h"

#include <cstdlib>
#include <exception>

namespace QM::Editor
{

void CCursorHistory::Bind(ICursorHistoryPlace* pPlace)
{
    m_pPlace = pPlace;
    m_bNavigating = 0;
    m_nIndex = 0;
}

void CCursorHistory::OnSelectionChanged()
{
    if (m_bNavigating || !m_pPlace)
        return;
    const std::wstring sDocument = m_pPlace->ActiveDocumentName();
    int nColumn = 0;
    int nLine = 0;
    if (sDocument.empty() || !m_pPlace->GetSelectionStart(nColumn, nLine))
        return;
    if (!m_aEntries.empty() && m_aEntries.back().sDocument == sDocument &&
        std::abs(m_aEntries.back().nLine - nLine) < kMinLineDistance)
        return;
    // Positions are always appended, also after going back: nothing Forward reaches is lost.
    m_aEntries.push_back(SEntry{nColumn, nLine, sDocument});
    if (m_aEntries.size() > kMaxEntries)
        m_aEntries.erase(m_aEntries.begin());
    m_nIndex = int(m_aEntries.size()) - 1;
}

void CCursorHistory::Back()
{
    Step(-1);
}

void CCursorHistory::Forward()
{
    Step(1);
}

void CCursorHistory::Step(int nDirection)
{
    // Entries whose documents were closed are skipped; the walk stops at either end.
    for (;;)
    {
        const int nNext = m_nIndex + nDirection;
        if (nNext < 0 || nNext > int(m_aEntries.size()) - 1)
        {
            // Nothing (more) to reach that way: the caret stays where it is.
            m_bNavigating = 0;
            return;
        }
        m_nIndex = nNext;
        if (MoveTo(m_aEntries[std::size_t(m_nIndex)]))
            break;
    }
    m_bNavigating = 0;
    if (m_pPlace)
        m_pPlace->CentreSelection();
}

bool CCursorHistory::MoveTo(const SEntry& entry)
{
    if (!m_pPlace)
        return false;
    try
    {
        m_bNavigating = 1;
        if (m_pPlace->ActiveDocumentName() != entry.sDocument && !m_pPlace->ActivateDocument(entry.sDocument))
        {
            m_bNavigating = 0;
            return false;
        }
        if (m_pPlace->PutCaret(entry.nColumn, entry.nLine))
            return true;
    }
    catch (const std::exception&)
    {
    }
    m_bNavigating = 0;
    return false;
}

} // namespace QM::Editor
