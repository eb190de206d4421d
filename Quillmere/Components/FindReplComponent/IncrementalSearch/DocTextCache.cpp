#include "Quillmere/Components/FindReplComponent/IncrementalSearch/DocTextCache.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Lib/buffer/DocText.h"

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
        // Read into the text's own storage, as GetText(L"\n") would give it: a large
        // document's text read again after an edit then takes no fresh memory, whose page
        // faults and zeroing cost more than the copy itself.
        m_sText.clear();
        bool bFirst = true;
        for (auto it = pBuffer->LineBegin(), end = pBuffer->LineEnd(); it != end; ++it)
        {
            if (!bFirst)
                m_sText += L'\n';
            bFirst = false;
            it->AppendText(m_sText);
        }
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
