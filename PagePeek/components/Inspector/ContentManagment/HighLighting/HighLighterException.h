#pragma once
// A highlighter was handed a node of another pane's kind: the navigation that asked for it
// gets the error back through the handler chain.

#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"

#include <string>

namespace QM::PagePeek
{

class CHighLighterException : public CInspectorException
{
public:
    explicit CHighLighterException(const std::wstring& sMessage = {}, int nLine = 0,
                                   const std::string& sFile = {})
        : CInspectorException(L"HighLighter error:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CHighLighterException(const CHighLighterException&) = default;
};

} // namespace QM::PagePeek
