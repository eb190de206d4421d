#pragma once
// The Volt documents: HTML pages ("volt" is among the HTML file type's extensions) with the Volt
// lexer inside, the Volt bracket pairs and their highlighting, the validator of the unpaired
// brackets and the Volt code areas; their mode name is "Volt".

#include "Lib/pluginkit/template/GuestDocFactory.h"

struct SVoltRegionSet;
namespace QM::PluginKit
{
class CTemplateKeywords;
}

class CVoltSynxDocFactory : public QM::PluginKit::CGuestDocFactory
{
public:
    // The regions and the keyword list are the plug-in's, for the whole run.
    CVoltSynxDocFactory(QM::SDK::IApplication* pApp, const SVoltRegionSet& regions,
                        const QM::PluginKit::CTemplateKeywords* pKeywords);

protected:
    std::unique_ptr<QM::PluginKit::CGuestStatesSystem> CreateStatesSystem() override;
    // A path (or, without one, a title) with ".volt" anywhere in it, in that letter case.
    bool IsGuestHost(QM::SDK::IDocument* pHost) override;
    // In this order: the keeper's "Volt" entry, the "VoltBracketParser" over the Volt brackets,
    // the pair highlighting, the validator, the code-area parser.
    void AddGuestComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument) override;
    // The keeper's "Volt" entry and the "VoltBracketParser": a text parsed for its pairs.
    void AddLanguageComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument) override;

private:
    const SVoltRegionSet& m_regions;
    const QM::PluginKit::CTemplateKeywords* m_pKeywords;
};
