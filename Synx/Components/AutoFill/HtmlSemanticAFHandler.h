#pragma once
// The closing tag after a typed ">" in markup: the ">" that ends an opening tag in HTML or XML
// code gets "</name>" behind the caret. The opening "<" is looked for in the five lines above
// the caret's, counting the ">" and "<" in between; a name keeps its namespace prefix; void
// elements (HTML only) and tags ending in "/" get nothing.

#include "Interface/Base/IBase.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"

#include <set>
#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;

class CHtmlSemanticAFHandler : public ISemanticAFHandler
{
public:
    // bHtml: the void elements of HTML get no closing tag (HTML documents and the HTML of PHP
    // documents); in XML every element does.
    CHtmlSemanticAFHandler(ISynxDocument* pDocument, bool bHtml);
    ~CHtmlSemanticAFHandler() override { m_nValid = QM::Base::kValidDestroyed; }

    // True for a ">" in markup once the scanned text is not empty and does not end in "/",
    // whether or not a closing tag went in; every failure answers false.
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;

    bool IsHtmlMode() const { return !m_voidElements.empty(); }

    // The name of the tag that the text's last unmatched "<" opens; empty for none, for an end
    // tag, a comment, a processing instruction or a declaration.
    static std::wstring OpenTagName(const std::wstring& sText);

    int m_nValid = QM::Base::kValidAlive;

private:
    ISynxDocument* m_pDocument;
    std::set<std::wstring> m_voidElements;
};

} // namespace QM::SyntaxParser
