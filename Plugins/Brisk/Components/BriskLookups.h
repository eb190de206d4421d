#pragma once
// The parser component as every Brisk part looks it up.

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <memory>

namespace Brisk
{

// Raises the storage's error without it.
inline std::shared_ptr<QM::SyntaxParser::IParserComponent> BriskParserOf(QM::SDK::IApplication* pApp)
{
    auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"))
                        : nullptr;
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pParser;
}

} // namespace Brisk
