// A full parse of a folder through qmindex's parse path (Synx/Indexer, one worker), bare or with
// the Vellum plug-in's three template consumers on every PHP file: the factory-type parser after
// the PHP semantic parser, the PHP block parser and the template statement parser, joined to each
// document's parser as the plug-in joins them. bench/vellum_parse.sh runs both beside PHP's own
// tokeniser.
//
//   bench_parse [--vellum] FOLDER
//
// With QM_BENCH_DIGEST=1 the consumers are kept to the end (their entries with them: not a timed
// run) and the line ends with a digest of everything they found, to tell that a change to them
// finds the same.

#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "bench/ProjectRunBench.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


int main(int argc, char** argv)
{
    auto pTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pTypes->SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    pTypes->LoadFuncTypes();
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    const bool bDigest = QM::Bench::DigestAsked();
    std::mutex lock;
    std::vector<std::pair<std::wstring, Vellum::STemplateConsumers>> aKept;
    QM::Bench::RunProjectParse(
        argc, argv, "--vellum",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            Vellum::STemplateConsumers consumers =
                Vellum::AttachTemplateConsumers(document, pRegions, pTypes, pBlocks, pStatements);
            if (bDigest && consumers.pBlocks)
            {
                std::lock_guard guard(lock);
                aKept.emplace_back(document.GetPathName(), std::move(consumers));
            }
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s", bWith ? "with the Vellum consumers" : "bare", result.nParsed,
                        result.dSeconds);
            if (bDigest && bWith)
            {
                std::sort(aKept.begin(), aKept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                QM::Bench::CDigest digest;
                std::size_t nBlocks = 0, nItems = 0, nStatements = 0, nRecords = 0;
                for (const auto& [sPath, consumers] : aKept)
                {
                    digest.Add(sPath);
                    for (const Vellum::SPhpBlock& block : pBlocks->GetBlocks(sPath))
                    {
                        ++nBlocks;
                        digest.Add(block.m_start);
                        digest.Add(block.m_end);
                        digest.Add(static_cast<std::uint64_t>(block.m_bInTag * 2 + block.m_bSilent));
                        for (const Vellum::SPhpBlockItem& item : block.m_items)
                        {
                            ++nItems;
                            digest.Add(static_cast<std::uint64_t>(item.m_kind));
                            digest.Add(item.m_text);
                            digest.AddAll(item.m_members);
                            digest.Add(item.m_memberPos);
                            digest.AddAll(item.m_path);
                            digest.AddAll(item.m_methodArgs);
                            digest.Add(item.m_methodArgsStart);
                            digest.Add(item.m_callStart);
                            digest.Add(item.m_callEnd);
                            digest.Add(item.m_callArgsStart);
                            digest.AddAll(item.m_call);
                        }
                    }
                    for (const Vellum::SJDocStatement& statement : pStatements->GetStatements(sPath))
                    {
                        ++nStatements;
                        digest.Add(statement.m_start);
                        digest.Add(statement.m_nameEnd);
                        digest.Add(statement.m_end);
                        for (const auto& [sName, attribute] : statement.m_attributes)
                        {
                            digest.Add(sName);
                            digest.Add(attribute.m_start);
                            digest.Add(attribute.m_end);
                            digest.Add(attribute.m_name);
                            digest.Add(attribute.m_value);
                        }
                    }
                    for (const Vellum::SVarType& record : consumers.pTypes->GetRecords())
                    {
                        ++nRecords;
                        digest.Add(record.m_name);
                        digest.Add(record.m_type);
                        digest.Add(record.m_pos);
                    }
                }
                std::printf(", %zu blocks, %zu items, %zu statements, %zu typed variables, digest %016llx", nBlocks,
                            nItems, nStatements, nRecords, static_cast<unsigned long long>(digest.Value()));
            }
            std::printf("\n");
        });
}
