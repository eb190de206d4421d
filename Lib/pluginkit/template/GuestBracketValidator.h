#pragma once
// The bracket validator of a template language: after every parse of a document that a view
// shows, the brackets the language's bracket parser left without a partner are painted in the
// "Editor:Invalid code" colours straight into the host's characters. Every painted character
// gets its own colours back before any edit of the text, so that no paint outlives the text it
// was found in; a whole new text (a reload) drops the marks unpainted; a change of the colour
// scheme paints them again in the new colours at once. User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Lib/SynxBase/CodeMarks.h"

#include <boost/signals2/trackable.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
class IView;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::PluginKit
{

class CGuestBracketValidator : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>,
                               public boost::signals2::trackable
{
public:
    // Follows the parser component's colour scheme ("Can't find component IParserComponent"
    // when the program has none) and keeps the invalid-code preference.
    CGuestBracketValidator(QM::SDK::IApplication* pApp, std::wstring sLanguage, std::wstring sName);
    // The marks go unpainted: their text goes with the document.
    ~CGuestBracketValidator() override;

    // Hears the document's first view and the host buffer's edits and resets.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return m_sName; }

    // The first view: validation follows every parse from now on.
    void OnViewAttached(QM::SDK::IView* pView);
    // Paints the unpaired brackets the keeper holds now: of a pair without a partner, its
    // opening, or its closing when it has none. Marks of the last validation that still stand
    // over the same characters in the same colour stay; the others get their colours back
    // first. Errors end it quietly, with the marks made so far kept.
    void Validate();
    // Puts back every painted character's own colours, then forgets the marks.
    void RestoreMarks();
    // Forgets the marks without painting (the text they were over is gone).
    void ForgetMarks() { m_marks.Forget(); }
    void OnColorsChanged();

    const QM::SyntaxParser::CCodeMarks& GetMarks() const { return m_marks; }
    bool IsValidating() const { return m_bViewHooked; }

private:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sLanguage;
    std::wstring m_sName;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    QM::SDK::IPreferenceVariable* m_pInvalidCode = nullptr;
    QM::SyntaxParser::CCodeMarks m_marks;
    bool m_bViewHooked = false;
};

} // namespace QM::PluginKit
