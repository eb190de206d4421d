#pragma once
// The comment handlers of a parser document, one per language it holds: live consumers of its
// parser's regions that record where that language's comments lie (the comment areas), keep
// them in step with edits, and answer whether a position lies inside a comment. They are also
// the document's comment manager's handlers: comment, comment by line and uncomment a view's
// selection, respecting the recorded areas (block comments do not nest, so a selection that
// touches one is commented line by line; uncommenting strips exactly the comments it touches).

#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IStepEditFollower.h"
#include "Lib/buffer/TextRange.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CCommentText;
class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;

// One comment: from the first character of its opening token to the end of its closing token
// (or of its text, while it is not closed).
struct SCommentArea
{
    QM::Base::CTextPoint start;
    QM::Base::CTextPoint end;
    int nClosed = 0;

    friend bool operator==(const SCommentArea&, const SCommentArea&) = default;
};

// The region kinds a language's lexer reports a comment with.
struct SCommentKinds
{
    std::vector<ISynRegion*> aOpen;
    std::vector<ISynRegion*> aText;
    std::vector<ISynRegion*> aClose;
};

class CVectorCommentRegion : public IStateRegionHandler, public IStepEditFollower, public ICommentHandler
{
public:
    // Joins the parser's live consumers; leaves them again when destroyed.
    CVectorCommentRegion(std::shared_ptr<IParser> pParser, SCommentKinds kinds);
    ~CVectorCommentRegion() override;
    CVectorCommentRegion(const CVectorCommentRegion&) = delete;
    CVectorCommentRegion& operator=(const CVectorCommentRegion&) = delete;

    // IStateRegionHandler. A full parse records the areas anew. A re-parse after an edit moves
    // the areas with the text, then the comments of the re-lexed stretch replace the areas it
    // touched. The edits of an undo or redo step share one delivery, in which each run of the
    // step is followed so (OnStepEdit).
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    // IStepEditFollower: the run before ends as a run of its own would, and this one begins.
    void OnStepEdit(const SChangedRange& edit) override;

    // ICommentHandler: true when an area starts strictly before the position and ends
    // strictly after it.
    bool IsInComment(const QM::Base::CTextPoint* pPos) override;

    // The strict test of IsInComment against a list of areas.
    static bool IsPointInArea(const QM::Base::CTextPoint& pt, const std::vector<SCommentArea>& aAreas);
    // True when an area holds the range's begin (start <= begin < end) or starts strictly
    // inside the range.
    static bool RangeTouchesArea(const QM::Base::CTextRange& range, const std::vector<SCommentArea>& aAreas);

    // The areas, in text order.
    const std::vector<SCommentArea>& GetAreas() const { return m_aAreas; }

protected:
    // The areas the range touches (RangeTouchesArea), in text order.
    std::vector<SCommentArea> TouchedAreas(const QM::Base::CTextRange& range) const;
    // Removes the tokens of the touched areas from the text of the widened range and selects
    // what is left; nothing when the range touches none.
    void StripTouched(CCommentText& text, QM::Base::CTextRange range) const;
    // Removes the tokens of one area from sText, where the area spans nStart to nEnd; the text
    // of the area must begin with its opening token, else nothing is removed. Answers how many
    // characters went.
    virtual std::size_t StripArea(const SCommentArea& area, std::wstring& sText, std::size_t nStart,
                                  std::size_t nEnd) const = 0;
    // One undo step replacing the range by the text, which is then selected: the end that
    // bEndMoved had moved back one character goes forward one again, and a selection made
    // backwards stays backwards.
    static void ReplaceAndSelect(CCommentText& text, const QM::Base::CTextRange& range, const std::wstring& sText,
                                 bool bEndMoved, bool bBackwards);
    // Removes the opening token that begins at nStart, and the closing one that ends at nEnd
    // when the comment is closed and ends with it.
    static std::size_t StripTokens(std::wstring& sText, std::size_t nStart, std::size_t nEnd, bool bClosed,
                                   const std::wstring& sOpen, const std::wstring& sClose);

private:
    enum class ERun
    {
        None,
        Full,
        Edit,
        Step,
    };

    void Record(const SStateRegion& region, std::vector<SCommentArea>& aAreas);
    // Where the comment token of an opening region starts: after the blanks the lexer joins to it.
    QM::Base::CTextPoint TokenStart(const SStateRegion& region) const;
    // Moves the areas with an edit; areas it broke are marked to go.
    void FollowEdit(const SChangedRange& change);
    // The comments of the re-lexed stretch take the place of the areas it touched.
    void MergeStretch();
    // The run under way ends: the areas are whole and in text order again.
    void EndRun();

    std::shared_ptr<IParser> m_pParser;
    SCommentKinds m_kinds;
    std::vector<SCommentArea> m_aAreas;
    // The areas an edit broke (their indexes into m_aAreas, ascending), dropped once the
    // re-lexed stretch is in.
    std::vector<std::size_t> m_aBroken;
    std::shared_ptr<IReader> m_pReader;
    ERun m_eRun = ERun::None;
    bool m_bOpen = false;
    // The re-lexed stretch of an edit and the comments it holds.
    std::vector<SCommentArea> m_aStretch;
    bool m_bStretch = false;
    QM::Base::CTextPoint m_ptStretchStart;
    QM::Base::CTextPoint m_ptStretchEnd;
};

// The handlers of the languages with "/*" "*/" block comments and "//" line comments: they act
// only on selections inside their language's code areas.
class CPhpLickeCommentHandler : public CVectorCommentRegion
{
public:
    // sLanguage names the code areas of the handler's language ("PHP", "JS", "CSS", "SCSS",
    // "LESS"); the document's structures keeper holds them.
    CPhpLickeCommentHandler(std::shared_ptr<IParser> pParser, SCommentKinds kinds, std::wstring sLanguage,
                            std::weak_ptr<ISynxDocument> pDocument);

    // A block comment around the selection, unless it touches a recorded comment or holds a
    // closing token: then line comments. False when the selection is not inside the language.
    bool CommentLines(QM::Editor::IViewEdit* pView) override;
    // "//" before the selection's lines, from where the language's code begins on the first.
    bool CommentLinesByLine(QM::Editor::IViewEdit* pView) override;
    void UncommentLines(QM::Editor::IViewEdit* pView) override;

    const std::wstring& GetLanguage() const { return m_sLanguage; }

protected:
    // Both ends inside one code area of the language.
    bool IsInLanguage(const QM::Base::CTextRange& range) const;
    // Plain CSS has no line comment.
    bool HasLineComments() const { return m_sLanguage != L"CSS"; }
    std::size_t StripArea(const SCommentArea& area, std::wstring& sText, std::size_t nStart,
                          std::size_t nEnd) const override;

private:
    std::wstring m_sLanguage;
    std::weak_ptr<ISynxDocument> m_pDocument;
};

class CPhpVectorRegion : public CPhpLickeCommentHandler
{
public:
    CPhpVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions, std::weak_ptr<ISynxDocument> pDocument);
    std::wstring GetHandlerName() override { return L"CPhpVectorRegion"; }
};

class CJSVectorRegion : public CPhpLickeCommentHandler
{
public:
    CJSVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions, std::weak_ptr<ISynxDocument> pDocument);
    std::wstring GetHandlerName() override { return L"CJSVectorRegion"; }
};

// Style sheets: CSS, and the LESS and SCSS dialects, which also have line comments.
class CCSSVectorRegion : public CPhpLickeCommentHandler
{
public:
    CCSSVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions, std::wstring sLanguage,
                     std::weak_ptr<ISynxDocument> pDocument);
    std::wstring GetHandlerName() override { return L"CCSSVectorRegion"; }
};

// XML: "<!--" "-->" only; commenting by line makes one block comment.
class CXmlVectorRegion : public CVectorCommentRegion
{
public:
    CXmlVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions);

    bool CommentLines(QM::Editor::IViewEdit* pView) override;
    bool CommentLinesByLine(QM::Editor::IViewEdit* pView) override;
    void UncommentLines(QM::Editor::IViewEdit* pView) override;
    std::wstring GetHandlerName() override { return L"CXmlVectorRegion"; }

protected:
    std::size_t StripArea(const SCommentArea& area, std::wstring& sText, std::size_t nStart,
                          std::size_t nEnd) const override;
};

// HTML: as XML, for selections with an end inside the page's markup.
class CHtmlVectorRegion : public CXmlVectorRegion
{
public:
    CHtmlVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions, std::weak_ptr<ISynxDocument> pDocument);

    bool CommentLines(QM::Editor::IViewEdit* pView) override;
    bool CommentLinesByLine(QM::Editor::IViewEdit* pView) override;
    std::wstring GetHandlerName() override { return L"CHtmlVectorRegion"; }

private:
    bool IsInHtml(const QM::Base::CTextRange& range) const;

    std::weak_ptr<ISynxDocument> m_pDocument;
};

} // namespace QM::SyntaxParser
