#include "Editor/Components/Editor/Bookmarks/Bookmark.h"

#include "Interface/Editor/IDocBuffer.h"

#include <exception>

namespace QM::Editor
{

const std::wstring& CBookmark::GetText(IDocBuffer* pBuffer)
{
    if (pBuffer == nullptr || m_nLine < 0)
        return m_sText;
    try
    {
        if (m_nLine >= pBuffer->GetLinesCount())
            return m_sText;
        CTextIterator from = pBuffer->Begin();
        from.SetPos(0, m_nLine);
        CTextIterator to = from;
        to.SetPos(from.GetLineLength(m_nLine), m_nLine);
        m_sText = pBuffer->GetText(from, to, L"\n");
    }
    catch (const std::exception&)
    {
        // The remembered text stands.
    }
    return m_sText;
}

} // namespace QM::Editor
