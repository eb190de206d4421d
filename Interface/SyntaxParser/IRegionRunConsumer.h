#pragma once
// A background consumer that may be handed the regions of a parse made once (a file of a
// project's run, which keeps no store) a run at a time rather than one call each. Such a parse
// hands a background consumer every region whatever kinds it reads; a consumer that sorts them
// itself (the plug-ins' dispatchers, which look each region's kind up for the parsers behind
// them) then pays one call for thousands of regions instead of one for each.

#include "Interface/SyntaxParser/StateRegion.h"

#include <cstddef>

namespace QM::SyntaxParser
{

class IRegionRunConsumer
{
public:
    // The regions pFirst[0 .. nCount) in the order OnRegion would have had them, between its
    // OnParseBegin and OnParseEnd. Only for a consumer whose OnRegion never answers true (it
    // reads each line to its end). The regions stay where they are for the call only: the
    // consumer copies what it keeps, and does not make the document parse again meanwhile.
    virtual void OnRegionRun(const SStateRegion* pFirst, std::size_t nCount) = 0;

protected:
    ~IRegionRunConsumer() = default;
};

} // namespace QM::SyntaxParser
