#pragma once
// The Volt code areas (the text inside output and statement tags, kept by the structures keeper
// under "Volt" for the completion's context) and the highlighting of the Volt bracket pair at
// the caret.

#include "Lib/pluginkit/template/GuestCodeAreaParser.h"
#include "Lib/pluginkit/template/GuestHighlightHandler.h"

struct SVoltRegionSet;

class CVoltSemanticParser : public QM::PluginKit::CGuestCodeAreaParser
{
public:
    // An area runs from the end of an opener ({{ or {%) to the first character of its closer.
    explicit CVoltSemanticParser(const SVoltRegionSet& regions);
};

class CVoltHighlightHandler : public QM::PluginKit::CGuestHighlightHandler
{
public:
    CVoltHighlightHandler(QM::SyntaxParser::ISynxDocument* pDocument, QM::SDK::IApplication* pApp);
};
