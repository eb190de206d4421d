#pragma once
// The style sheets that open pages link, kept in the code model's CSS tree so that completion
// in those pages knows their selectors: a sheet seen for the first time is parsed into the tree
// (or its open document is used as it is), every (page, sheet) pair is counted once, and when
// the last page that links a sheet closes, the sheet's members leave the tree again. A sheet
// linked again after that is parsed again.

#include "Interface/SyntaxParser/ILinkedStyleSheets.h"
#include "Lib/PhpMember/PhpMember.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

template <class T> class CCodeStructureTree;
class ISynxDocument;
class ISynxDocumentManager;

class CCSSCodeStructureHandler : public ILinkedStyleSheets, public boost::signals2::trackable
{
public:
    // pManager null: the manager of the application's parser component.
    CCSSCodeStructureHandler(CCodeStructureTree<CPhpMember>* pCssTree, QM::SDK::IApplication* pApplication,
                             ISynxDocumentManager* pManager = nullptr);
    ~CCSSCodeStructureHandler() override;
    CCSSCodeStructureHandler(const CCSSCodeStructureHandler&) = delete;
    CCSSCodeStructureHandler& operator=(const CCSSCodeStructureHandler&) = delete;

    // A link text of the page at sDocPath. Only a text ending in ".css" (in small letters) is
    // followed; it is resolved against the page's folder and those above it, and a link to no
    // existing file is ignored.
    void AddLinkedStyleSheet(const std::wstring& sDocPath, const std::wstring& sLink) override;

    // Listens for the document's closing and for a new path.
    void OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument);
    // The document of that path closed.
    void OnDocumentClosed(const std::wstring& sPath);

    // How many more (page, sheet) pairs than one name the sheet; -1 when none does.
    int GetReferenceCount(const std::wstring& sSheet) const;
    // The sheets the page links, in path order.
    std::vector<std::wstring> GetLinkedSheets(const std::wstring& sDocPath) const;

private:
    void OnHostClosing(ISynxDocument* pDocument, QM::SDK::IDocument* pHost);
    void OnHostPathChanged(ISynxDocument* pDocument, QM::SDK::IDocument* pHost, const std::wstring& sOldPath);
    // Whether the editor has the file open: its members are its document's then.
    bool IsOpen(const std::wstring& sPath) const;
    // The sheet read from its file into the tree, once the closing that asked for it is over.
    void ReadAgainLater(const std::wstring& sSheet);

    CCodeStructureTree<CPhpMember>* m_pCssTree;
    QM::SDK::IApplication* m_pApplication;
    ISynxDocumentManager* m_pManager = nullptr;
    // Page -> sheet, several sheets per page.
    std::multimap<std::wstring, std::wstring> m_links;
    // Sheet -> one less than the pairs that name it.
    std::map<std::wstring, unsigned> m_references;
    boost::signals2::scoped_connection m_created;
    // Cleared when the handler goes, so that work posted for later finds it gone.
    std::shared_ptr<CCSSCodeStructureHandler*> m_pSelf;
};

} // namespace QM::SyntaxParser
