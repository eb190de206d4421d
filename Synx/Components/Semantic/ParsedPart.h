#pragma once
// A part of a parser document told of each of the document's parses ahead of the slots of its
// sigParsed, for a document that can hold one: a file parsed for the code model has one such
// part (its feeder), which would otherwise make the signal and a connection, for each of a
// project's thousands of files.

#include <memory>

namespace QM::SyntaxParser
{

class IParsedPart
{
public:
    // The document's parse ended (where its sigParsed is fired, before the slots).
    virtual void OnDocumentParsed() = 0;

protected:
    ~IParsedPart() = default;
};

class IParsedPartHolder
{
public:
    // Holds the part (weakly) when the document's sigParsed has no slot yet and it holds none:
    // every slot then comes after the part and hears each parse after it, in the order they
    // would have heard it had the part connected first. False, holding nothing, otherwise: the
    // part then connects to sigParsed.
    virtual bool HoldParsedPart(std::weak_ptr<IParsedPart> pPart) = 0;

protected:
    ~IParsedPartHolder() = default;
};

} // namespace QM::SyntaxParser
