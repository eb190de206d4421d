#pragma once
// Code validators paint the brackets and tags that the bracket parsers left unpaired
// in the "Editor:Invalid code" colour, straight into the characters of the editor
// buffer, and put back the colours they painted over before the text changes.
// The script validator serves PHP, JavaScript, CSS, LESS and SCSS; the XML
// validator HTML and XML. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/SynxBase/CodeMarks.h"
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
    // Paints both ends of every unpaired tag once per text state: after the parses that follow
    // an edit, up to the first that leaves no edit awaiting a pass, or after a colour change.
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
