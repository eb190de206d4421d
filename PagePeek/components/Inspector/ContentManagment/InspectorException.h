#pragma once
// The inspector's lookup and construction errors: a title-and-message form, where the class gives
// the format (its "%s" is where the message goes) and the thrower gives the message, mostly empty.
// Whoever looks something up in the inspector's models catches them and treats them as "nothing
// there".

#include "Interface/Base/Exception.h"

#include <string>

namespace QM::PagePeek
{

class CInspectorException : public QM::Base::CException
{
public:
    CInspectorException(const CInspectorException&) = default;
    const std::wstring& GetFormat() const { return m_sFormat; }

protected:
    CInspectorException(const wchar_t* pszFormat, const std::wstring& sMessage, int nLine, const std::string& sFile)
        : m_sFormat(pszFormat)
    {
        std::wstring sText = m_sFormat;
        if (const std::size_t nAt = sText.find(L"%s"); nAt != std::wstring::npos)
            sText.replace(nAt, 2, sMessage);
        Init(sText, nLine, sFile);
    }

private:
    std::wstring m_sFormat;
};

} // namespace QM::PagePeek
