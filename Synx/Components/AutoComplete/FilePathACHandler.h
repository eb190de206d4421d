#pragma once
// Completion of a file path typed inside a quoted string, in every language of the parser
// library: the list offers the entries of the folder named so far. An absolute folder is listed
// as typed; a relative one is looked for in the document's folder and then in each folder above
// it, so that a path written from a site's root is still found from a page deep inside the site.

#include "Interface/SyntaxParser/IACManager.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class IACItemFactory;
class ISynxDocument;

class CFilePathACHandler : public IACHandler
{
public:
    // Without an item factory the handler takes the parser component's at the first list, as
    // the program makes it only then.
    CFilePathACHandler(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, ISynxDocument* pDocument);
    ~CFilePathACHandler() override;
    CFilePathACHandler(const CFilePathACHandler&) = delete;
    CFilePathACHandler& operator=(const CFilePathACHandler&) = delete;

    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 0; }
    // Whether a path with a separator stands between the nearest quote before the caret on its
    // line and the caret, and names a folder that exists; keeps that folder for the list.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    // The entries of the folder the last context test found, folders marked as such.
    void CollectItems(TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return L"CFilePathACHandler"; }

    // The folder the last context test found; empty when none.
    const std::wstring& GetFolder() const { return m_sFolder; }

    // The existing path that sRelative names seen from sBase, or from the nearest folder above
    // sBase where it exists, up to the root: sBase itself is tried first ("/site/page.html" and
    // "a.css" try "/site/page.html/a.css", then "/site/a.css", then "/a.css"). "\" counts as
    // "/"; "." and ".." are resolved by the text alone, and ".." never climbs above the root.
    // Empty when it exists nowhere, and for an empty base.
    static std::wstring Resolve(const std::wstring& sBase, const std::wstring& sRelative);

    // The path text between the quote and the caret, blanks trimmed and "\" made "/", when the
    // caret's line holds a quote before the caret; false otherwise.
    static bool PathBeforeCaret(const std::wstring& sLineToCaret, std::wstring& sPath);
    // The folder a path text names for a document at sDocumentPath: false for no folder.
    static bool FolderOfPath(const std::wstring& sPath, const std::wstring& sDocumentPath, std::wstring& sFolder);

    int m_nValid = 10;

private:
    // The caret's line up to the caret; false when the document has no text there.
    bool LineToCaret(int x, int y, std::wstring& sLine);
    IACItemFactory* ItemFactory();

    QM::SDK::IApplication* m_pApplication;
    IACItemFactory* m_pFactory;
    ISynxDocument* m_pDocument;
    std::wstring m_sFolder;
    // The quote that opened the string the path stands in.
    wchar_t m_chQuote = L'"';
};

} // namespace QM::SyntaxParser
