#pragma once
// The code formatter every parser document carries: it keeps the format handlers
// the document's factory registers, in registration order.

#include "Interface/SyntaxParser/ICodeFormater.h"

#include <memory>
#include <vector>

namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class ISynxDocument;

class CCodeFormater : public ICodeFormater
{
public:
    explicit CCodeFormater(ISynxDocument* pDocument) : m_pDocument(pDocument) {}

    // Both write the result as the edits of a line diff in one undo step (nothing when the
    // text does not change), keeping the marks of the lines they leave alone.
    void Format(int nFlag) override;
    void FormatRange(int x1, int y1, int x2, int y2, int nFlag) override;
    void AddHandler(std::unique_ptr<ICodeFormaterHandler> pHandler) override;

    const std::vector<std::unique_ptr<ICodeFormaterHandler>>& GetHandlers() const { return m_aHandlers; }
    ISynxDocument* GetDocument() const { return m_pDocument; }
    // The application whose active edit view is formatted (the parser component's).
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }

private:
    QM::Editor::IViewEdit* ActiveViewEdit();

    ISynxDocument* m_pDocument;
    QM::SDK::IApplication* m_pApplication = nullptr;
    std::vector<std::unique_ptr<ICodeFormaterHandler>> m_aHandlers;
};

} // namespace QM::SyntaxParser
