#pragma once
// A document's text with "\n" line breaks, kept between the searches of one bar: a keystroke
// in the search box then reads no text of the document, which for a large file costs more
// than the search itself. Any change of the buffer's text makes it read the text again.
//
// User-interface thread only.

#include <boost/signals2/connection.hpp>

#include <string>

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::Find
{

class CDocTextCache
{
public:
    // The buffer's whole text, as IDocBuffer::GetText(L"\n") gives it. pBuffer must be alive.
    const std::wstring& TextOf(QM::Editor::IDocBuffer* pBuffer);
    // Lets the text go.
    void Clear();

private:
    QM::Editor::IDocBuffer* m_pBuffer = nullptr;
    std::wstring m_sText;
    bool m_bCurrent = false;
    // Both end with the buffer, which tells a buffer that died from a new one at its address.
    boost::signals2::scoped_connection m_changeConnection;
    boost::signals2::scoped_connection m_resetConnection;
};

} // namespace QM::Find
