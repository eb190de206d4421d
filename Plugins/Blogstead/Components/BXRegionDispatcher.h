#pragma once
// The plug-in's one dispatcher of a document's regions to its parsers (the argument parser and
// the theme parser), so that a pass walks the document's regions once for both.

#include "Interface/Base/Exception.h"
#include "Lib/pluginkit/RegionDispatcher.h"

#include <memory>
#include <string>

namespace Blogstead
{

class CBXRegionDispatcher final : public QM::PluginKit::CRegionDispatcher
{
public:
    CBXRegionDispatcher(const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                        std::shared_ptr<QM::SyntaxParser::IReader> pReader)
        : CRegionDispatcher(L"CBXRegionDispatcher", "Blogstead parser", pParser, std::move(pReader))
    {
    }
};

// The document's dispatcher, made and added to its components at the first call.
inline std::shared_ptr<CBXRegionDispatcher> BXRegionDispatcherOf(QM::SyntaxParser::ISynxDocument& document)
{
    return QM::PluginKit::CRegionDispatcher::Of<CBXRegionDispatcher>(document, L"CBXRegionDispatcher");
}

// The document's component of that name as T; raises "Can't find component" when there is none.
template <class T> std::shared_ptr<T> DocumentPart(QM::SyntaxParser::ISynxDocument& document, const wchar_t* szName)
{
    auto pPart = std::dynamic_pointer_cast<T>(document.GetComponent(szName));
    if (!pPart)
        throw QM::Base::CCriticalError(std::wstring(L"Can't find component ") + szName, __LINE__, __FILE__);
    return pPart;
}

} // namespace Blogstead
