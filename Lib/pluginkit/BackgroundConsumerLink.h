#pragma once
// A background consumer's place among the consumers of its document's parser: joined after those
// already there, left when the consumer goes. The link does not keep the parser alive, and the
// parser may outlive the consumer when others still share it.

#include "Interface/SyntaxParser/IParser.h"

#include <memory>

namespace QM::PluginKit
{

class CBackgroundConsumerLink
{
public:
    void Join(const std::shared_ptr<QM::SyntaxParser::IParser>& pParser, QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        Leave(pConsumer);
        m_pParser = pParser;
        if (pParser)
            pParser->AddBackgroundConsumer(pConsumer);
    }
    void Leave(QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        if (auto pParser = m_pParser.lock())
            pParser->RemoveBackgroundConsumer(pConsumer);
        m_pParser.reset();
    }

private:
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
};

} // namespace QM::PluginKit
