#pragma once
// The language-aware auto-fill of one parser document ("ISemanticAFManager"): after a character
// was typed and the editor's own auto-fill manager has seen it, the document's handlers may add
// text around it (closing tags, bracket and quote pairs, code blocks, documentation comments).
// The completion command's typed-character hook is its one caller.

#include <memory>

namespace QM::Editor
{
class CViewTextIterator;
}

namespace QM::SyntaxParser
{

class ISemanticAFHandler
{
public:
    // ch is in the text already; caret is the end of the view's selection, just after it. True
    // when the handler took the character.
    virtual bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) = 0;
    virtual ~ISemanticAFHandler() = default;
};

class ISemanticAFManager
{
public:
    // Appends; the same handler may be added twice.
    virtual void AddHandler(std::shared_ptr<ISemanticAFHandler> pHandler) = 0;
    // Removes every entry holding that handler.
    virtual void RemoveHandler(std::shared_ptr<ISemanticAFHandler> pHandler) = 0;
    // Asks the handlers in order until one takes the character; whether one did.
    virtual bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) = 0;
    virtual ~ISemanticAFManager() = default;
};

} // namespace QM::SyntaxParser
