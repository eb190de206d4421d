#pragma once
// Stand-ins for the parts the parser modes meet that come with issues of their own: the parser
// documents, their factories and their manager, and a host text document shown in a view.

#include "Editor/tests/BufferController.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Lib/testing/NullChildFrame.h"
#include "Lib/testing/ViewEditStub.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ParserModeTest
{

using namespace QM::SyntaxParser;

inline const wchar_t* const kBuiltIn[] = {L"SCSSSynxDocFactory", L"LESSSynxDocFactory", L"PHPSynxDocFactory",
                                          L"JSSynxDocFactory",   L"CSSSynxDocFactory",  L"HTMLSynxDocFactory",
                                          L"XMLSynxDocFactory"};

// --- stand-ins for the parser documents and their manager -------------------------------------

class CNamedFactory : public ISynxDocumentFactory
{
public:
    explicit CNamedFactory(std::wstring sName) : m_sName(std::move(sName)) {}
    bool SetupFileDocument(std::shared_ptr<ISynxDocument>, const std::wstring&, std::shared_ptr<IReader>,
                           ICodeStructureTrees*) override
    {
        return false;
    }
    bool SetupDocument(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*, bool) override { return false; }
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>,
                               const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>, const std::wstring&,
                             bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<ISynxDocument>, const std::wstring&,
                              std::shared_ptr<IReader>) override
    {
    }
    void OnDocumentOpened(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return m_sName; }

private:
    std::wstring m_sName;
};

class CSynxDocument : public ISynxDocument
{
public:
    CSynxDocument(std::wstring sFile, std::wstring sFactory)
        : m_sFile(std::move(sFile)), m_sFactory(std::move(sFactory))
    {
    }
    ISynxStructuresKeeper* GetStructuresKeeper() override { return nullptr; }
    std::wstring GetFactoryName() override { return m_sFactory; }
    std::wstring GetFileName() override { return m_sFile; }
    void Parse(bool bFull) override { m_aParses.push_back(bFull); }

    std::wstring m_sFile, m_sFactory;
    std::vector<bool> m_aParses;
};

// Opens parser documents as the manager does: the factory's name becomes the document's mode,
// and the two signals follow.
class CDocumentManager : public ISynxDocumentManager
{
public:
    CDocumentManager()
    {
        for (const wchar_t* pszName : kBuiltIn)
            m_aFactories.push_back(std::make_shared<CNamedFactory>(pszName));
    }

    std::shared_ptr<CSynxDocument> Open(QM::SDK::IDocument* pHost, const std::wstring& sFile,
                                        const std::wstring& sFactory)
    {
        auto pDocument = std::make_shared<CSynxDocument>(sFile, sFactory);
        m_documents[pHost] = pDocument;
        sigDocumentCreated(pDocument);
        sigDocumentInitialized(pDocument);
        return pDocument;
    }
    std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pHost) override
    {
        const auto it = m_documents.find(pHost);
        return it == m_documents.end() ? nullptr : it->second;
    }
    void OpenDocumentWith(QM::SDK::IDocument* pHost, std::shared_ptr<ISynxDocumentFactory> pFactory) override
    {
        Open(pHost, pHost->GetPathName(), pFactory->GetFactoryName());
    }
    std::shared_ptr<ISynxDocumentFactory> FindFactory(const std::wstring& sName) override
    {
        for (const auto& pFactory : m_aFactories)
            if (pFactory->GetFactoryName() == sName)
                return pFactory;
        return nullptr;
    }
    const std::vector<std::shared_ptr<ISynxDocumentFactory>>& GetFactories() override { return m_aFactories; }
    void CloseDocument(QM::SDK::IDocument* pHost) override { m_documents.erase(pHost); }

    std::vector<std::shared_ptr<ISynxDocumentFactory>> m_aFactories;
    std::map<QM::SDK::IDocument*, std::shared_ptr<CSynxDocument>> m_documents;
};

// --- stand-ins for a host text document shown in a view ---------------------------------------

using CTextDocument = QM::Editor::Test::CBufferDocument;

class CPairs : public QM::Editor::IPairHighlight
{
public:
    bool IsInPair(const QM::Editor::CViewTextIterator&) override { return false; }
    void SetPairs(const TRanges& ranges) override { m_ranges = ranges; }
    const TRanges& GetPairs() override { return m_ranges; }
    void ClearPairs() override
    {
        m_ranges.clear();
        ++m_nCleared;
    }
    void SetFontStyle(int) override {}
    int GetFontStyle() override { return 0; }
    QM::SDK::SPrefColor GetPairColor() override { return {}; }
    void SetPairColor(const QM::SDK::SPrefColor&) override {}

    TRanges m_ranges;
    int m_nCleared = 0;
};

class CViewEdit : public QM::Testing::CViewEditStub
{
public:
    explicit CViewEdit(CTextDocument& document) : m_document(document) {}
    void Release() override {}
    QM::Editor::IDocBuffer* GetDocBuffer() override { return &m_document.Buffer(); }
    QM::Editor::IPairHighlight* GetPairHighlight() override { return &m_pairs; }
    QM::SDK::IDocument* GetDocument() override { return &m_document; }
    QM::Editor::IViewBuffer* GetViewBuffer() override { return nullptr; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    QM::Editor::ITextProcessor* GetTextProcessor() override { return nullptr; }
    QM::Editor::ILinkManager* GetLinkManager() override { return nullptr; }
    QM::Editor::ICharSizeInfo* GetCharSizeInfo() override { return nullptr; }
    QM::Editor::ISettings* GetSettings() override { return nullptr; }
    QM::Editor::IUndoRedo* GetUndoRedo() override { return nullptr; }
    QM::SDK::IApplication* GetApplication() override { return nullptr; }
    QM::Editor::IViewScreen* GetViewScreen() override { return nullptr; }
    QM::Editor::IReadOnlyManager* GetReadOnlyManager() override { return nullptr; }
    void Print(Win::CDC*, int, int, int, int, const std::wstring&) override {}

    CTextDocument& m_document;
    CPairs m_pairs;
};

class CFrame : public QM::Testing::CNullChildFrame
{
};

class CTextView : public QM::SDK::IStandartView
{
public:
    explicit CTextView(CTextDocument& document) : m_document(document), m_viewEdit(document)
    {
        m_frame.sigActivated.connect([this](QM::SDK::IChildFrame*) { ++m_nFrameActivated; });
    }
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return &m_document; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return &m_frame; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    QM::Editor::IViewEdit* GetViewEdit() override { return &m_viewEdit; }
    QM::SDK::IStandartDocument* GetStandartDocument() override { return &m_document; }

    CTextDocument& m_document;
    CViewEdit m_viewEdit;
    CFrame m_frame;
    int m_nFrameActivated = 0;
};

} // namespace ParserModeTest
