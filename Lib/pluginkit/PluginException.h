#pragma once
// The error every framework plug-in raises for what ends one of its operations (a download, a
// site creation, a token that cannot be made): its message is "Critical error: " and the text,
// which the plug-ins show as it stands. The plug-ins' own errors derive from it.

#include "Interface/Base/Exception.h"

#include <exception>
#include <string>

namespace QM::PluginKit
{

class CPluginException : public QM::Base::CCriticalError
{
public:
    CPluginException(const std::wstring& sText, int nLine, const std::string& sFile)
        : CCriticalError(sText, nLine, sFile)
    {
    }
};

// The text of a caught error without the "Critical error: " its type adds (a plug-in's raise
// adds it again); a standard error's own text; "unknown error" for anything else.
std::wstring ErrorTextOf(const std::exception_ptr& error);

} // namespace QM::PluginKit
