// A full parse of a project folder through qmindex's parse path (Synx/Indexer, on qmindex's default
// workers or those --workers names), bare or with the Emberline plug-in's two parsers (the loader
// parser, then the class-loading parser) on every PHP semantic parser of every file, joined after
// it as the plug-in joins them to a site's documents, all writing into one object table and one
// class table. bench/project_parse.sh runs both beside PHP's own tokeniser.
//
//   bench_project_parse [--workers N] [--emberline] FOLDER
//
// With QM_BENCH_DIGEST=1 the line ends with a digest of both tables (every file's entry in the
// object table, every class's properties), to tell that a change to the parsers finds the same.

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Lib/pluginkit/RecycledShare.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Plugins/Emberline/Components/SemanticParser/EMRegionDispatcher.h"
#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"
#include "bench/ProjectRunBench.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    auto pClasses = std::make_shared<CEMClassPropertiesTable>();
    auto pObjects = std::make_shared<CEMObjectPropertiesTable>();
    const bool bDigest = QM::Bench::DigestAsked();
    std::mutex lock;
    std::vector<std::wstring> aPaths;
    QM::Bench::RunProjectParse(
        argc, argv, "--emberline",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            if (bDigest)
            {
                std::lock_guard guard(lock);
                aPaths.push_back(document.GetPathName());
            }
            // One dispatcher for the document's parsers, and the parsers made, as the plug-in makes them.
            std::shared_ptr<CEMRegionDispatcher> pDispatcher;
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP")
                {
                    if (!pDispatcher)
                        pDispatcher = CEMRegionDispatcher::Of(document);
                    auto pLoader = QM::PluginKit::MakeRecycled<CEMSemanticParser>(pRegions, pSemantic, pObjects);
                    pLoader->Attach(pDispatcher);
                    document.AddComponent(pLoader);
                    auto pLoadClass = QM::PluginKit::MakeRecycled<CEMLoadClassSP>(pRegions, pSemantic.get(), pClasses);
                    pLoadClass->Attach(pDispatcher);
                    document.AddComponent(pLoadClass);
                }
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s, %zu classes in the class table, %zu files' loads",
                        bWith ? "with the Emberline parsers" : "bare", result.nParsed, result.dSeconds,
                        pClasses->GetClassCount(), pObjects->GetFileCount());
            if (bDigest && bWith)
            {
                // (A copy: the run's worker may still be at its last documents.)
                std::vector<std::wstring> aFiles;
                {
                    std::lock_guard guard(lock);
                    aFiles = aPaths;
                }
                QM::Bench::CDigest digest;
                std::sort(aFiles.begin(), aFiles.end());
                for (const std::wstring& sPath : aFiles)
                {
                    digest.Add(sPath);
                    for (const auto& [sVariable, properties] : pObjects->GetFileEntry(sPath))
                    {
                        digest.Add(sVariable);
                        for (const auto& [sName, sClass] : properties)
                        {
                            digest.Add(sName);
                            digest.Add(sClass);
                        }
                    }
                }
                for (const auto& [sClass, properties] : pClasses->GetClasses())
                {
                    digest.Add(sClass);
                    for (const auto& [sName, sType] : properties)
                    {
                        digest.Add(sName);
                        digest.Add(sType);
                    }
                }
                std::printf(", digest %016llx", static_cast<unsigned long long>(digest.Value()));
            }
            std::printf("\n");
        });
}
