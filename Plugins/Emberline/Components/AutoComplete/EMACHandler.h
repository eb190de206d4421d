#pragma once
// Emberline completion after an object arrow in a site's PHP code: `$this->` offers the
// properties the object table records for the file's `$this` (the core objects, the autoloaded
// libraries and models, what the file loads), `$this->load->` the members of the framework class
// the property holds, found in the code model, and inside a loader call's quoted argument
// (`$this->load->model('`) the names of the site's folders. One handler per PHP semantic parser
// of a document, held by the document's completion manager. User-interface thread only.

#include "Interface/SyntaxParser/IACManager.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"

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
class CPhpMember;
class IReader;
class ISynxDocument;
template <class T> class CCodeStructureTree;
} // namespace QM::SyntaxParser

class CEMACItemFactory;
class CEMLoaderItemsProvider;

// Finds the name a framework class is declared with in the code model: "loader" and "Loader"
// are the class EM_Loader (or Loader) when the model holds it, in whatever case it is written.
class CEMClassNameResolver
{
public:
    // Takes the code model's PHP tree and the parser component's regions (the storage's error
    // for a missing "IParserComponent").
    void Init(QM::SDK::IApplication* pApp);
    // The first class of the project (directly below the tree's root), else of a library, whose
    // name is the name or "em_" and the name, compared without case; empty when there is none.
    std::wstring Resolve(const std::wstring& sName) const;

private:
    QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* m_pTree = nullptr;
    QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
};

class CEMACHandler : public QM::SyntaxParser::IACHandler
{
public:
    enum EMode
    {
        NoContext = -1,
        ObjectProperties = 0,
        ClassMembers = 1,
        LoaderItems = 2,
    };

    CEMACHandler(std::shared_ptr<CEMObjectPropertiesTable> pObjects, const CEMClassNameResolver* pResolver,
                 CEMLoaderItemsProvider* pLoaderItems, CEMACItemFactory* pFactory);
    ~CEMACHandler() override;
    CEMACHandler(const CEMACHandler&) = delete;
    CEMACHandler& operator=(const CEMACHandler&) = delete;

    // Keeps both and the document's reader (the storage's error when it has none).
    void Attach(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument);

    // The double quote that opens a loader call's argument and the ">" of an arrow.
    bool IsTriggerChar(wchar_t& ch) override { return ch == L'"' || ch == L'>'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    // In PHP code only: the chain before the caret (the caret line and the ten lines above it)
    // decides the mode; a loader call's argument when no chain does.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CEMACHandler"; }

    // The mode of the text before a caret, from the member chain it ends in.
    int Classify(const std::wstring& sText);

    int GetMode() const { return m_nMode; }
    const std::wstring& GetClassName() const { return m_sClass; }
    const TEMPropertyMap& GetCandidates() const { return m_candidates; }

    int m_nValid = 10;

private:
    int m_nMode = NoContext;
    std::shared_ptr<CEMObjectPropertiesTable> m_pObjects;
    std::wstring m_sClass;
    TEMPropertyMap m_candidates;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    const CEMClassNameResolver* m_pResolver;
    CEMLoaderItemsProvider* m_pLoaderItems;
    CEMACItemFactory* m_pFactory;
};
