#pragma once
// The preview's class finder: one entry of class selectors per scanned document, keyed by the
// page that uses them. A page's own style blocks are keyed by the page itself; a ".css" file the
// page links (its first ".css" at the end of the link) is read and parsed for the finder when it
// is not open (no window of the program's), and its selectors are keyed by every page that
// links it; the sheet's own document stands in once the user opens it. The component
// rescans a document after each of its parses. Nothing is scanned or answered unless the finder
// has the component's UI manager. User-interface thread only.

#include "Interface/PagePeek/IClassFinder.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::PagePeek
{

class IUIManager;

class CClassFinder : public IClassFinder, public boost::signals2::trackable
{
public:
    static constexpr const char* kSource = "components\\ClassFinder\\ClassFinder";

    // One class selector.
    struct SClassItem
    {
        // The compound the class is in, as written: "ul.menu", ".menu", ".a.b".
        std::wstring m_sSelector;
        // The class's name, without its ".".
        std::wstring m_sClass;
        // Upper case; empty for none or "*".
        std::wstring m_sTag;
        // Whether the compound is the last of its selector (the one the rule styles).
        bool m_bLast = true;
        int m_nNumber = 0;
        int m_nStartColumn = 0, m_nStartLine = 0, m_nEndColumn = 0, m_nEndLine = 0;
    };
    struct SDocumentEntry
    {
        // Found in m_sDocument.
        std::vector<SClassItem> m_aItems;
        // The path of the page that uses the selectors (the document's own name for its own).
        std::wstring m_sKey;
        std::wstring m_sDocument;
    };

    CClassFinder(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocumentManager* pManager);
    ~CClassFinder() override;
    CClassFinder(const CClassFinder&) = delete;
    CClassFinder& operator=(const CClassFinder&) = delete;

    // Only the component's CUIManager opens the gate.
    void SetUIManager(IUIManager* pUIManager) { m_pUIManager = pUIManager; }

    // IClassFinder
    void OnDocumentChanged(QM::SDK::IDocument* pDocument) override;
    void ScanDocument(QM::SyntaxParser::ISynxDocument* pDocument) override;
    void FindClassesForTag(QM::SDK::IDocument* pDocument, const std::wstring& sTag) override;
    void CollectClasses(QM::SDK::IDocument* pDocument) override;
    int GetResultCount() override { return int(m_aResultNames.size()); }
    std::wstring GetResult(int nIndex, SClassResultPosition* pPosition) override;
    int GetClassNameCount() override { return int(m_aClassNames.size()); }
    std::wstring GetClassName(int nIndex) override;
    void Find(QM::SDK::IDocument* pDocument, const std::wstring& sClass) override;

    // The manager's new documents: those with an "HTML" or "CSS" parser are scanned after each
    // parse.
    void OnDocumentInitialized(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);
    void OnDocumentParsed(QM::SyntaxParser::ISynxDocument* pDocument);

    const std::vector<std::unique_ptr<SDocumentEntry>>& GetEntries() const { return m_aEntries; }
    // How many (page, sheet) links are recorded.
    std::size_t GetLinkCount() const { return m_aLinks.size(); }

    // Whether asking the document for that semantic parser succeeds.
    static bool HasLanguage(QM::SyntaxParser::ISynxDocument* pDocument, const std::wstring& sLanguage);

private:
    struct SLink
    {
        std::weak_ptr<QM::SyntaxParser::ISynxDocument> pPage;
        std::weak_ptr<QM::SyntaxParser::ISynxDocument> pSheet;
        std::wstring m_sSheetPath;
        // The finder's own reading of a sheet that is not open.
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pOwnedSheet;
        // The page path whose entry holds the classes of pOwnedSheet, which is never edited nor
        // parsed again: the page's next parses need not read its tree once more (empty: none).
        std::wstring m_sOwnedScannedFor;
    };

    bool IsOpen() const;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> Shared(QM::SyntaxParser::ISynxDocument* pDocument) const;
    // The paths of the live pages that link the sheet; a dead page's links go.
    std::vector<std::wstring> LinkingPages(QM::SyntaxParser::ISynxDocument* pSheet);
    void ScanLinks(QM::SyntaxParser::ISynxDocument* pPage);
    void OpenLinkedFile(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pPage, const std::wstring& sPagePath,
                        const std::wstring& sLink, std::vector<std::wstring>& aLinked);
    void ScanClasses(const std::wstring& sKey, QM::SyntaxParser::ISynxDocument* pDocument);
    void ClearResults();
    void AddResult(const SClassItem& item, const std::wstring& sDocument);

    QM::SDK::IApplication* m_pApp;
    QM::SyntaxParser::ISynxDocumentManager* m_pManager;
    IUIManager* m_pUIManager = nullptr;
    std::vector<std::wstring> m_aResultNames;
    // Start column, start line, end column, end line.
    std::vector<std::array<int, 4>> m_aResultPositions;
    std::vector<int> m_aResultNumbers;
    std::vector<SLink> m_aLinks;
    std::vector<std::unique_ptr<SDocumentEntry>> m_aEntries;
    std::vector<std::wstring> m_aClassNames;
    boost::signals2::scoped_connection m_initialized;
};

} // namespace QM::PagePeek
