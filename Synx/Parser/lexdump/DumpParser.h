#pragma once
// The language parser lexdump runs: a states system built over one default
// region set and the parser's own region maker, without background delivery.

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Parser/ParserImpl.h"

namespace QM::SyntaxParser::LexDump
{

// The default regions every dumped language names.
CDefRegions& DumpRegions();

// TSystem(regions, region maker, args...).
template <class TSystem> class TDumpParser : public CParserImpl
{
public:
    template <class... TArgs> explicit TDumpParser(TArgs... args) : CParserImpl(false)
    {
        SetStatesSystem(new TSystem(&DumpRegions(), GetRegionMaker(), args...));
    }
};

} // namespace QM::SyntaxParser::LexDump
