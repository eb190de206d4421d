#pragma once
// The files a code-model run parses on its workers are announced to the document listeners only
// after that parse, on the user-interface thread: a consumer of their regions must be on the
// document before. The document manager tells every factory of a file document it made, on the
// thread that made it, before its parse; this factory takes no document of its own and only
// hands those made off the user-interface thread to its step (the others hear of
// sigDocumentCreated). A plug-in's step that raises is passed over: the run goes on.

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace QM::PluginKit
{

class CWorkerDocumentsHook : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    using Step = std::function<void(QM::SyntaxParser::ISynxDocument&)>;
    CWorkerDocumentsHook(Step fnStep, std::wstring sName) : m_fnStep(std::move(fnStep)), m_sName(std::move(sName)) {}
    // A plug-in stopped leaves the hook in the manager's list, doing nothing; started again, it
    // takes up its step again.
    void Disable() { m_bOn = false; }
    void Enable() { m_bOn = true; }

    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) override
    {
        return false;
    }
    // It takes no file: a run's files that no language takes are not decoded for it.
    bool TakesFileDocuments() const override { return false; }
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*, bool) override { return false; }
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                               const std::wstring&) override
    {
        return false;
    }
    bool SetupFormatDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                             const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                             const std::wstring&, bool) override
    {
        return false;
    }
    // A document without a reader or a parser has no regions to read: the run goes on.
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override;
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return m_sName; }

private:
    Step m_fnStep;
    std::wstring m_sName;
    std::atomic<bool> m_bOn{true};
};

} // namespace QM::PluginKit
