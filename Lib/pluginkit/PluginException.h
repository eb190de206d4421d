#pragma once
// The error every framework plug-in raises for what ends one of its operations (a download, a
// site creation, a token that cannot be made): its message is "Critical error: " and the text,
// which the plug-ins show as it stands. The plug-ins' own errors derive from it.

#include "Interface/Base/Exception.h"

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

} // namespace QM::PluginKit
