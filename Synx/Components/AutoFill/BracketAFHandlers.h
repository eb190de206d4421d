#pragma once
// The pairs typing completes in code: an opening bracket before a blank, a closing bracket or a
// line end gets its closing one behind the caret, and a closing bracket typed before the same
// one types over it; a quote that opens a string on its line gets its partner the same way; a
// "{" at a line's end becomes a block with an indented line for the caret and the "}" below.

#include "Interface/Base/IBase.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"

#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;

// A handler that changes the active view of its parser document's host.
class CDocumentAFHandler : public ISemanticAFHandler
{
public:
    explicit CDocumentAFHandler(ISynxDocument* pDocument) : m_pDocument(pDocument) {}
    ~CDocumentAFHandler() override { m_nValid = QM::Base::kValidDestroyed; }

    int m_nValid = QM::Base::kValidAlive;

protected:
    ISynxDocument* m_pDocument;
};

class CRoundBracketAFHandler : public CDocumentAFHandler
{
public:
    CRoundBracketAFHandler(ISynxDocument* pDocument, wchar_t chOpen, wchar_t chClose);

    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;

    // The opening bracket, then the closing one.
    const std::wstring& GetPair() const { return m_sPair; }

private:
    wchar_t m_chOpen;
    wchar_t m_chClose;
    std::wstring m_sPair;
};

// The apostrophe and the double quote. Only the caret's line is counted, and neither escapes
// nor the other kind of quote are told apart.
class CQuoteBracketAFHandler : public CDocumentAFHandler
{
public:
    using CDocumentAFHandler::CDocumentAFHandler;
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;
};

// The block after a "{" typed at a line's end: the caret's line indentation on the "}" line and
// one unit more on the line between, where the caret goes. Every failure answers false.
class CPhpStyleFigureBracketAFHandler : public CDocumentAFHandler
{
public:
    using CDocumentAFHandler::CDocumentAFHandler;
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;
};

} // namespace QM::SyntaxParser
