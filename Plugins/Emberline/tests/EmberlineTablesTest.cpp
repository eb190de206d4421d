// The object table's entries by path: every file keeps its own, whatever characters its path
// holds (the table keeps its keys in bytes); the parsers' records of a pass and their trim.
#include "Plugins/Emberline/Components/SemanticParser/EMFlatMap.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassRecords.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPassText.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Plugins/Emberline/Components/SemanticParser/EMTablePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <map>
#include <memory_resource>
#include <random>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Paths one character apart, in each length of the byte form: letters of one to four bytes in
// UTF-8, characters UTF-8 has no form for (a lone surrogate beside the replacement character a
// lossy conversion gives it, values past Unicode and with the high bit set), and two Latin-1
// letters beside the one letter whose UTF-8 bytes they spell.
TEST(EmberlineTables, PathsOneCharacterApartKeepEntriesOfTheirOwn)
{
    const std::vector<std::wstring> aPaths = {
        L"/site/a.php",
        L"/site/\u00e9.php",
        L"/site/\u00c3\u00a9.php",
        L"/site/\u4e2d.php",
        L"/site/\U0001F600.php",
        std::wstring(L"/site/") + static_cast<wchar_t>(0xD800) + L".php",
        L"/site/\uFFFD.php",
        std::wstring(L"/site/") + static_cast<wchar_t>(0x110000) + L".php",
        std::wstring(L"/site/") + static_cast<wchar_t>(0x7FFFFFFF) + L".php",
        std::wstring(L"/site/") + static_cast<wchar_t>(0x80000000u) + L".php",
        std::wstring(L"/site/") + static_cast<wchar_t>(0xFFFFFFFFu) + L".php",
        L"/site/a.ph",
    };
    CEMObjectPropertiesTable table;
    for (std::size_t i = 0; i < aPaths.size(); ++i)
        table.SetFileEntry(aPaths[i], {{L"v" + std::to_wstring(i), {{L"p", L"C"}}}});
    EXPECT_EQ(table.GetFileCount(), aPaths.size());
    for (std::size_t i = 0; i < aPaths.size(); ++i)
    {
        const TEMVariablesMap entry = table.GetFileEntry(aPaths[i]);
        // Its own variable and the defaults of "this", nothing of another file.
        EXPECT_EQ(entry.size(), 2u) << i;
        EXPECT_EQ(entry.count(L"v" + std::to_wstring(i)), 1u) << i;
    }
    // Set again, adding to, and an unknown path one character longer.
    table.SetFileEntry(aPaths[1], {{L"w", {{L"p", L"D"}}}});
    table.AddToFileEntry(aPaths[2], {{L"w", {{L"p", L"E"}}}});
    EXPECT_EQ(table.GetFileEntry(aPaths[1]).count(L"v1"), 0u);
    EXPECT_EQ(table.GetFileEntry(aPaths[1]).at(L"w").at(L"p"), L"D");
    EXPECT_EQ(table.GetFileEntry(aPaths[2]).at(L"w").at(L"p"), L"E");
    EXPECT_EQ(table.GetFileEntry(aPaths[2]).count(L"v2"), 1u);
    EXPECT_EQ(table.GetFileEntry(L"/site/a.phpx").size(), 1u);
    EXPECT_EQ(table.GetFileCount(), aPaths.size());
}

} // namespace

namespace
{

// A file's entry comes back as it was set, whatever its names hold, with the "this" defaults
// under its own pairs; added pairs join it and a property already there keeps its class.
TEST(EmberlineTables, FileEntriesComeBackAsSetAndAddedPairsJoinThem)
{
    const std::wstring sNul(L"a\0b", 3);
    const std::wstring sLong(70000, L'x');
    const std::vector<TEMVariablesMap> aEntries = {
        {},
        {{L"this", {{L"email", L"email"}, {L"posts", L"Post_model"}}}},
        {{L"", {{L"", L""}}}, {L"v", {}}},
        {{sNul, {{sNul, sLong}, {L"\U0001F600", std::wstring(1, static_cast<wchar_t>(0xFFFFFFFFu))}}},
         {L"this", {{L"benchmark", L"Mine"}}}},
    };
    CEMObjectPropertiesTable table;
    const TEMPropertyMap defaults = table.GetThis();
    for (std::size_t i = 0; i < aEntries.size(); ++i)
    {
        const std::wstring sPath = L"/site/f" + std::to_wstring(i) + L".php";
        table.SetFileEntry(sPath, aEntries[i]);
        TEMVariablesMap expected = aEntries[i];
        expected[L"this"].insert(defaults.begin(), defaults.end());
        EXPECT_EQ(table.GetFileEntry(sPath), expected) << "entry " << i;
    }

    const std::wstring sPath = L"/site/f3.php";
    table.AddToFileEntry(sPath, {{sNul, {{sNul, L"Other"}, {L"new", L"New"}}}, {L"w", {{L"p", L"P"}}}, {L"e", {}}});
    TEMVariablesMap expected = aEntries[3];
    expected[sNul][L"new"] = L"New";
    expected[L"w"][L"p"] = L"P";
    expected[L"e"];
    expected[L"this"].insert(defaults.begin(), defaults.end());
    EXPECT_EQ(table.GetFileEntry(sPath), expected);
    // A whole pass's entry replaces what was there.
    table.SetFileEntry(sPath, {{L"z", {{L"q", L"Q"}}}});
    EXPECT_EQ(table.GetFileEntry(sPath), (TEMVariablesMap{{L"z", {{L"q", L"Q"}}}, {L"this", defaults}}));
    // The empty entry holds no variable: it counts as none.
    EXPECT_EQ(table.GetFileCount(), aEntries.size() - 1);
}

// Paths of every length about the room a look's key is made in (in characters of one byte and of
// three in the key), each keeping its own entry, read back and dropped by a pass finding nothing.
TEST(EmberlineTables, LongPathsKeepTheirEntriesAndLoseThemToAPassFindingNothing)
{
    CEMObjectPropertiesTable table;
    const TEMPropertyMap defaults = table.GetThis();
    std::vector<std::wstring> aPaths;
    for (const std::size_t n : {300u, 340u, 341u, 342u, 1000u, 1023u, 1024u, 1025u, 5000u})
    {
        aPaths.push_back(L"/site/" + std::wstring(n, L'a') + L".php");
        aPaths.push_back(L"/site/" + std::wstring(n, L'\u4e2d') + L".php");
    }
    for (std::size_t i = 0; i < aPaths.size(); ++i)
        table.SetFileEntry(aPaths[i], {{L"v" + std::to_wstring(i), {{L"p", L"C"}}}});
    EXPECT_EQ(table.GetFileCount(), aPaths.size());
    for (std::size_t i = 0; i < aPaths.size(); ++i)
        EXPECT_EQ(table.GetFileEntry(aPaths[i]),
                  (TEMVariablesMap{{L"v" + std::to_wstring(i), {{L"p", L"C"}}}, {L"this", defaults}}))
            << i;
    for (std::size_t i = 0; i < aPaths.size(); i += 2)
        table.SetFileEntry(aPaths[i], {});
    EXPECT_EQ(table.GetFileCount(), aPaths.size() / 2);
    for (std::size_t i = 0; i < aPaths.size(); ++i)
        EXPECT_EQ(table.GetFileEntry(aPaths[i]).size(), i % 2 == 0 ? 1u : 2u) << i;
}

// Whole passes (some finding nothing), passes over a change (some adding nothing), resets of the
// defaults and reads of files never parsed, in a seeded run against a plain map of the files'
// variables: a pass that finds nothing drops what an earlier one found, one that adds nothing
// keeps it, and every read gives the file's own pairs over the defaults.
TEST(EmberlineTables, EntriesFollowPassesThatFindNothingOrSomething)
{
    CEMObjectPropertiesTable table;
    const TEMPropertyMap defaults = table.GetThis();
    std::map<std::wstring, TEMVariablesMap> model;
    std::mt19937 random(215);
    const auto Path = [&](unsigned n) { return L"/site/application/controllers/C" + std::to_wstring(n) + L".php"; };
    const auto Variables = [&]
    {
        TEMVariablesMap variables;
        // Half of them empty, as most files of a site load nothing.
        const unsigned nVariables = random() % 2 == 0 ? 0 : 1 + random() % 3;
        for (unsigned v = 0; v < nVariables; ++v)
        {
            TEMPropertyMap& properties = variables[v == 0 ? L"this" : L"v" + std::to_wstring(random() % 4)];
            for (unsigned p = random() % 3; p > 0; --p)
                properties.emplace(L"p" + std::to_wstring(random() % 5), L"C" + std::to_wstring(random() % 9));
        }
        return variables;
    };
    std::size_t nEmptySets = 0, nDropped = 0;
    for (int nStep = 0; nStep < 4000; ++nStep)
    {
        const std::wstring sPath = Path(random() % 40);
        const unsigned nWhat = random() % 10;
        if (nWhat < 5)
        {
            const TEMVariablesMap variables = Variables();
            table.SetFileEntry(sPath, variables);
            if (variables.empty())
            {
                ++nEmptySets;
                nDropped += model.erase(sPath);
            }
            else
                model[sPath] = variables;
        }
        else if (nWhat < 8)
        {
            const TEMVariablesMap variables = Variables();
            table.AddToFileEntry(sPath, variables);
            if (!variables.empty())
                for (const auto& [sVariable, properties] : variables)
                    model[sPath][sVariable].insert(properties.begin(), properties.end());
        }
        else if (nWhat == 8)
            table.ResetToDefaults();
        TEMVariablesMap expected = model.count(sPath) ? model[sPath] : TEMVariablesMap();
        expected[L"this"].insert(defaults.begin(), defaults.end());
        ASSERT_EQ(table.GetFileEntry(sPath), expected) << "step " << nStep;
        ASSERT_EQ(table.GetFileCount(), model.size()) << "step " << nStep;
    }
    for (unsigned n = 0; n < 40; ++n)
    {
        TEMVariablesMap expected = model.count(Path(n)) ? model[Path(n)] : TEMVariablesMap();
        expected[L"this"].insert(defaults.begin(), defaults.end());
        EXPECT_EQ(table.GetFileEntry(Path(n)), expected) << n;
    }
    EXPECT_GT(nEmptySets, 500u);
    EXPECT_GT(nDropped, 100u);
}

} // namespace

namespace
{

// A class's first registration of a property stays; a property named as another property's class
// is a property of its own; names hold anything.
TEST(EmberlineTables, AClassKeepsTheFirstClassOfEachPropertyWhateverTheNames)
{
    const std::wstring sNul(L"p\0q", 3);
    CEMClassPropertiesTable table;
    table.AddProperty(L"Blog", L"a", L"b");
    table.AddProperty(L"Blog", L"b", L"X");
    table.AddProperty(L"Blog", L"a", L"Other");
    table.AddProperty(L"Blog", sNul, L"");
    table.AddProperty(L"Blog", L"", L"Empty");
    table.AddProperty(L"Blog", L"p", L"P");
    table.AddProperty(L"Blog", sNul, L"Late");
    EXPECT_EQ(table.GetProperties(L"Blog"),
              (TEMPropertyMap{{L"a", L"b"}, {L"b", L"X"}, {sNul, L""}, {L"", L"Empty"}, {L"p", L"P"}}));
    // The seven defaults stay and take more.
    const TEMPropertyMap defaults = table.GetProperties(L"Controller");
    EXPECT_EQ(defaults.size(), 7u);
    table.AddProperty(L"Controller", L"benchmark", L"Mine");
    table.AddProperty(L"Controller", L"mine", L"Mine");
    TEMPropertyMap expected = defaults;
    expected[L"mine"] = L"Mine";
    EXPECT_EQ(table.GetProperties(L"Controller"), expected);
    EXPECT_EQ(table.GetClassCount(), 2u);
    EXPECT_TRUE(table.GetProperties(L"Nobody").empty());
    table.ResetToDefaults();
    EXPECT_EQ(table.GetProperties(L"Controller"), defaults);
    EXPECT_EQ(table.GetClassCount(), 1u);
}

} // namespace

namespace
{

// A pass's records keep their texts until the next pass clears them, whether the passes between
// found nothing (their clears give nothing back), few records or more than the room holds: a
// seeded run of passes against a plain list of the texts.
TEST(EmberlinePassRecords, RecordsKeepTheirTextsOverPassesThatFindNoneFewOrMany)
{
    struct SRecord
    {
        std::pmr::wstring sName;
        int nAt = 0;
    };
    CEMPassRecords<SRecord, 256, 2> records;
    std::mt19937 random(215);
    std::vector<std::pair<std::wstring, int>> aModel;
    std::size_t nMade = 0, nEmpty = 0;
    for (int nPass = 0; nPass < 400; ++nPass)
    {
        records.Clear();
        aModel.clear();
        // A third of the passes find nothing; some find more than the room holds.
        const unsigned nWhat = random() % 6;
        const std::size_t nCount = nWhat < 2 ? 0 : nWhat < 5 ? 1 + random() % 3 : 10 + random() % 30;
        nEmpty += nCount == 0 ? 1 : 0;
        for (std::size_t i = 0; i < nCount; ++i)
        {
            std::wstring sText(1 + random() % 40, static_cast<wchar_t>(L'a' + random() % 26));
            const int nAt = static_cast<int>(random() % 1000);
            records.Add(SRecord{records.Text(sText), nAt});
            aModel.emplace_back(std::move(sText), nAt);
            ++nMade;
        }
        ASSERT_EQ(records.Get().size(), aModel.size()) << "pass " << nPass;
        for (std::size_t i = 0; i < aModel.size(); ++i)
        {
            ASSERT_EQ(std::wstring(records.Get()[i].sName), aModel[i].first) << "pass " << nPass << ", record " << i;
            ASSERT_EQ(records.Get()[i].nAt, aModel[i].second) << "pass " << nPass << ", record " << i;
        }
    }
    EXPECT_GT(nMade, 1000u);
    EXPECT_GT(nEmpty, 100u);
}

// The parsers' trim gives what the locale's trim gives: words with printable ASCII at both ends
// as they are, and blanks of every kind taken off the ends of any other.
TEST(EmberlinePassText, TrimmedIsTheTrimOfTheLocale)
{
    const std::wstring aCases[] = {L"",          L"load",        L" load",     L"load ",     L"\tdb\n",
                                   L"  ",        L"a",           L"\u00e9t\u00e9", L" \u00e9 ", L"x y",
                                   L"\u3000w\u3000", L"'q'",      L"~!",        L"\r\n",      L"$this"};
    for (const std::wstring& s : aCases)
        EXPECT_EQ(CEMPassText::Trimmed(s), QM::SyntaxParser::TrimmedView(s))
            << std::string(s.begin(), s.end());
}

} // namespace

namespace
{

// Blocks of every size the pool keeps, larger ones and odd alignments, taken and given back in a
// seeded run: each block holds its own bytes until it goes back (no two live blocks share a
// byte), is aligned as asked, and a block given back is taken again for the next of its size
// rather than more chunks made.
TEST(EmberlineTablePool, LiveBlocksKeepTheirBytesAndFreedOnesAreTakenAgain)
{
    struct SBlock
    {
        std::byte* p;
        std::size_t nBytes;
        std::size_t nAlign;
        unsigned char chFill;
    };
    EMTables::CTablePool pool;
    std::vector<SBlock> aLive;
    std::mt19937 random(215);
    const auto Check = [&](const SBlock& block)
    {
        for (std::size_t i = 0; i < block.nBytes; ++i)
            if (block.p[i] != static_cast<std::byte>(block.chFill))
                return false;
        return true;
    };
    std::size_t nLarge = 0;
    for (int nStep = 0; nStep < 20000; ++nStep)
    {
        if (aLive.empty() || random() % 5 < 3)
        {
            const unsigned nWhat = random() % 20;
            const std::size_t nBytes = nWhat == 0   ? 0
                                       : nWhat == 1 ? EMTables::CTablePool::kLargest + 1 + random() % 3000
                                       : nWhat == 2 ? EMTables::CTablePool::kLargest
                                                    : 1 + random() % 200;
            const std::size_t nAlign = random() % 10 == 0 ? 64 : std::size_t(1) << (random() % 5);
            nLarge += nBytes > EMTables::CTablePool::kLargest || nAlign > EMTables::CTablePool::kGrain ? 1 : 0;
            auto* p = static_cast<std::byte*>(pool.allocate(nBytes, nAlign));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % nAlign, 0u) << "step " << nStep;
            const auto chFill = static_cast<unsigned char>(random());
            std::memset(p, chFill, nBytes);
            aLive.push_back({p, nBytes, nAlign, chFill});
        }
        else
        {
            const std::size_t i = random() % aLive.size();
            ASSERT_TRUE(Check(aLive[i])) << "step " << nStep;
            pool.deallocate(aLive[i].p, aLive[i].nBytes, aLive[i].nAlign);
            aLive[i] = aLive.back();
            aLive.pop_back();
        }
    }
    for (const SBlock& block : aLive)
        EXPECT_TRUE(Check(block));
    // No two live blocks overlap.
    std::sort(aLive.begin(), aLive.end(), [](const SBlock& a, const SBlock& b) { return a.p < b.p; });
    for (std::size_t i = 1; i < aLive.size(); ++i)
        EXPECT_LE(aLive[i - 1].p + std::max<std::size_t>(aLive[i - 1].nBytes, 1), aLive[i].p) << i;
    EXPECT_GT(nLarge, 500u);
    // Freed blocks are taken again: a second round of the same sizes makes no chunk more.
    for (const SBlock& block : aLive)
        pool.deallocate(block.p, block.nBytes, block.nAlign);
    const std::size_t nChunkBytes = pool.GetChunkBytes();
    std::vector<std::pair<void*, std::size_t>> aAgain;
    for (const SBlock& block : aLive)
        aAgain.emplace_back(pool.allocate(block.nBytes, block.nAlign), block.nBytes);
    EXPECT_EQ(pool.GetChunkBytes(), nChunkBytes);
    for (std::size_t i = 0; i < aAgain.size(); ++i)
        pool.deallocate(aAgain[i].first, aAgain[i].second, aLive[i].nAlign);
}

} // namespace

namespace
{

// Hashes that spread keys well, and one that gives a handful of values (long runs of taken slots
// that go round the table's end, where an erase must move the later ones back).
struct SSpreadHash
{
    std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
};
struct SFewHash
{
    std::size_t operator()(std::wstring_view s) const { return s.empty() ? 7 : (s.back() % 5) * 0x9E3779B1u; }
};

// Makes, finds, erases and clears in a seeded run against the standard map: every key finds the
// value it was given (and only keys there are found), values stay where they are while others are
// added, and the entries listed are the model's.
template <class THash> void RunAgainstModel(unsigned nSeed)
{
    std::pmr::unsynchronized_pool_resource pool;
    EMTables::CFlatMap<std::pmr::wstring, int, THash> map(&pool);
    std::unordered_map<std::wstring, int> model;
    std::mt19937 random(nSeed);
    std::size_t nErased = 0, nMade = 0;
    for (int nStep = 0; nStep < 30000; ++nStep)
    {
        // Keys from a set of a few hundred, so that makes meet keys already there and erases
        // meet keys that are.
        const std::wstring sKey = L"k" + std::to_wstring(random() % 300) + std::wstring(random() % 3, L'x');
        const unsigned nWhat = random() % 100;
        if (nWhat < 50)
        {
            bool bMade = false;
            int& nValue = map.try_emplace(std::wstring_view(sKey),
                                          [&]
                                          {
                                              bMade = true;
                                              return std::pmr::wstring(sKey, &pool);
                                          });
            ASSERT_EQ(bMade, model.count(sKey) == 0) << "step " << nStep;
            nMade += bMade ? 1 : 0;
            if (bMade)
            {
                ASSERT_EQ(nValue, 0) << "step " << nStep;
                nValue = nStep;
                model[sKey] = nStep;
            }
            else
                ASSERT_EQ(nValue, model[sKey]) << "step " << nStep;
        }
        else if (nWhat < 85)
        {
            const bool bThere = model.erase(sKey) != 0;
            ASSERT_EQ(map.erase(std::wstring_view(sKey)), bThere) << "step " << nStep;
            nErased += bThere ? 1 : 0;
        }
        else if (nWhat == 85 && random() % 20 == 0)
        {
            map.clear();
            model.clear();
        }
        else
        {
            const int* pValue = map.find(std::wstring_view(sKey));
            const auto it = model.find(sKey);
            ASSERT_EQ(pValue != nullptr, it != model.end()) << "step " << nStep;
            if (pValue)
            {
                ASSERT_EQ(*pValue, it->second) << "step " << nStep;
            }
        }
        ASSERT_EQ(map.size(), model.size()) << "step " << nStep;
        if (nStep % 1000 == 0)
        {
            std::unordered_map<std::wstring, int> listed;
            for (const auto& [sListedKey, nValue] : map)
                listed.emplace(std::wstring(sListedKey), nValue);
            ASSERT_EQ(listed, model) << "step " << nStep;
        }
    }
    EXPECT_GT(nMade, 5000u);
    EXPECT_GT(nErased, 3000u);
}

TEST(EmberlineFlatMap, EntriesFollowTheStandardMapThroughMakesFindsErasesAndClears)
{
    RunAgainstModel<SSpreadHash>(215);
    RunAgainstModel<SFewHash>(216);
}

// A value keeps its place while thousands of others are added (the tables hand out references
// to entries they make).
TEST(EmberlineFlatMap, AValueStaysWhereItIsWhileOthersAreAdded)
{
    std::pmr::unsynchronized_pool_resource pool;
    EMTables::CFlatMap<std::pmr::wstring, std::pmr::wstring, SSpreadHash> map(&pool);
    std::pmr::wstring& sFirst =
        map.try_emplace(std::wstring_view(L"first"), [&] { return std::pmr::wstring(L"first", &pool); });
    sFirst = L"a value longer than any small-string room";
    const std::pmr::wstring* pFirst = &sFirst;
    for (int n = 0; n < 5000; ++n)
    {
        const std::wstring sKey = L"key" + std::to_wstring(n);
        map.try_emplace(std::wstring_view(sKey), [&] { return std::pmr::wstring(sKey, &pool); }) = sKey;
    }
    EXPECT_EQ(map.find(std::wstring_view(L"first")), pFirst);
    EXPECT_EQ(std::wstring(*pFirst), L"a value longer than any small-string room");
    EXPECT_EQ(map.size(), 5001u);
    for (int n = 0; n < 5000; n += 499)
        EXPECT_EQ(std::wstring(*map.find(std::wstring_view(L"key" + std::to_wstring(n)))), L"key" + std::to_wstring(n));
}

} // namespace
