#pragma once
// The structures keeper of a parser document: per language, the last results
// of its semantic parsers, read on the user-interface thread.

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/StateRegion.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynxStructuresKeeper
{
public:
    // A copy of that language's code area (an empty one when the keeper has
    // none); the caller owns it.
    virtual std::unique_ptr<ICodeArea> GetCodeArea(const std::wstring& sLanguage) = 0;
    // The languages of the document, ascending.
    virtual std::vector<std::wstring> GetLanguages() = 0;
    // The text changed (told after every single edit the parser re-lexes): stored
    // areas move with it. Nothing to do for a full run (mode 2).
    virtual void OnTextChanged(const SChangedRange&) {}

protected:
    virtual ~ISynxStructuresKeeper() = default;
};

} // namespace QM::SyntaxParser
