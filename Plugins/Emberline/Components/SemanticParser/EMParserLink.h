#pragma once
// An Emberline parser's place among the consumers of its document's dispatcher.

#include "Plugins/Emberline/Components/SemanticParser/EMRegionDispatcher.h"

using CEMParserLink = QM::PluginKit::CRegionDispatcherLink;
