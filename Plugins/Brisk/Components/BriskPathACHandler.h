#pragma once
// Completion of the framework's dotted path aliases in PHP code: after "application.components."
// the list offers the files and folders of the project's components folder, each file without
// its last extension. The first word is turned into a folder by the path-alias resolver; every
// further word is a sub-folder. The handler answers ahead of the PHP completion (priority 10), so
// while it has entries the list shows only those.
//
// The completion manager calls IsInContext and then, for the same position, one of the
// collecting operations: IsInContext finds the names, the collecting operations hand them out.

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
class IACItemFactory;
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Brisk
{

class CBriskPathAliasResolver;

class CBriskPathACHandler : public QM::SyntaxParser::IACHandler
{
public:
    // Raises the storage's error without "IParserComponent" or the document's "IReader".
    CBriskPathACHandler(CBriskPathAliasResolver* pResolver, QM::SyntaxParser::ISynxDocument* pDocument,
                        QM::SDK::IApplication* pApp, Win::HICON hIcon);
    ~CBriskPathACHandler() override;

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'.'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 10; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem) override
    {
        CollectItems(aOut, x, y);
    }
    std::wstring GetName() override { return L"CBriskPathACHandler"; }

    // The entries of the folder that the words name (the alias first, then the sub-folders in
    // typing order), added to the candidates: names without their last extension, in the
    // listing's order; hidden entries and names that begin with a delimiter are left out.
    void ListAliasFolder(const std::vector<std::wstring>& aWords);
    const std::vector<std::wstring>& GetCandidates() const { return m_aCandidates; }
    // The words of the dotted path that ends the text (blanks and the word being typed after its
    // last dot passed over), the alias first; none without a dot there. A path that starts the
    // text keeps its first word.
    static std::vector<std::wstring> AliasWords(const std::wstring& sText);

    int m_nValid = 10;

private:
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    QM::SyntaxParser::IACItemFactory* m_pFactory = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskPathAliasResolver* m_pResolver = nullptr;
    Win::HICON m_hIcon = nullptr;
    std::vector<std::wstring> m_aCandidates;
};

} // namespace Brisk
