#pragma once
// Pair highlighting of a template language's brackets: the complete pair that the language's
// bracket parser keeps around the caret, drawn in the editor's pair-highlight colours and font,
// read from the preferences at every call so that a change shows at the next highlighting.

#include "Interface/SyntaxParser/IHighlightManager.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::PluginKit
{

class CGuestHighlightHandler : public QM::SyntaxParser::IHighlightHandler
{
public:
    // sLanguage: the keeper entry of the language's bracket pairs.
    CGuestHighlightHandler(QM::SyntaxParser::ISynxDocument* pDocument, QM::SDK::IApplication* pApp,
                           std::wstring sLanguage);
    ~CGuestHighlightHandler() override { m_nValid = 100; }

    // Nothing off a pair; on one, its opening bracket and then its closing bracket.
    std::vector<QM::SyntaxParser::SHighlightRange> GetPairs(const QM::Base::CTextPoint& ptCaret) override;
    // "Editor:Pair highlight" and "Editor:Pair highlight_fnt"; CCriticalError when the editor
    // did not register them.
    QM::SDK::SPrefColor GetHighlightColors() override;
    int GetHighlightFont() override;

    int m_nValid = 10;

private:
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sLanguage;
};

} // namespace QM::PluginKit
