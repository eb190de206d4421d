#pragma once
// Code validators paint the brackets and tags that the bracket parsers left unpaired
// in the "Editor:Invalid code" colour, straight into the characters of the editor
// buffer, and put back the colours they painted over before the text changes.
// The script validator serves PHP, JavaScript, CSS, LESS and SCSS; the XML
// validator HTML and XML. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class IReader;
class ISemanticParserBase;
class ISynxDocument;
struct SBracketKeeper;

// The characters a validator painted, each with its own colours from before, so that
// putting them back restores every character exactly.
class CCodeMarks
{
public:
    struct SCellColor
    {
        int nFlags = 0;
        Win::COLORREF crBack = 0;
        Win::COLORREF crText = 0;
        bool operator==(const SCellColor&) const = default;
    };
    struct SMark
    {
        QM::Base::CTextPoint from;
        QM::Base::CTextPoint to;
        // One per character of the range (line ends have none), in text order.
        std::vector<SCellColor> aOriginal;
        SCellColor painted;
    };

    // Saves the colours of the characters from..to of the host's text and paints them.
    void Mark(ISynxDocument* pDocument, const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
              const QM::SDK::SPrefColor& color);
    // Puts back the saved colours of every character that still shows the painted one (a
    // character the colorizer has coloured since keeps its new colour), then forgets them.
    void Restore(ISynxDocument* pDocument) noexcept;
    void Forget()
    {
        m_aMarks.clear();
        m_nPendingLines = 0;
    }

    // An edit of lines first..last is about to be made: the marks on those lines are put back
    // and redrawn (their characters move or go); the others stay painted, their characters
    // carry the colour along, and FollowEdit moves their places after the edit.
    void RestoreOnLines(ISynxDocument* pDocument, int nFirst, int nLast) noexcept;
    // Lines were inserted (nDelta > 0) or deleted (nDelta < 0) after line nLine: the marks below
    // it move with their text.
    void FollowEdit(int nLine, int nDelta) noexcept;
    // A deletion's line count, known before it and followed after it.
    void NotePendingLines(int nLine, int nDelta)
    {
        m_nPendingLine = nLine;
        m_nPendingLines = nDelta;
    }
    void FollowPendingLines() noexcept
    {
        FollowEdit(m_nPendingLine, m_nPendingLines);
        m_nPendingLines = 0;
    }

    // Brings the marks in step with the ranges to paint now: a mark over the same characters
    // whose characters all still show the painted colour stays as it is and is not redrawn;
    // the others are put back and the new ones painted, each redrawn on its own lines.
    void Update(ISynxDocument* pDocument,
                const std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>& aRanges,
                const QM::SDK::SPrefColor& color);
    const std::vector<SMark>& GetMarks() const { return m_aMarks; }

    // Redraws the lines the marks cover: each run of overlapping or neighbouring marks once,
    // never the lines between two marks far apart (an unpaired brace at each end of a large
    // file would otherwise have every keystroke lay out and recolour the whole text).
    void RedrawMarked(ISynxDocument* pDocument) const noexcept { RedrawLinesOf(pDocument, m_aMarks); }
    static void RedrawLinesOf(ISynxDocument* pDocument, const std::vector<SMark>& aMarks) noexcept;
    // Redraws the lines first..last of the host's active view.
    static void Redraw(ISynxDocument* pDocument, int nFirst, int nLast) noexcept;

private:
    // Puts back one mark's saved colours where its characters still show the painted one.
    static void RestoreOne(ISynxDocument* pDocument, const SMark& mark);
    // Whether every character of the mark still shows its painted colour.
    static bool StillPainted(ISynxDocument* pDocument, const SMark& mark);

    std::vector<SMark> m_aMarks;
    int m_nPendingLine = 0;
    int m_nPendingLines = 0;
};

// What the validators share: the invalid-code colour, the marks, and following the
// host's buffer and the colour scheme.
class CBracketCodeValidator : public QM::SDK::IComponent1<ISynxDocument>, public boost::signals2::trackable
{
public:
    explicit CBracketCodeValidator(QM::SDK::IApplication* pApp);
    ~CBracketCodeValidator() override;

    // Puts back the marks an edit of the host's text touches before the edit and moves the
    // others along with their text; forgets them when the whole text is replaced.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBracketCodeValidator"; }

    virtual void Validate() = 0;
    virtual void RestoreMarks();
    // Any edit of the host's text is about to be made.
    virtual void OnTextChanging() {}
    void ForgetMarks() { m_marks.Forget(); }
    // The scheme changed: paint again in its invalid-code colour.
    virtual void OnColorsChanged();

    const CCodeMarks& GetMarks() const { return m_marks; }

protected:
    // Paints every unpaired record of the language's bracket tree: its opening, or its closing
    // when it has no opening, or (bBothEnds) each end it has.
    void MarkUnpaired(const std::wstring& sLanguage, bool bBothEnds);
    // The first view reported: validate after every parse from then on.
    void OnViewAttached(QM::SDK::IView* pView);
    // The host's edits: the marks on the edited lines go back before, the others move after.
    void OnBeforeInsert(const QM::Editor::CTextIterator& pos, int nLength);
    void OnAfterInsert(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to);
    void OnBeforeDelete(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to);
    void OnAfterDelete();

    ISynxDocument* m_pDocument = nullptr;
    QM::SDK::IApplication* m_pApp;
    QM::SDK::IPreferenceVariable* m_pInvalidColor = nullptr;
    CCodeMarks m_marks;
    bool m_bSubscribed = false;
};

class CScriptCodeValidator : public CBracketCodeValidator
{
public:
    CScriptCodeValidator(QM::SDK::IApplication* pApp, std::shared_ptr<ISemanticParserBase> pParser);

    void InitComponent(ISynxDocument* pDocument) override;
    // Paints the unpaired brackets of the language; errors are dropped.
    void Validate() override;

private:
    std::shared_ptr<ISemanticParserBase> m_pParser;
};

class CXmlCodeValidator : public CBracketCodeValidator
{
public:
    CXmlCodeValidator(QM::SDK::IApplication* pApp, std::shared_ptr<ISemanticParserBase> pParser,
                      std::shared_ptr<IReader> pReader);

    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CXmlCodeValidator"; }
    // Paints both ends of every unpaired tag once per text state: after a parse that follows
    // an edit, or after a colour change.
    void Validate() override;
    // Also makes the next parse validate again.
    void RestoreMarks() override;
    void OnTextChanging() override { m_bValidated = false; }
    void OnColorsChanged() override;

private:
    std::shared_ptr<ISemanticParserBase> m_pParser;
    // Kept for the validator's lifetime.
    std::shared_ptr<IReader> m_pReader;
    bool m_bValidated = false;
};

} // namespace QM::SyntaxParser
