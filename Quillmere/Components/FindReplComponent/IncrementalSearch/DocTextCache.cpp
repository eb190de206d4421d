#include "Quillmere/Components/FindReplComponent/IncrementalSearch/DocTextCache.h"

#include "Interface/Editor/IDocBuffer.h"

namespace QM::Find
{

const std::wstring& CDocTextCache::TextOf(QM::Editor::IDocBuffer* pBuffer)
{
    if (pBuffer != m_pBuffer || !m_changeConnection.connected() || !m_resetConnection.connected())
    {
        Clear();
        m_pBuffer = pBuffer;
        m_changeConnection = pBuffer->sigBeforeTextChange.connect([this] { m_bCurrent = false; });
        m_resetConnection = pBuffer->sigTextReset.connect([this] { m_bCurrent = false; });
    }
    if (!m_bCurrent)
    {
        m_sText = pBuffer->GetText(L"\n");
        m_bCurrent = true;
    }
    return m_sText;
}

void CDocTextCache::Clear()
{
    m_changeConnection.disconnect();
    m_resetConnection.disconnect();
    m_pBuffer = nullptr;
    m_bCurrent = false;
    std::wstring().swap(m_sText);
}

} // namespace QM::Find
