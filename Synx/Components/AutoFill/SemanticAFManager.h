#pragma once
// The semantic auto-fill manager of a parser document ("ISemanticAFManager"): after the editor's
// own auto-fill has seen a typed character, it asks the document's language-aware handlers in
// the order the document factory registered them, until one takes the character. With the
// editor's "Auto fill" switched off nobody is asked.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{
class ISettings;
}

namespace QM::SyntaxParser
{

class ISynxDocument;

class CSemanticAFManager : public ISemanticAFManager, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // Keeps the settings of the application's editor component ("IEditor"); without an
    // application or an editor no handler is ever asked.
    explicit CSemanticAFManager(QM::SDK::IApplication* pApplication);
    ~CSemanticAFManager() override;
    CSemanticAFManager(const CSemanticAFManager&) = delete;
    CSemanticAFManager& operator=(const CSemanticAFManager&) = delete;

    void InitComponent(ISynxDocument* pDocument) override { m_pDocument = pDocument; }
    std::wstring GetComponentName() override { return L"ISemanticAFManager"; }

    void AddHandler(std::shared_ptr<ISemanticAFHandler> pHandler) override;
    void RemoveHandler(std::shared_ptr<ISemanticAFHandler> pHandler) override;
    // A handler's exception ends the round and goes to the caller.
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;

    const std::vector<std::shared_ptr<ISemanticAFHandler>>& GetHandlers() const { return m_aHandlers; }
    ISynxDocument* GetDocument() const { return m_pDocument; }

    int m_nValid = QM::Base::kValidAlive;

private:
    std::vector<std::shared_ptr<ISemanticAFHandler>> m_aHandlers;
    QM::Editor::ISettings* m_pSettings = nullptr;
    ISynxDocument* m_pDocument = nullptr;
};

} // namespace QM::SyntaxParser
