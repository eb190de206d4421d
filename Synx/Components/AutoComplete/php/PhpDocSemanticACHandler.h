#pragma once
// Completion inside PHP doc comments: after "@" it offers the PHPDoc commands the code model
// knows. It is asked before the other handlers of a PHP document (priority 5) and is in context
// only inside a doc comment that the document's PHPDoc parser has published.

#include "Interface/SyntaxParser/IACManager.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CPhpDocSemanticParser;
class ICodeStructure;

class CPhpDocSemanticACHandler : public IACHandler
{
public:
    // The application is kept for the plug-ins' sake; the commands come from the code
    // structure's members getter.
    CPhpDocSemanticACHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<CPhpDocSemanticParser> pParser,
                             ICodeStructure* pCodeStructure);
    ~CPhpDocSemanticACHandler() override;
    CPhpDocSemanticACHandler(const CPhpDocSemanticACHandler&) = delete;
    CPhpDocSemanticACHandler& operator=(const CPhpDocSemanticACHandler&) = delete;

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'@'; }
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 5; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return L"CPhpDocSemanticACHandler"; }

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApplication;
    std::shared_ptr<CPhpDocSemanticParser> m_pParser;
    ICodeStructure* m_pCodeStructure;
};

} // namespace QM::SyntaxParser
