#pragma once
// The regions a real lexer makes of a text, recorded once so that a benchmark measures only the
// semantic parser it feeds them to.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Parser/ParserBase.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Bench
{

// Keeps every region of a pass.
class CRegionRecorder : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_aRegions.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        m_aRegions.push_back(region);
        return false;
    }
    std::wstring GetHandlerName() override { return L"CRegionRecorder"; }

    std::vector<QM::SyntaxParser::SStateRegion> m_aRegions;
};

// The regions pImpl (a language parser, taken over) makes of the reader's text in a whole pass.
inline std::vector<QM::SyntaxParser::SStateRegion> Lex(QM::SyntaxParser::CParserImpl* pImpl,
                                                       const std::shared_ptr<QM::SyntaxParser::CSimpleReader>& pReader)
{
    QM::SyntaxParser::CParserBase parser(pReader, pImpl);
    CRegionRecorder recorder;
    parser.AddBackgroundConsumer(&recorder);
    parser.Parse(true);
    parser.RemoveBackgroundConsumer(&recorder);
    return std::move(recorder.m_aRegions);
}

} // namespace QM::Bench
