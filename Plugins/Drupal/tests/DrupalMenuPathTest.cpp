// The menu-path index kept in the project file: the record's data string, the stored element
// with hostile paths, the loader's read, drop and write against a project manager that keeps its
// elements, and the store filled and read from two threads at once.

#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"

#include "Lib/testing/FakeProjectory.h"
#include "Lib/xml/XmlStrictReader.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Drupal::MenuPathMap;
using Drupal::SMenuPathRecord;

// A project manager that keeps the elements written into its file and lists a fixed set of files.
class CKeepingProject : public QM::Testing::CFakeProjectory
{
public:
    void WriteProjectNode(const std::wstring& sMarkup, const std::wstring& sName) override { m_nodes[sName] = sMarkup; }
    std::wstring ReadProjectNode(const std::wstring& sName) override
    {
        const auto it = m_nodes.find(sName);
        return it == m_nodes.end() ? std::wstring() : it->second;
    }
    void GetFiles(std::vector<std::wstring>& aFiles) override { aFiles.insert(aFiles.end(), m_aFiles.begin(), m_aFiles.end()); }

    std::map<std::wstring, std::wstring> m_nodes;
    std::vector<std::wstring> m_aFiles;
};

TEST(DrupalMenuPath, TheDataStringReadsBackWhateverTheFileHolds)
{
    const SMenuPathRecord aRecords[] = {
        {L"/site/sites/all/modules/m/m.module", L"m_page", 11, 2, 20, 2},
        {L"/site/a;b/c;1;2;3;4;/m.module", L"m_form", 0, 0, 7, 9},
        {L"/site/\"q\" & <t>/m.module", L"drupal_get_form", 3, 100000, 4, 100000},
        {L"", L"f", -1, 0, 0, 0},
    };
    for (const SMenuPathRecord& record : aRecords)
    {
        const std::wstring sData = Drupal::FormatMenuPathData(record);
        const std::optional<SMenuPathRecord> back = Drupal::ParseMenuPathData(sData);
        ASSERT_TRUE(back.has_value()) << std::string(sData.begin(), sData.end());
        EXPECT_EQ(*back, record);
    }
    EXPECT_EQ(Drupal::FormatMenuPathData(aRecords[0]), L"/site/sites/all/modules/m/m.module;m_page;11;2;20;2;")
        << "the form other installs read";
    for (const wchar_t* szBroken : {L"", L"no semicolons", L"f;g;1;2;3;4", L"g;1;2;3;4;"})
        EXPECT_FALSE(Drupal::ParseMenuPathData(szBroken).has_value()) << std::wstring_view(szBroken).size();
}

TEST(DrupalMenuPath, TheProjectsEntriesAreStoredAndReadBackAndChangedFilesLoseTheirs)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalMenuPathCSLoader loader(store);
    CKeepingProject project;
    const std::wstring sModule = L"/site/sites/all/modules/my;mod/my.module";
    const std::wstring sOther = L"/site/modules/other/other.module";
    const std::wstring sElsewhere = L"/elsewhere/x.module";
    project.m_aFiles = {sModule, sOther};
    const MenuPathMap entries = {
        {L"admin/x", {sModule, L"mymod_form", 14, 2, 23, 2}},
        {L"a \"b\" & <c>;d", {sModule, L"mymod_page", 8, 5, 25, 5}},
        {L"other/page", {sOther, L"other_page", 8, 3, 20, 3}},
        {L"far/away", {sElsewhere, L"x_page", 1, 1, 9, 1}},
    };
    store.Merge(entries);
    EXPECT_EQ(store.GetPathFunctions().size(), 4u) << "a file opened from elsewhere is shown";

    loader.OnProjectDataCleared(&project);
    EXPECT_TRUE(store.Copy().empty());
    ASSERT_EQ(project.m_nodes.count(L"dplmenupath"), 1u);
    const std::wstring& sElement = project.m_nodes[L"dplmenupath"];
    EXPECT_EQ(sElement.find(sElsewhere), std::wstring::npos) << "but not stored";
    EXPECT_EQ(sElement.rfind(L"<dplmenupath>\n", 0), 0u);

    // Reopened unchanged: the same index, and no file needs a parse for it.
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    MenuPathMap expected = entries;
    expected.erase(L"far/away");
    EXPECT_EQ(store.Copy(), expected);
    EXPECT_FALSE(loader.NeedsReparse(sModule));

    // A file changed outside the program loses its entries until it is parsed again; the
    // path equality is the layer's, so another letter case is another file.
    store.Clear();
    project.m_changes.aChanged = {sOther, L"/SITE/sites/all/modules/my;mod/my.module"};
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    MenuPathMap withoutOther = expected;
    withoutOther.erase(L"other/page");
    EXPECT_EQ(store.Copy(), withoutOther);

    // A missing or broken element: every file is parsed again, the store left as it is.
    for (const wchar_t* szElement : {L"", L"<dplmenupath><drupalfile name=\"x\"><pathfunc path=\"p\""})
    {
        project.m_nodes[L"dplmenupath"] = szElement;
        loader.OnProjectOpened(&project);
        loader.OnProjectDataLoaded();
        EXPECT_TRUE(loader.NeedsReparse(sModule)) << std::wstring_view(szElement).size();
        EXPECT_EQ(store.Copy(), withoutOther);
    }

    EXPECT_EQ(store.Find(L"admin/x").sFunction, L"mymod_form");
    EXPECT_THROW(store.Find(L"gone/away"), Drupal::CDrupalExeption);
}

// Random indexes: files and paths drawn from pieces that the element escapes or the data string
// splits on, other scripts among them, with files sharing entries in and out of path order.
class CRandomIndex
{
public:
    explicit CRandomIndex(unsigned nSeed) : m_random(nSeed) {}

    int Number(int nMin, int nMax) { return std::uniform_int_distribution<int>(nMin, nMax)(m_random); }
    std::wstring Text(int nMin, int nMax)
    {
        std::wstring s;
        const int nPieces = Number(nMin, nMax);
        for (int i = 0; i < nPieces; ++i)
            s += m_aPieces[std::uniform_int_distribution<std::size_t>(0, std::size(m_aPieces) - 1)(m_random)];
        return s;
    }
    // Fills aFiles with the index's files.
    MenuPathMap Entries(std::vector<std::wstring>& aFiles)
    {
        aFiles.clear();
        const int nFiles = Number(1, 6);
        for (int i = 0; i < nFiles; ++i)
            aFiles.push_back(L"/site/" + Text(0, 4) + L"/m" + std::to_wstring(i) + L".module");
        MenuPathMap entries;
        const int nEntries = Number(0, 40);
        std::uniform_int_distribution<std::int32_t> number(-5, 2000000000);
        for (int i = 0; i < nEntries; ++i)
            entries.insert_or_assign(Text(1, 5),
                                     SMenuPathRecord{aFiles[std::uniform_int_distribution<std::size_t>(0, aFiles.size() - 1)(m_random)],
                                                     Function(), number(m_random), number(m_random), number(m_random),
                                                     number(m_random)});
        return entries;
    }

private:
    // A function is a PHP name, which holds no ";".
    std::wstring Function()
    {
        return m_aNames[std::uniform_int_distribution<std::size_t>(0, std::size(m_aNames) - 1)(m_random)];
    }

    std::mt19937 m_random;
    const std::wstring m_aPieces[16] = {L"a", L"mod", L";", L"&", L"&amp;", L"<", L"\"", L"'", L"\u00e9", L"\u4e2d",
                                        L"\U0001F600", L"/", L" ", L"1;2;3;", L"&#38;", L"\t"};
    const std::wstring m_aNames[4] = {L"mod_page", L"f\u00e9", L"\u4e2d_form", L"_"};
};

class CNoHandler final : public QM::XML::IXmlElementHandler
{
public:
    IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement&) override { return this; }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}
};

// The element the loader writes for the entries, in a project of those files.
std::wstring WrittenElement(const MenuPathMap& entries, const std::vector<std::wstring>& aFiles)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalMenuPathCSLoader loader(store);
    CKeepingProject project;
    project.m_aFiles = aFiles;
    project.m_nodes[L"dplmenupath"] = L"<dplmenupath>\n</dplmenupath>\n";
    store.Merge(entries);
    loader.OnProjectDataCleared(&project);
    return project.m_nodes[L"dplmenupath"];
}

// What a project of those files holding the element reads as it opens.
struct SReadBack
{
    MenuPathMap entries;
    bool bReparse = false;
};
SReadBack ReadBack(const std::wstring& sElement, const std::vector<std::wstring>& aFiles)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalMenuPathCSLoader loader(store);
    CKeepingProject project;
    project.m_aFiles = aFiles;
    project.m_nodes[L"dplmenupath"] = sElement;
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    return SReadBack{store.Copy(), loader.NeedsReparse(aFiles[0])};
}

TEST(DrupalMenuPath, RandomIndexesReadBackAsTheyWereStored)
{
    // What the loader reads back is what was stored, whatever the order and the texts.
    CRandomIndex random(180);
    for (int nRound = 0; nRound < 30; ++nRound)
    {
        std::vector<std::wstring> aFiles;
        const MenuPathMap entries = random.Entries(aFiles);
        const SReadBack read = ReadBack(WrittenElement(entries, aFiles), aFiles);
        ASSERT_FALSE(read.bReparse) << "round " << nRound;
        const MenuPathMap& back = read.entries;
        for (const auto& [sPath, record] : entries)
        {
            const auto it = back.find(sPath);
            ASSERT_NE(it, back.end()) << "round " << nRound;
            EXPECT_EQ(it->second.sFile, record.sFile);
            EXPECT_EQ(it->second.sFunction, record.sFunction);
            EXPECT_EQ(it->second, record) << "round " << nRound;
        }
        ASSERT_EQ(back.size(), entries.size()) << "round " << nRound;
    }
}

TEST(DrupalMenuPath, TheStoreAnswersAsAPlainMapOfItsRecordsAfterRandomMergesAndAssigns)
{
    // The store keeps its texts in UTF-8 and each file once: against a map of wide records, a
    // seeded run of merges (overwriting paths, sharing files), assigns and clears answers alike:
    // the same records, the same (path, function) list in the same order, the same misses.
    CRandomIndex random(1803);
    Drupal::CDrupalMenuDataKeeper store;
    MenuPathMap model;
    std::vector<std::wstring> aFiles;
    // A byte no UTF-8 holds, as a file in another code page decodes, reads back as it stood.
    const std::wstring sEscaped = L"caf\xDCE9";
    for (int nStep = 0; nStep < 400; ++nStep)
    {
        const int nOperation = random.Number(0, 9);
        MenuPathMap entries = random.Entries(aFiles);
        if (nOperation == 0)
            entries.insert_or_assign(sEscaped + random.Text(0, 2), SMenuPathRecord{L"/site/" + sEscaped + L".module", L"f", 1, 2, 3, 4});
        if (nOperation <= 5)
        {
            store.Merge(entries);
            for (const auto& [sPath, record] : entries)
                model.insert_or_assign(sPath, record);
        }
        else if (nOperation <= 7)
        {
            store.Assign(entries);
            model = entries;
        }
        else if (nOperation == 8)
        {
            store.Clear();
            model.clear();
        }
        ASSERT_EQ(store.Size(), model.size()) << "step " << nStep;
        for (int i = 0; i < 3; ++i)
        {
            const std::wstring sPath = random.Text(1, 5);
            const auto it = model.find(sPath);
            if (it == model.end())
                EXPECT_THROW(store.Find(sPath), Drupal::CDrupalExeption) << "step " << nStep;
            else
                EXPECT_EQ(store.Find(sPath), it->second) << "step " << nStep;
        }
        if (nStep % 20 == 0 || nOperation == 0)
        {
            ASSERT_EQ(store.Copy(), model) << "step " << nStep;
            std::vector<std::pair<std::wstring, std::wstring>> aExpected;
            for (const auto& [sPath, record] : model)
                aExpected.emplace_back(sPath, record.sFunction);
            std::vector<std::pair<std::wstring, std::wstring>> aPairs = store.GetPathFunctions();
            // The escaped byte's place among other scripts is its byte's, not its code's.
            if (nOperation == 0)
            {
                std::sort(aExpected.begin(), aExpected.end());
                std::sort(aPairs.begin(), aPairs.end());
            }
            ASSERT_EQ(aPairs, aExpected) << "step " << nStep;
        }
    }
}

TEST(DrupalMenuPath, OurOwnReaderAndLibxmlReadEveryElementAlike)
{
    // The element we write is read without libxml2; a DOCTYPE puts the same element outside
    // that plain form, so that libxml2 reads it. Written elements, ones reformatted as another
    // writer might (a declaration, comments, CR LF, references for plain characters, single
    // quotes, white space unescaped in values) and broken ones (cut short, a stray "<" or "&", a control character, text between
    // elements) give the same entries, or the same reparse, both ways.
    CRandomIndex random(1802);
    auto ReplaceAll = [](std::wstring s, std::wstring_view sFrom, std::wstring_view sTo)
    {
        for (std::size_t nAt = 0; (nAt = s.find(sFrom, nAt)) != std::wstring::npos; nAt += sTo.size())
            s.replace(nAt, sFrom.size(), sTo);
        return s;
    };
    int nRead = 0;
    int nBroken = 0;
    for (int nRound = 0; nRound < 60; ++nRound)
    {
        std::vector<std::wstring> aFiles;
        const MenuPathMap entries = random.Entries(aFiles);
        std::wstring sElement = WrittenElement(entries, aFiles);
        std::wstring sDeclaration;
        switch (random.Number(0, 9))
        {
        case 0:
            sDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            break;
        case 1:
            sElement = ReplaceAll(sElement, L"\n", L"\r\n");
            break;
        case 2:
            sElement = ReplaceAll(sElement, L"<pathfunc ", L"<!-- \u00e9 - -->\n  <pathfunc\t");
            break;
        case 3:
            sElement = ReplaceAll(ReplaceAll(sElement, L"a", L"&#97;"), L"/", L"&#x2F;");
            break;
        case 4:
            sElement = ReplaceAll(ReplaceAll(sElement, L"=\"", L"='"), L"\"/>", L"'/>");
            break;
        case 5:
        {
            const std::wstring_view aStrays[] = {L"<", L"&", L"\x01", L"x", L"&#0;", L"\"", L"\uFFFE"};
            const std::wstring_view sStray = aStrays[random.Number(0, static_cast<int>(std::size(aStrays)) - 1)];
            sElement.insert(static_cast<std::size_t>(random.Number(0, static_cast<int>(sElement.size()))), sStray);
            break;
        }
        case 6:
            sElement.resize(static_cast<std::size_t>(random.Number(0, static_cast<int>(sElement.size()) - 1)));
            break;
        case 7:
            // White space in a value as another writer leaves it, read as blanks.
            sElement = ReplaceAll(sElement, L"&#9;", random.Number(0, 1) ? L"\t" : L"\r\n");
            break;
        default:
            break;
        }
        const std::wstring sPlain = sDeclaration + sElement;
        const SReadBack ours = ReadBack(sPlain, aFiles);
        const SReadBack theirs = ReadBack(sDeclaration + L"<!DOCTYPE dplmenupath>" + sElement, aFiles);
        SCOPED_TRACE(testing::Message() << "round " << nRound);
        // Each reading was the one meant.
        CNoHandler none;
        EXPECT_FALSE(QM::XML::Detail::ParseStrictXml(Win::ToUtf8(L"<!DOCTYPE dplmenupath>" + sElement), &none));
        if (!ours.bReparse)
        {
            EXPECT_TRUE(QM::XML::Detail::ParseStrictXml(Win::ToUtf8(sPlain), &none));
        }
        EXPECT_EQ(ours.bReparse, theirs.bReparse);
        EXPECT_EQ(ours.entries, theirs.entries);
        if (ours.bReparse)
        {
            ++nBroken;
            EXPECT_TRUE(ours.entries.empty()) << "a broken element keeps nothing of what came before its fault";
        }
        else
            ++nRead;
    }
    // Both kinds were met.
    EXPECT_GT(nRead, 20);
    EXPECT_GT(nBroken, 5);
}

TEST(DrupalMenuPath, AProjectFileThatNeverHeldTheIndexIsLeftAsItWasWhenThereIsNothingToKeep)
{
    Drupal::CDrupalMenuDataKeeper store;
    Drupal::CDrupalMenuPathCSLoader loader(store);
    CKeepingProject project;
    project.m_aFiles = {L"/plain/index.php"};
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    EXPECT_FALSE(loader.NeedsReparse(L"/plain/index.php"))
        << "a project without modules has no index to make: its files keep their caches";
    project.m_aFiles.push_back(L"/plain/modules/Shop/Shop.module");
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    EXPECT_TRUE(loader.NeedsReparse(L"/plain/index.php")) << "a site with a module and no index yet: its files are parsed";
    project.m_aFiles.pop_back();
    // Only a file from elsewhere had paths: nothing of the project's to keep.
    store.Merge({{L"far/away", {L"/elsewhere/x.module", L"x_page", 1, 1, 9, 1}}});
    loader.OnProjectDataCleared(&project);
    EXPECT_EQ(project.m_nodes.count(L"dplmenupath"), 0u);

    // One that held it gets the index as it is now, an empty one too, which reads back as an
    // index that needs no parse.
    project.m_nodes[L"dplmenupath"] =
        L"<dplmenupath>\n<drupalfile name =\"/plain/index.php\">\n<pathfunc path=\"a\" "
        L"data=\"/plain/index.php;a_page;1;2;3;2;\"/>\n</drupalfile>\n</dplmenupath>";
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    EXPECT_EQ(store.Find(L"a").sFunction, L"a_page") << "the form other installs wrote, blank before '=' and all";
    store.Clear();
    loader.OnProjectDataCleared(&project);
    EXPECT_EQ(project.m_nodes[L"dplmenupath"], L"<dplmenupath>\n</dplmenupath>");
    loader.OnProjectOpened(&project);
    loader.OnProjectDataLoaded();
    EXPECT_FALSE(loader.NeedsReparse(L"/plain/index.php"));
    EXPECT_TRUE(store.Copy().empty());
}

TEST(DrupalMenuPath, TheStoreIsFilledAndReadFromTwoThreadsAtOnce)
{
    Drupal::CDrupalMenuDataKeeper store;
    std::thread worker(
        [&store]
        {
            for (int i = 0; i < 2000; ++i)
                store.Merge({{L"p" + std::to_wstring(i % 50), {L"/f.module", L"f" + std::to_wstring(i), i, 0, i + 1, 0}}});
        });
    std::size_t nSeen = 0;
    for (int i = 0; i < 2000; ++i)
    {
        nSeen = std::max(nSeen, store.GetPathFunctions().size());
        if (i % 100 == 0)
            store.Assign(store.Copy());
    }
    worker.join();
    EXPECT_EQ(store.GetPathFunctions().size(), 50u);
    EXPECT_LE(nSeen, 50u);
}

} // namespace
