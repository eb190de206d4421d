// A full parse of a folder through qmindex's parse path (Synx/Indexer, on qmindex's default workers
// or those --workers names), bare or with the Vellum plug-in's three template consumers on every
// PHP file: the factory-type parser after the PHP semantic parser, the PHP block parser and the
// template statement parser, joined to each document's parser as the plug-in joins them.
// bench/vellum_parse.sh runs both beside PHP's own tokeniser.
//
//   bench_parse [--workers N] [--vellum] FOLDER
//
// With QM_BENCH_DIGEST=1 (not a timed run) the line ends with a digest of everything the
// consumers found, to tell that a change to them finds the same.

#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "bench/ProjectRunBench.h"

#include <algorithm>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace
{

// What each file's passes found, by its path: the last complete pass's digest.
struct SFileDigests
{
    std::mutex lock;
    std::map<std::wstring, std::uint64_t> digests;
    std::size_t nBlocks = 0, nItems = 0, nStatements = 0, nRecords = 0;
};

// Joined after the three consumers of a document's dispatcher, it hears each pass's end after
// theirs, when the stores hold what the pass found, and takes the file's digest then: the
// consumers go with their document, as in a timed run.
class CDigestTaker final : public QM::SyntaxParser::IStateRegionHandler,
                           public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    CDigestTaker(std::wstring sPath, const Vellum::STemplateConsumers& consumers,
                 std::shared_ptr<Vellum::CVellumPhpBlocksKeeper> pBlocks,
                 std::shared_ptr<Vellum::CVellumJDocKeeper> pStatements, SFileDigests& files)
        : m_sPath(std::move(sPath)), m_pTypes(consumers.pTypes), m_pBlocks(std::move(pBlocks)),
          m_pStatements(std::move(pStatements)), m_files(files)
    {
    }
    ~CDigestTaker() override { m_link.Leave(this); }
    void Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher) { m_link.Join(std::move(pDispatcher), this); }

    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        return true;
    }
    bool OnRegion(const QM::SyntaxParser::SStateRegion&) override { return false; }
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion*) override { return false; }
    void OnParseEnd() override {}
    void OnParseDone() override;
    std::wstring GetHandlerName() override { return L"CDigestTaker"; }
    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CDigestTaker"; }

private:
    const std::wstring m_sPath;
    const std::weak_ptr<Vellum::CVellumSemanticParser> m_pTypes;
    const std::shared_ptr<Vellum::CVellumPhpBlocksKeeper> m_pBlocks;
    const std::shared_ptr<Vellum::CVellumJDocKeeper> m_pStatements;
    SFileDigests& m_files;
    QM::PluginKit::CRegionDispatcherLink m_link;
};

void CDigestTaker::OnParseDone()
{
    QM::Bench::CDigest digest;
    std::size_t nBlocks = 0, nItems = 0, nStatements = 0, nRecords = 0;
    for (const Vellum::SPhpBlock& block : m_pBlocks->GetBlocks(m_sPath))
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
    for (const Vellum::SJDocStatement& statement : m_pStatements->GetStatements(m_sPath))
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
    // (Its records are the pass's by its end, which came before this one's.)
    if (const auto pTypes = m_pTypes.lock())
        for (const Vellum::SVarType& record : pTypes->GetRecords())
        {
            ++nRecords;
            digest.Add(record.m_name);
            digest.Add(record.m_type);
            digest.Add(record.m_pos);
        }
    std::lock_guard guard(m_files.lock);
    m_files.digests[m_sPath] = digest.Value();
    m_files.nBlocks += nBlocks;
    m_files.nItems += nItems;
    m_files.nStatements += nStatements;
    m_files.nRecords += nRecords;
}

} // namespace

int main(int argc, char** argv)
{
    auto pTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pTypes->SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    pTypes->LoadFuncTypes();
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    const bool bDigest = QM::Bench::DigestAsked();
    SFileDigests files;
    QM::Bench::RunProjectParse(
        argc, argv, "--vellum",
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            const Vellum::STemplateConsumers consumers =
                Vellum::AttachTemplateConsumers(document, pRegions, pTypes, pBlocks, pStatements);
            if (!bDigest || !consumers.pBlocks)
                return;
            for (const auto& pComponent : document.GetComponents(L"CVellumRegionDispatcher"))
                if (auto pDispatcher = std::dynamic_pointer_cast<QM::PluginKit::CRegionDispatcher>(pComponent))
                {
                    auto pTaker = std::make_shared<CDigestTaker>(document.GetPathName(), consumers, pBlocks, pStatements, files);
                    pTaker->Join(pDispatcher);
                    document.AddComponent(pTaker);
                    break;
                }
        },
        [&](bool bWith, const QM::SyntaxParser::Index::SResult& result)
        {
            std::printf("%s: %zu files in %.3f s", bWith ? "with the Vellum consumers" : "bare", result.nParsed,
                        result.dSeconds);
            if (bDigest && bWith)
            {
                std::lock_guard guard(files.lock);
                QM::Bench::CDigest digest;
                for (const auto& [sPath, nDigest] : files.digests)
                {
                    digest.Add(sPath);
                    digest.Add(nDigest);
                }
                std::printf(", %zu blocks, %zu items, %zu statements, %zu typed variables, digest %016llx",
                            files.nBlocks, files.nItems, files.nStatements, files.nRecords,
                            static_cast<unsigned long long>(digest.Value()));
            }
            std::printf("\n");
        });
}
