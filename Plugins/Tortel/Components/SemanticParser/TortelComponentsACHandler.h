#pragma once
// Completion of what a Tortel controller or model declares: after `$this->` inside a class, the
// models, components and helpers the class names in $uses, $components and $helpers; after
// `$this->Name->`, the members of the class behind the name (the model with its behaviours, the
// component NameComponent, the helper NameHelper), from the code model. One handler per PHP
// semantic parser of a document, held by the document's completion manager. User-interface
// thread.

#include "Interface/SyntaxParser/IACManager.h"

#include <map>
#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class ICSACItemsGetter;
class IReader;
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CTortelACItemFactory;
class CTortelComponentsSP;
class CTortelNameStore;

class CTortelComponentsACHandler : public QM::SyntaxParser::IACHandler
{
public:
    enum EMode
    {
        NoContext = -1,
        Names = 0,
        ClassMembers = 1,
        ModelMembers = 2,
    };

    // Raises CCriticalError "Error! No Php Synx!!!" for a document without a PHP semantic parser,
    // and the storage's error when the parser component or the document's reader is missing.
    CTortelComponentsACHandler(std::shared_ptr<CTortelComponentsSP> pComponents, CTortelACItemFactory* pFactory,
                               CTortelNameStore* pBehaviours, QM::SyntaxParser::ISynxDocument* pDocument,
                               QM::SyntaxParser::CDefRegions* pRegions, QM::SDK::IApplication* pApp);
    ~CTortelComponentsACHandler() override;
    CTortelComponentsACHandler(const CTortelComponentsACHandler&) = delete;
    CTortelComponentsACHandler& operator=(const CTortelComponentsACHandler&) = delete;

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'>'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    // PHP code inside a class whose components parser found declarations; the chain before the
    // caret, read over the caret line and the two lines above it, is $this or $this->Name.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CTortelComponentsACHandler"; }

    int GetMode() const { return m_nMode; }
    const std::wstring& GetClassName() const { return m_sClass; }
    const std::map<std::wstring, int>& GetNames() const { return m_names; }

    int m_nValid = 10;

private:
    CTortelNameStore* m_pBehaviours;
    QM::SyntaxParser::ICSACItemsGetter* m_pMembers = nullptr;
    CTortelACItemFactory* m_pFactory;
    std::shared_ptr<CTortelComponentsSP> m_pComponents;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhp;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    QM::SyntaxParser::CDefRegions* m_pRegions;
    std::map<std::wstring, int> m_names;
    int m_nMode = NoContext;
    std::wstring m_sClass;
};
