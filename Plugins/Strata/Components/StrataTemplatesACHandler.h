#pragma once
// "$" in an action's template ("<action>Success.php" in a module's "templates" folder) offers the
// properties the module's action assigned on $this, then the four variables the framework gives
// every template.

#include "Interface/SyntaxParser/IACManager.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class IReader;
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CStrataActionStore;

class CStrataTemplatesACHandler : public QM::SyntaxParser::IACHandler
{
public:
    // Raises CCriticalError "Error! No Php Synx!!!" for a document without a PHP semantic parser.
    CStrataTemplatesACHandler(CStrataActionStore* pActions, std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                              QM::SDK::IApplication* pApp, Win::HICON hIcon);
    ~CStrataTemplatesACHandler() override;

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'$'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CStrataTemplatesACHandler"; }

    // The caret right after "$", or in or right after a word that directly follows a "$".
    bool IsDollarContext(int x, int y);
    const std::vector<std::wstring>& GetNames() const { return m_aNames; }

    int m_nValid = 10;

private:
    CStrataActionStore* m_pActions = nullptr;
    Win::HICON m_hIcon = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhp;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    std::vector<std::wstring> m_aNames;
    QM::SDK::IApplication* m_pApp = nullptr;
};
