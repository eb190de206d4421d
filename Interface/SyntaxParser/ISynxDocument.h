#pragma once
// Parser documents: the parse state of a host document, and the manager that
// keeps one per open document.

#include <memory>

namespace QM::SDK
{
class IDocument;
}

namespace QM::SyntaxParser
{

class ISynxStructuresKeeper;

class ISynxDocument
{
public:
    virtual ~ISynxDocument() = default;

    virtual ISynxStructuresKeeper* GetStructuresKeeper() = 0;
};

class ISynxDocumentManager
{
public:
    // The parser document of a host document; empty when there is none.
    virtual std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pDocument) = 0;

protected:
    virtual ~ISynxDocumentManager() = default;
};

} // namespace QM::SyntaxParser
