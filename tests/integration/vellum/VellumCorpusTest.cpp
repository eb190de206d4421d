// The template consumers over a real PHP tree: every PHP file of Debian's wordpress package parsed
// through the code model's file parse (qmindex's path) with the three consumers joined to its
// document as the plug-in joins them: each pass stored, and each place recorded inside its file's
// text.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"
#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Vellum::TPoint;

struct SAttached
{
    std::wstring sPath;
    // Kept, so that their entries stay in the stores.
    Vellum::STemplateConsumers consumers;
};

// The places a text has: each line's length; a place after the last character of a line counts.
class CPlaces
{
public:
    explicit CPlaces(const std::wstring& sText)
    {
        std::size_t nStart = 0;
        for (std::size_t n = sText.find(L'\n'); n != std::wstring::npos; n = sText.find(L'\n', nStart = n + 1))
            m_aLengths.push_back(static_cast<int>(n - nStart));
        m_aLengths.push_back(static_cast<int>(sText.size() - nStart));
    }
    bool Holds(const TPoint& pt) const
    {
        return pt.y >= 0 && pt.x >= 0 && pt.y < static_cast<int>(m_aLengths.size()) && pt.x <= m_aLengths[pt.y];
    }

private:
    std::vector<int> m_aLengths;
};

TEST(VellumCorpus, EveryWordPressFileParsesWithEachRecordedPlaceInsideItsFile)
{
    QM_NEED_WORDPRESS(folder);
    // The run's documents tell the application object of the program's offscreen main.
    auto pFuncTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pFuncTypes->SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    std::mutex lock;
    std::vector<SAttached> aAttached;
    QM::SyntaxParser::Index::SOptions options;
    options.nWorkers = 2;
    options.aFolders = {Win::FromUtf8(folder.string())};
    options.fnDocumentsStarted = [&](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
    {
        manager.AddFactory(std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
            [&, pRegions = &regions](QM::SyntaxParser::ISynxDocument& document)
            {
                Vellum::STemplateConsumers consumers =
                    Vellum::AttachTemplateConsumers(document, pRegions, pFuncTypes, pBlocks, pStatements);
                if (!consumers.pBlocks)
                    return;
                SAttached attached{document.GetPathName(), std::move(consumers)};
                std::lock_guard guard(lock);
                aAttached.push_back(std::move(attached));
            },
            L"VellumCorpusHook"));
    };
    QM::SyntaxParser::Index::PRunState pState;
    const QM::SyntaxParser::Index::SResult result = QM::SyntaxParser::Index::Run(options, &pState);
    const std::vector<std::filesystem::path> aPhp = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    ASSERT_GT(aPhp.size(), 500u);
    EXPECT_GE(aAttached.size(), aPhp.size() * 9 / 10) << "the PHP files' documents had the consumers";
    // Each complete pass stored its results; the consumers, kept here, keep their entries.
    EXPECT_EQ(pBlocks->Size(), aAttached.size());
    EXPECT_EQ(pStatements->Size(), aAttached.size());
    std::size_t nBlocks = 0, nItems = 0, nRecords = 0;
    for (const SAttached& attached : aAttached)
    {
        const CPlaces places(QM::SyntaxParser::Testing::ReadText(Win::ToUtf8(attached.sPath)));
        std::ostringstream bad;
        const auto Check = [&](const TPoint& pt, const char* szWhat)
        {
            if (!places.Holds(pt))
                bad << " " << szWhat << "(" << pt.x << "," << pt.y << ")";
        };
        for (const Vellum::SPhpBlock& block : pBlocks->GetBlocks(attached.sPath))
        {
            ++nBlocks;
            Check(block.m_start, "block start");
            Check(block.m_end, "block end");
            if (block.m_end < block.m_start)
                bad << " a block ending before its start";
            for (const Vellum::SPhpBlockItem& item : block.m_items)
            {
                ++nItems;
                Check(item.m_memberPos, "member");
                Check(item.m_methodArgsStart, "method arguments");
                Check(item.m_callStart, "call start");
                Check(item.m_callEnd, "call end");
                Check(item.m_callArgsStart, "call arguments");
            }
        }
        for (const Vellum::SJDocStatement& statement : pStatements->GetStatements(attached.sPath))
        {
            Check(statement.m_start, "statement start");
            Check(statement.m_end, "statement end");
            for (const auto& [sName, attribute] : statement.m_attributes)
            {
                Check(attribute.m_start, "attribute start");
                Check(attribute.m_end, "attribute end");
            }
        }
        for (const Vellum::SVarType& record : attached.consumers.pTypes->GetRecords())
        {
            ++nRecords;
            Check(record.m_pos, "variable");
        }
        EXPECT_TRUE(bad.str().empty()) << Win::ToUtf8(attached.sPath) << ":" << bad.str();
    }
    EXPECT_GT(nBlocks, 500u);
    EXPECT_GT(nItems, 10000u) << "the calls of the PHP code";
    std::printf("%zu files parsed, %zu documents, %zu blocks, %zu items, %zu typed variables\n", result.nParsed,
                aAttached.size(), nBlocks, nItems, nRecords);
}

} // namespace
