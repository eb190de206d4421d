#pragma once
// A plug-in's listener to the documents others take, as a plug-in hangs its consumers on the
// files a project's run parses: it takes no file itself and records each file it is offered and
// each one it hears was taken.

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Testing
{

class CListeningFactory final : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring& sPath,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) override
    {
        m_aAsked.push_back(sPath);
        return false;
    }
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*, bool) override
    {
        return false;
    }
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                               const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                             const std::wstring&, bool) override
    {
        return false;
    }
    bool TakesFileDocuments() const override { return false; }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring& sPath,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_aOpened.push_back(sPath);
    }
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return L"ListeningFactory"; }

    std::vector<std::wstring> m_aAsked, m_aOpened;
};

} // namespace QM::Testing
