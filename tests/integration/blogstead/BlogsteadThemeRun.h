#pragma once
// For tests: the theme files of a site parsed through the code model's file parse (the parse
// worker, the real lexer, one document per file), with the theme parser made for each document as
// the plug-in makes it, and the blocks store that then holds what they found.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePhpParser.h"
#include "Synx/Indexer/Indexer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Blogstead
{

// Parses every PHP file below the site's folder with a theme parser on each document, which the
// run keeps so that their entries stay in the store.
class CThemeRun
{
public:
    explicit CThemeRun(std::wstring sSite) : m_sSite(std::move(sSite)) {}

    void Parse(const std::wstring& sFolder, unsigned nWorkers = 2)
    {
        QM::SyntaxParser::Index::SOptions options;
        options.nWorkers = nWorkers;
        options.aFolders = {sFolder};
        options.fnDocumentsStarted = [this](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
        {
            manager.AddFactory(std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
                [this, pRegions = &regions](QM::SyntaxParser::ISynxDocument& document)
                {
                    if (!document.GetPathName().ends_with(L"php"))
                        return;
                    auto pParser = Blogstead::MakeThemeParser(document, pRegions, m_pStore, m_sSite);
                    document.AddComponent(pParser);
                    std::lock_guard guard(m_lock);
                    m_aParsers.push_back(std::move(pParser));
                },
                L"BlogsteadThemeRun"));
        };
        QM::SyntaxParser::Index::PRunState pState;
        QM::SyntaxParser::Index::Run(options, &pState);
    }
    std::size_t Parsers()
    {
        std::lock_guard guard(m_lock);
        return m_aParsers.size();
    }
    const std::shared_ptr<Blogstead::CBXPhpBlocksKeeper> m_pStore = std::make_shared<Blogstead::CBXPhpBlocksKeeper>();

private:
    const std::wstring m_sSite;
    std::mutex m_lock;
    std::vector<std::shared_ptr<Blogstead::CBXThemePhpParser>> m_aParsers;
};

} // namespace Blogstead
