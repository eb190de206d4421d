#pragma once
// One pass of the semantic code formatter: it rewrites a range of the text that a
// (temporary) parser document's reader holds.

#include "Lib/buffer/TextPoint.h"

#include <memory>

namespace QM::SyntaxParser
{

class ISynxDocument;

class ISemanticCFHandler
{
public:
    // Formats [start, end) of the text of the document's "IReader", replaces the reader's
    // whole text by the result and moves end to the end of the rewritten range.
    virtual void Format(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                        QM::Base::CTextPoint& end) = 0;
    virtual ~ISemanticCFHandler() = default;
};

} // namespace QM::SyntaxParser
