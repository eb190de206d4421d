#pragma once
// The files a code-model run parses on its workers are announced to the document listeners only
// after that parse, on the user-interface thread: a consumer of their regions must be on the
// document before. The document manager tells every factory of a file document it made, on the
// thread that made it, before its parse; this factory takes no document of its own and only
// hands those made off the user-interface thread to its step (the others hear of
// sigDocumentCreated).

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Drupal
{

class CWorkerDocumentsHook final : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    using Step = std::function<void(QM::SyntaxParser::ISynxDocument&)>;
    explicit CWorkerDocumentsHook(Step fnStep) : m_fnStep(std::move(fnStep)) {}
    // A plug-in stopped leaves the hook in the manager's list, doing nothing.
    void Disable() { m_bOn = false; }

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
    std::wstring GetFactoryName() override { return L"DrupalWorkerDocumentsHook"; }

private:
    Step m_fnStep;
    std::atomic<bool> m_bOn{true};
};

} // namespace Drupal
