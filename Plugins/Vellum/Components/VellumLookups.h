#pragma once
// The host components the plug-in reaches by name; each raises the storage's "Can't find
// component" error when the component is missing.

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <memory>

namespace Vellum
{

inline std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserOf(QM::SDK::IApplication* pApp)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Bad sweak pointer", __LINE__, __FILE__);
    return pParser;
}

inline QM::Projectory::IProjectory* ProjectOf(QM::SDK::IApplication* pApp)
{
    QM::Projectory::IProjectory* pProject = pApp ? QM::Projectory::FindProjectory(pApp) : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    return pProject;
}

} // namespace Vellum
