#pragma once
// For tests in the running host: a parser document's background pass (the one an edit started, on
// a worker) ended and told. Until then a semantic parser's tree is that pass's working tree, which
// a reader on this thread would read while the worker writes it, and a whole parse asked for now
// only queues itself behind it: the parse-done signal that comes first is that pass's, over a text
// older than the last keys.

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/PumpUntil.h"

#include <memory>

namespace QM::Testing
{

// False when it does not end within the time.
inline bool BackgroundPassOver(QM::SyntaxParser::ISynxDocument& parsed, int nMs = 20000)
{
    const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(parsed.GetComponent(L"IParser"));
    return !pParser || PumpUntil([&] { return !pParser->IsBackgroundPending(); }, nMs);
}

} // namespace QM::Testing
