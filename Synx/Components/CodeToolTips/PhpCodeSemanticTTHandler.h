#pragma once
// PHP's code tips: the description the code model holds for a PHP constant of the word's name
// (a built-in one from the completion table, a project's from its documentation comment).

#include "Synx/Components/CodeToolTips/CodeSemanticToolTipManager.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class ICodeStructure;
class IParserComponent;

class CPhpCodeSemanticTTHandler : public CCodeSemanticTTHandler
{
public:
    // Takes the code model and the default regions of the application's parser component;
    // CCriticalError when the application has none.
    explicit CPhpCodeSemanticTTHandler(QM::SDK::IApplication* pApplication);

    // In a PHP area, the description of the constant named by the word (without the blanks at its
    // ends), as HTML; empty for another language, a name no constant bears and a constant
    // without description.
    std::wstring GetText(std::wstring sWord, std::wstring sLanguage) override;

private:
    // The component owns both: they serve while it lives.
    std::weak_ptr<IParserComponent> m_pComponent;
    ICodeStructure* m_pCodeStructure = nullptr;
    CDefRegions* m_pDefRegions = nullptr;
};

} // namespace QM::SyntaxParser
