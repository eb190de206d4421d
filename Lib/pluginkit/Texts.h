#pragma once
// A text of the kit's and the plug-ins' messages as the user's language has it: the English
// text, written where the message is made, is the translation's key.

#include "Polyglot/Polyglot.h"

#include <string>

namespace QM::PluginKit
{

inline std::wstring Tr(const char* pszEnglish)
{
    return QM::Polyglot::CPolyglot::LoadStr(std::string(pszEnglish));
}

} // namespace QM::PluginKit
