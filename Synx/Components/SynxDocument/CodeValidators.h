#pragma once
// Code validators paint the brackets and tags that the bracket parsers left unpaired
// in the "Editor:Invalid code" colour, straight into the characters of the editor
// buffer, and put back the colours they painted over before the text changes.
// The script validator serves PHP, JavaScript, CSS, LESS and SCSS; the XML
// validator HTML and XML. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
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
    void Forget() { m_aMarks.clear(); }
    const std::vector<SMark>& GetMarks() const { return m_aMarks; }

    // Redraws the lines the marks cover: each run of overlapping or neighbouring marks once,
    // never the lines between two marks far apart (an unpaired brace at each end of a large
    // file would otherwise have every keystroke lay out and recolour the whole text).
    void RedrawMarked(ISynxDocument* pDocument) const noexcept { RedrawLinesOf(pDocument, m_aMarks); }
    static void RedrawLinesOf(ISynxDocument* pDocument, const std::vector<SMark>& aMarks) noexcept;
    // Redraws the lines first..last of the host's active view.
    static void Redraw(ISynxDocument* pDocument, int nFirst, int nLast) noexcept;

private:
    std::vector<SMark> m_aMarks;
};

// What the validators share: the invalid-code colour, the marks, and following the
// host's buffer and the colour scheme.
class CBracketCodeValidator : public QM::SDK::IComponent1<ISynxDocument>, public boost::signals2::trackable
{
public:
    explicit CBracketCodeValidator(QM::SDK::IApplication* pApp);
    ~CBracketCodeValidator() override;

    // Puts the marks back before every edit of the host's text, forgets them when the whole
    // text is replaced.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBracketCodeValidator"; }

    virtual void Validate() = 0;
    virtual void RestoreMarks();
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
    void OnColorsChanged() override;

private:
    std::shared_ptr<ISemanticParserBase> m_pParser;
    // Kept for the validator's lifetime.
    std::shared_ptr<IReader> m_pReader;
    bool m_bValidated = false;
};

} // namespace QM::SyntaxParser
