#pragma once
// The text work of the comment commands: one handler per comment syntax, chosen by the language
// of the code area in which the selection starts. PHP, JavaScript, SCSS and LESS get "/*" "*/"
// and "//", CSS "/*" "*/", HTML and XML "<!--" "-->". Uncommenting removes only tokens that open
// or close a comment the document's parse knows (a "//" in a string stays).

#include "Lib/buffer/TextRange.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SyntaxParser
{

class CCommentText;
class ISynxDocument;

class CCommentHandler
{
public:
    CCommentHandler(QM::SDK::IApplication* pApplication, std::wstring sOpen, std::wstring sClose,
                    std::vector<std::wstring> aLanguages);
    virtual ~CCommentHandler() = default;
    CCommentHandler(const CCommentHandler&) = delete;
    CCommentHandler& operator=(const CCommentHandler&) = delete;

    void SetView(QM::Editor::IViewEdit* pView) { m_pView = pView; }
    // Whether the language at the range's begin is one of the handler's.
    virtual bool CanHandle(QM::Base::CTextRange range);
    virtual void Comment(QM::Base::CTextRange range, bool bByLine) = 0;
    virtual void Uncomment(QM::Base::CTextRange range);

    // Whether the language of the active document's code area at the range's begin is sLanguage.
    bool IsLanguageAt(const QM::Base::CTextRange& range, const std::wstring& sLanguage);

protected:
    // "//" at column 0 of every line of the range (all of it: blank lines too); a range over
    // several lines that ends at column 0 leaves that last line alone.
    void CommentByLine(CCommentText& text, QM::Base::CTextRange range);
    // The caret's line wrapped in the two texts; the selection stays on its characters.
    void WrapCaretLine(CCommentText& text, const QM::Base::CTextRange& range, const std::wstring& sBefore,
                       const std::wstring& sAfter);
    // The selection wrapped in the handler's tokens, the selection kept where it was; nothing
    // when it holds the closing token (the new comment would end there) unless bLines, which
    // comments it line by line instead. False when nothing was done.
    bool WrapSelection(CCommentText& text, QM::Base::CTextRange range, bool bLines);

    // The three ways to uncomment at a point, tried in this order; the first that acts ends it.
    bool UncommentAtPoint(const QM::Base::CTextPoint& pt);
    bool RemoveBlockOnLine(const QM::Base::CTextPoint& pt);
    bool RemoveLineComment(const QM::Base::CTextPoint& pt);
    bool RemoveEnclosingBlock(const QM::Base::CTextPoint& pt);
    // The block comment that begins and ends inside the one-line selection loses its tokens.
    bool RemoveBlockInSelection(const QM::Base::CTextRange& range);
    // A selection over several lines: the block comment it is, or the line comments that open
    // its lines.
    void UncommentSelection(const QM::Base::CTextRange& range);

    QM::Editor::IViewEdit* m_pView = nullptr;
    std::wstring m_sOpen;
    std::wstring m_sClose;

private:
    // The parser document of the active document; null when there is none.
    std::shared_ptr<ISynxDocument> ActiveSynxDocument();
    // Whether the document's parse puts the position inside a comment.
    bool IsInComment(const QM::Base::CTextPoint& pt);
    // A token at pt opens a comment (the comment starts there); a token of that length at pt
    // closes one (the comment ends after it).
    bool Opens(const QM::Base::CTextPoint& pt);
    bool Closes(const QM::Base::CTextPoint& pt, std::size_t nLength);
    // The column of the last token on the line at or before nMax that opens (bOpen) or closes a
    // comment; none when there is none.
    std::optional<int> FindLast(const std::wstring& sLine, int y, const std::wstring& sToken, int nMax, bool bOpen);
    // The column of the first such token at or after nMin.
    std::optional<int> FindFirst(const std::wstring& sLine, int y, const std::wstring& sToken, int nMin, bool bOpen);
    // The first token closing a comment at or after the position, on its line or a later one.
    std::optional<QM::Base::CTextPoint> FindCloser(const QM::Base::CTextPoint& from);

    QM::SDK::IApplication* m_pApplication;
    std::vector<std::wstring> m_aLanguages;
};

class CPhpCommentHandler : public CCommentHandler
{
public:
    explicit CPhpCommentHandler(QM::SDK::IApplication* pApplication);
    void Comment(QM::Base::CTextRange range, bool bByLine) override;

protected:
    CPhpCommentHandler(QM::SDK::IApplication* pApplication, std::wstring sOpen, std::wstring sClose,
                       std::vector<std::wstring> aLanguages);
};

class CCSSCommentHandler : public CPhpCommentHandler
{
public:
    explicit CCSSCommentHandler(QM::SDK::IApplication* pApplication);
    // Block comments only; by line is the same.
    void Comment(QM::Base::CTextRange range, bool bByLine) override;
};

class CXMLCommentHandler : public CPhpCommentHandler
{
public:
    explicit CXMLCommentHandler(QM::SDK::IApplication* pApplication);
    // Block comments only, and none without a selection.
    void Comment(QM::Base::CTextRange range, bool bByLine) override;
    void Uncomment(QM::Base::CTextRange range) override;
};

using TCommentHandlers = std::vector<std::unique_ptr<CCommentHandler>>;

// A fresh list for one command: the PHP, CSS and XML handlers, in this order.
TCommentHandlers MakeCommentHandlerList(QM::SDK::IApplication* pApplication);

} // namespace QM::SyntaxParser
