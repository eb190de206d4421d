#pragma once
// An Emberline parser's place among the consumers of its document: joined to the document's
// dispatcher after those already there, left when the parser goes. The link keeps the
// dispatcher while the parser lives; the dispatcher does not keep the document's parser alive.

#include "Plugins/Emberline/Components/SemanticParser/EMRegionDispatcher.h"

#include <memory>

class CEMParserLink
{
public:
    void Join(std::shared_ptr<CEMRegionDispatcher> pDispatcher, QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        Leave(pConsumer);
        if (pDispatcher && pDispatcher->Add(pConsumer))
            m_pDispatcher = std::move(pDispatcher);
    }
    void Leave(QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        if (m_pDispatcher)
            m_pDispatcher->Remove(pConsumer);
        m_pDispatcher.reset();
    }

private:
    std::shared_ptr<CEMRegionDispatcher> m_pDispatcher;
};
