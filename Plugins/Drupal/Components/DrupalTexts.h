#pragma once
// A text of the plug-in's messages as the user's language has it.

#include "Polyglot/Polyglot.h"

#include <string>

namespace Drupal
{

inline std::wstring Tr(const char* pszEnglish)
{
    return QM::Polyglot::CPolyglot::LoadStr(std::string(pszEnglish));
}

} // namespace Drupal
