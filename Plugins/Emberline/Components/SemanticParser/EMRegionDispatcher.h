#pragma once
// The one background consumer of a PHP document's Emberline parsers (the loader parser and the
// class-loading parser of each PHP semantic parser), the kit's dispatcher under the plug-in's
// own component name. A comment inside a statement of a file of a project's run breaks the
// statement there as in the editor: both hear only the kinds the parsers read.

#include "Lib/pluginkit/RegionDispatcher.h"

class CEMRegionDispatcher final : public QM::PluginKit::CRegionDispatcher
{
public:
    // The document's dispatcher (component "CEMRegionDispatcher").
    static std::shared_ptr<CEMRegionDispatcher> Of(QM::SyntaxParser::ISynxDocument& document)
    {
        // (The name made once: each of a project's thousands of PHP files asks.)
        static const std::wstring sName = L"CEMRegionDispatcher";
        return CRegionDispatcher::Of<CEMRegionDispatcher>(document, sName);
    }
    CEMRegionDispatcher(const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                        std::shared_ptr<QM::SyntaxParser::IReader> pReader)
        : CRegionDispatcher(L"CEMRegionDispatcher", "Emberline parser", pParser, std::move(pReader))
    {
    }
};
