// The components parser's passes on a worker while the user-interface thread reads what the last
// pass declared and empties the stores, and the project cache's read on the parse worker while
// the user-interface thread writes and clears it, as a project closing meets a running parse:
// no access goes unguarded, and every read sees a whole pass or a whole element.
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Plugins/Tortel/Components/Cache/TortelCSManager.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::SStateRegion;

const wchar_t* const kText = L"<?php\nclass PostsController {\nvar $helpers = array('Html', 'Form');\n}\n";

SStateRegion Region(QM::SyntaxParser::ISynRegion* pKind, int x1, int x2, int y = 2)
{
    SStateRegion region;
    region.m_ptStart = CTextPoint(x1, y);
    region.m_ptEnd = CTextPoint(x2, y);
    region.m_pRegion = pKind;
    return region;
}

TEST(TortelRace, DeclaredNamesAndStoresReadWhilePassesRunOnAWorker)
{
    QM::SyntaxParser::CDefRegions regions;
    const QM::SyntaxParser::SPhpRegions& php = *regions.m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    const std::vector<SStateRegion> aRegions = {
        Region(php.m_pClass->m_pName, 6, 21, 1), Region(php.m_pVar->m_pName, 4, 12),
        Region(base.m_pAssign, 13, 14),          Region(base.m_pKeyword, 15, 20),
        Region(base.m_pOpenBracket, 20, 21),     Region(base.m_pStringBegin, 21, 22),
        Region(base.m_pString, 22, 26),          Region(base.m_pStringEnd, 26, 27),
        Region(base.m_pComma, 27, 28),           Region(base.m_pStringBegin, 29, 30),
        Region(base.m_pString, 30, 34),          Region(base.m_pStringEnd, 34, 35),
        Region(base.m_pCloseBracket, 35, 36)};
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(kText);
    auto pBehaviours = std::make_shared<CTortelNameStore>();
    auto pHelpers = std::make_shared<CTortelHelperStore>();
    CTortelComponentsSP parser(&regions, pBehaviours, pHelpers);
    QM::SyntaxParser::SChangedRange full;
    full.m_nMode = QM::SyntaxParser::SChangedRange::Full;
    const auto Pass = [&]
    {
        parser.OnParseBegin(full, pReader);
        for (const SStateRegion& region : aRegions)
            if (parser.ReadsRegion(region.m_pRegion))
                parser.OnRegion(region);
        parser.OnParseEnd();
    };
    Pass();
    ASSERT_EQ(parser.GetDeclaredNames(L"PostsController"),
              (std::map<std::wstring, int>{{L"Html", CTortelComponentsSP::Helpers}, {L"Form", CTortelComponentsSP::Helpers}}));

    constexpr int kRounds = 1000;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
                Pass();
        });
    for (int i = 0; i < kRounds; ++i)
    {
        ASSERT_EQ(parser.GetDeclaredNames(L"PostsController").size(), 2u);
        const TTortelNames aHelpers = pHelpers->GetHelpers(L"Posts");
        ASSERT_TRUE(aHelpers.size() == 3u || aHelpers.size() == 5u) << aHelpers.size();
        if (i % 7 == 0)
            pHelpers->Clear();
    }
    worker.join();
}

TEST(TortelRace, TheCacheReadOnAWorkerAgainstItsWriteAndClearAThousandTimes)
{
    auto pBehaviours = std::make_shared<CTortelNameStore>();
    auto pHelpers = std::make_shared<CTortelHelperStore>();
    CTortelCSManager cache;
    cache.Bind(pBehaviours, pHelpers);
    TTortelGroups groups;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 5; ++j)
            groups[L"Group" + std::to_wstring(i)].push_back(L"Name" + std::to_wstring(j));
    const std::wstring sMarkup = CTortelCSManager::FormatElement(groups, groups);
    std::atomic<bool> bStop{false};
    std::thread worker(
        [&]
        {
            while (!bStop)
            {
                cache.LoadMarkup(sMarkup);
                std::this_thread::yield();
            }
        });
    for (int i = 0; i < 1000; ++i)
    {
        const std::wstring sElement = cache.FormatElement();
        cache.Clear();
        if (i % 3 == 0)
        {
            pBehaviours->Clear();
            pHelpers->Clear();
        }
        auto pRead = std::make_shared<CTortelNameStore>();
        CTortelCSManager reader;
        reader.Bind(pRead, std::make_shared<CTortelHelperStore>());
        reader.LoadMarkup(sElement);
        ASSERT_FALSE(reader.IsRebuildNeeded(L"x.php")) << "a whole element, round " << i;
        const std::size_t nGroups = pRead->CopyAll().size();
        ASSERT_TRUE(nGroups == 0u || nGroups == 20u) << nGroups;
    }
    bStop = true;
    worker.join();
}

} // namespace
