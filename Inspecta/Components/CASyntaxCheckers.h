#pragma once
// The HTML and CSS checkers of a document's check: each reads one semantic tree of the driver's
// private document right after that document was parsed on the check thread, and posts the names
// the IDE's definitions do not know as one batch for the file. HTML: elements (2001) and the
// attributes an element does not allow (2002); CSS: the element names of selectors (2501) and
// property names (2502). Each finding covers the name that the tree node gives.

#include "Inspecta/Components/CACheckNames.h"
#include "Interface/Inspecta/ICAComponent.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynRegion;
class ISynxDocument;
struct SSemanticTreeNode;
template <class T> class tree;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

class CCADocParser;
class CCAErrorsManager;
class CHtmlCustomItemsKeeper;

// What both checkers share: the subscription to the private document's end of parse, their
// language's tree (the parser's own in a document made for the check, else a copy of the one its
// keeper stores), the walk below its root and the one batch they post.
class CCATreeChecker
{
public:
    virtual ~CCATreeChecker();
    CCATreeChecker(const CCATreeChecker&) = delete;
    CCATreeChecker& operator=(const CCATreeChecker&) = delete;

    // User-interface thread, between checks: the names the next walks look up (none: the walks
    // find nothing).
    void SetNames(std::shared_ptr<const SCACheckNames> pNames) { m_pNames = std::move(pNames); }
    // Whether the document's semantic parsers keep their trees themselves, as those of a document
    // made for the check do (ISynxDocumentManager::CreateReaderCheckDocument): the walk reads the
    // parser's tree, on the check thread that made it. Set once, before the first check.
    void SetTreesInParsers(bool bInParsers) { m_bTreesInParsers = bInParsers; }
    // The private document's end of parse, on the check thread. An error ends this check quietly.
    void OnDocumentParsed(QM::SyntaxParser::ISynxDocument* pDocument);

protected:
    CCATreeChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument, CCAErrorsManager* pErrors,
                   std::wstring sLanguage);
    // Appends the findings of the tree, whose first top-level node is the root walked below.
    virtual void Walk(const QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>& tree) = 0;
    // Throws CParseStopped once the driver's check was asked to stop: a walk looks between nodes.
    void LookAtStop() const;
    // A finding of that code on the node's name.
    void AddOnName(const QM::SyntaxParser::SSemanticTreeNode& node, int nCode);

    std::shared_ptr<const SCACheckNames> m_pNames;

private:
    CCADocParser* m_pDriver;
    CCAErrorsManager* m_pErrors;
    std::wstring m_sLanguage;
    bool m_bTreesInParsers = false;
    std::vector<SCAError> m_aFindings;
    boost::signals2::scoped_connection m_parsed;
};

class CHtmlSyntaxChecker : public CCATreeChecker
{
public:
    CHtmlSyntaxChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument, CCAErrorsManager* pErrors,
                       const CHtmlCustomItemsKeeper* pKeeper);

    // Whether the name is that of an autonomous custom element: a lower-case ASCII letter first
    // and a "-" in it, as the HTML Living Standard has them (its reserved names aside).
    static bool IsCustomElementName(const std::wstring& sLowerName);

protected:
    void Walk(const QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>& tree) override;

private:
    const CHtmlCustomItemsKeeper* m_pKeeper;
};

class CCssSyntaxChecker : public CCATreeChecker
{
public:
    // pRegions: the region kinds of a property name and of a selector's element name.
    CCssSyntaxChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument, CCAErrorsManager* pErrors,
                      QM::SyntaxParser::CDefRegions* pRegions);

protected:
    void Walk(const QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>& tree) override;

private:
    const QM::SyntaxParser::ISynRegion* m_pPropertyName = nullptr;
    const QM::SyntaxParser::ISynRegion* m_pElementName = nullptr;
};

} // namespace QM::Inspecta
