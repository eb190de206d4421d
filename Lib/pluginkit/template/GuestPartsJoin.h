#pragma once
// The parts of a template language's document that read every pass (its bracket parser and its
// code-area parser) hear the passes through one dispatcher of the document: the parser walks the
// stored regions of a pass once for all of them, not once each. A large page stores hundreds of
// thousands of regions, and walking them is most of what the parts add to a parse.
//
// A component added after the parts. Each part joins the parser itself when it is initialised;
// this one, initialised after them, takes them off the parser's list and into the dispatcher, in
// the order it names them (each then hears its own begin, regions and end, as from the parser).
// It keeps the parts while they are in the dispatcher and takes them out again, waiting for a
// pass that may be using them, before it lets them go.

#include "Interface/SDK/Component.h"
#include "Lib/pluginkit/RegionDispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class IStateRegionHandler;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::PluginKit
{

class CGuestPartsJoin : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // aParts: the component names of the parts, in the order they hear a pass.
    CGuestPartsJoin(std::wstring sName, std::vector<std::wstring> aParts);
    ~CGuestPartsJoin() override;
    CGuestPartsJoin(const CGuestPartsJoin&) = delete;
    CGuestPartsJoin& operator=(const CGuestPartsJoin&) = delete;

    // Moves the parts the document holds (every component of each name that reads regions) from
    // the parser into the document's dispatcher; a name the document lacks is passed over.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return m_sName; }

    // The parts in the dispatcher, in their order.
    std::vector<QM::SyntaxParser::IStateRegionHandler*> GetParts() const;

private:
    struct SPart
    {
        std::shared_ptr<QM::SyntaxParser::IStateRegionHandler> pPart;
        CRegionDispatcherLink link;
    };

    std::wstring m_sName;
    std::vector<std::wstring> m_aNames;
    std::vector<SPart> m_aParts;
};

} // namespace QM::PluginKit
