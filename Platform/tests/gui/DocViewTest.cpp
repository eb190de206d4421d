// A template's documents looked up by path: the index it keeps answers as a walk of every
// document would, through adding, removing, renaming and emptying documents in any order.
#include "Win/Gui/DocView.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Win;

namespace
{

// What the lookup must give: the first listed document whose path equals sPath.
CDocument* FirstByWalk(const CDocTemplate& docTemplate, const std::wstring& sPath)
{
    for (CDocument* pDocument : docTemplate.GetDocuments())
        if (PathsEqual(pDocument->GetPathName(), sPath))
            return pDocument;
    return nullptr;
}

CDocument* FirstByIndex(const CDocTemplate& docTemplate, const std::wstring& sPath)
{
    for (CDocument* pDocument : docTemplate.DocumentsMaybeAt(sPath))
        if (PathsEqual(pDocument->GetPathName(), sPath))
            return pDocument;
    return nullptr;
}

// Paths that are equal without being the same text, share file names in other folders, or
// have no last name to key them by.
const std::vector<std::wstring> kPaths{
    L"/p/a.php", L"/p/./a.php", L"/p/q/../a.php", L"/q/a.php", L"/p/b.php", L"/p/A.php",
    L"/p/q/..",  L"/p/q/.",     L"/p",            L"/p/",      L"",         L"a.php"};

} // namespace

TEST(DocTemplateIndexTest, LookupsAnswerAsAWalkThroughRandomChanges)
{
    CDocTemplate docTemplate(nullptr, nullptr);
    std::vector<std::unique_ptr<CDocument>> aOwned;
    std::mt19937 random(20261219);
    auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    for (int nStep = 0; nStep < 3000; ++nStep)
    {
        switch (pick(6))
        {
        case 0: // a new document, named before or after it is listed
        {
            auto pDocument = std::make_unique<CDocument>();
            const bool bNamedFirst = pick(2) == 0;
            if (bNamedFirst)
                pDocument->SetPathName(kPaths[pick(kPaths.size())], false);
            docTemplate.AddDocument(pDocument.get());
            if (!bNamedFirst)
                pDocument->SetPathName(kPaths[pick(kPaths.size())], false);
            aOwned.push_back(std::move(pDocument));
            break;
        }
        case 1: // saved under another name
        case 2:
            if (!aOwned.empty())
                aOwned[pick(aOwned.size())]->SetPathName(kPaths[pick(kPaths.size())], false);
            break;
        case 3: // emptied as a new document
            if (!aOwned.empty())
                aOwned[pick(aOwned.size())]->OnNewDocument();
            break;
        case 4: // deleted: it leaves the list itself
            if (!aOwned.empty())
                aOwned.erase(aOwned.begin() + std::ptrdiff_t(pick(aOwned.size())));
            break;
        case 5: // taken off the list and put back at its end
            if (!aOwned.empty())
            {
                CDocument* pDocument = aOwned[pick(aOwned.size())].get();
                docTemplate.RemoveDocument(pDocument);
                docTemplate.AddDocument(pDocument);
            }
            break;
        }
        for (const std::wstring& sPath : kPaths)
            ASSERT_EQ(FirstByIndex(docTemplate, sPath), FirstByWalk(docTemplate, sPath))
                << "step " << nStep << ", path \"" << std::string(sPath.begin(), sPath.end()) << '"';
    }
    // Every document deleted: nothing is found any more.
    aOwned.clear();
    EXPECT_TRUE(docTemplate.GetDocuments().empty());
    for (const std::wstring& sPath : kPaths)
        EXPECT_TRUE(docTemplate.DocumentsMaybeAt(sPath).empty());
}
