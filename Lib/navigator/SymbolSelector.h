#pragma once
// Shows one place where a symbol is declared: opens (or activates) its file,
// selects the declared name and gives the editor the focus.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/buffer/DocText.h"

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

class CSymbolSelector
{
public:
    // The application whose documents are opened (the callers hold it; there
    // is no process-wide application object to ask here).
    explicit CSymbolSelector(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

    // Never throws: a file that does not open, a document that is no text
    // document or positions outside the text end it quietly.
    void SelectSymbol(const SSymbolRef& ref) const noexcept;
    // Narrows [start, end), the whole declaration, to the declared name: past
    // the keyword of a PHP function, class or interface, or to the name on the
    // line of a JavaScript function.
    void SelectName(const SSymbolRef& ref, QM::Editor::CTextIterator& start, QM::Editor::CTextIterator& end,
                    QM::Editor::IViewEdit* pView) const;

private:
    QM::SDK::IApplication* m_pApp;
};

// The parser library's selector as other components call it: CSymbolSelector over the
// application's documents. Never throws.
void SelectSymbol(QM::SDK::IApplication* pApp, const SSymbolRef& ref) noexcept;

} // namespace QM::SyntaxParser
