#pragma once
// The chain of auto-fill handlers of an edit view: right after a character
// has been typed, the handlers may complete or reshape the text around the
// caret (a tab turned into spaces, an indented line opened after "{" or
// between two tags, whatever a language adds). The view installs its own two
// handlers first; the parser appends its handlers after them.

#include <memory>

namespace QM::Editor
{

class CViewTextIterator;

class IAutoFillHandler
{
public:
    // ch as the window reported it (Enter is 13); pos is the caret after the
    // typed character. True when the handler acted, which ends the chain.
    virtual bool OnChar(wchar_t ch, const CViewTextIterator& pos) = 0;

protected:
    virtual ~IAutoFillHandler() = default;
};

class IAutoFillManager
{
public:
    // Appends the handler; the same one may be added twice.
    virtual void AddHandler(const std::shared_ptr<IAutoFillHandler>& pHandler) = 0;
    // Removes every entry holding that handler.
    virtual void RemoveHandler(const std::shared_ptr<IAutoFillHandler>& pHandler) = 0;
    // Asks the handlers in order; true as soon as one acted.
    virtual bool OnChar(wchar_t ch, const CViewTextIterator& pos) = 0;

protected:
    virtual ~IAutoFillManager() = default;
};

} // namespace QM::Editor
