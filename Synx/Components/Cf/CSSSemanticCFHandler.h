#pragma once
// The CSS pass: every declaration in the form "name: value" on a line of its own, and every
// rule on a line of its own. It finds them in the CSS semantic tree, so colons in selectors,
// strings and comments stay as they are.

#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

#include <memory>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

class CCFOptions;
class CDefRegions;

class CCSSSemanticCFHandler : public CCommonSemanticCFHandler
{
public:
    // pRegions: the parser component's region definitions, by which the declarations and the
    // rules of the tree are told apart; without them the pass changes nothing.
    CCSSSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions);

    // Formats the document's whole text; the range is not used and end is left as it is.
    void Format(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                QM::Base::CTextPoint& end) override;

    // A declaration's text with its first colon and the blanks around it made ": ".
    static std::wstring AlignColon(std::wstring_view sDeclaration);

private:
    const CCFOptions* m_pOptions;
    CDefRegions* m_pRegions;
};

} // namespace QM::SyntaxParser
