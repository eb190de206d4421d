#pragma once
// A semantic parser: a consumer of one parser document's regions that turns them
// into a tree of named, positioned nodes (classes, functions, tags, selectors...).
// Every one is stored in its parser document under "ISemanticParserBase".

#include "Interface/Base/LazySignal.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;
template <class T> class tree;

class ISemanticParserBase : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // Fired at the end of a pass that changed the tree, on the thread of the pass. Made at the
    // first connection: the parsers of a project's files, thousands a run, have no listener.
    QM::Base::CLazySignal<void(ISemanticParserBase*)> m_sigTreeChanged;

    std::wstring GetComponentName() override { return L"ISemanticParserBase"; }
    // Never null for a live parser.
    virtual tree<SSemanticTreeNode>* GetSemanticTree() = 0;
    // "PHP", "XML", "HTML", "CSS", "LESS", "SCSS", "JS"; "empty" for the empty parser.
    virtual std::wstring GetLanguage() = 0;
    virtual void SetXmlMode(bool /*bXml*/) {}
};

} // namespace QM::SyntaxParser
