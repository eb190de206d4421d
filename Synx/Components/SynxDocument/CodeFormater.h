#pragma once
// The code formatter every parser document carries: it keeps the format handlers
// the document's factory registers, in registration order.

#include "Interface/SyntaxParser/ICodeFormater.h"

#include <memory>
#include <vector>

namespace QM::SyntaxParser
{

class ISynxDocument;

class CCodeFormater : public ICodeFormater
{
public:
    explicit CCodeFormater(ISynxDocument* pDocument) : m_pDocument(pDocument) {}

    // Formatting the text itself comes with the format commands; until then these
    // raise CNotImplementedYetError.
    void Format(int nFlag) override;
    void FormatRange(int x1, int y1, int x2, int y2, int nFlag) override;
    void AddHandler(std::unique_ptr<ICodeFormaterHandler> pHandler) override;

    const std::vector<std::unique_ptr<ICodeFormaterHandler>>& GetHandlers() const { return m_aHandlers; }
    ISynxDocument* GetDocument() const { return m_pDocument; }

private:
    ISynxDocument* m_pDocument;
    std::vector<std::unique_ptr<ICodeFormaterHandler>> m_aHandlers;
};

} // namespace QM::SyntaxParser
