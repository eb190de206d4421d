#pragma once
// The parser library's registry of parser documents and of document factories. It gives every
// text document that becomes ready a parser document from the first factory that takes it,
// builds parser documents for files and texts no view shows, finds the open ones by host or by
// file name, reports each finished background pass as the document's sigParsed, and parses
// every open document again a second after the colour scheme changed.
// User-interface thread only.

#include "Interface/Base/ITimer.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CCommonSynxDocFactory;
class CParserComponent;
class ICodeStructureTrees;
class IReader;

class CSynxDocumentManager : public ISynxDocumentManager,
                             public QM::Base::ITimerHandler,
                             public boost::signals2::trackable
{
public:
    explicit CSynxDocumentManager(CParserComponent* pComponent);
    ~CSynxDocumentManager() override;
    CSynxDocumentManager(const CSynxDocumentManager&) = delete;
    CSynxDocumentManager& operator=(const CSynxDocumentManager&) = delete;

    // Creates the library's factories and listens for ready documents and the main frame.
    void Init(QM::SDK::IApplication* pApplication);

    // ISynxDocumentManager.
    std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument* pHost) override;
    std::shared_ptr<ISynxDocument> GetDocumentByName(const std::wstring& sName) override;
    // A host that has its parser document already keeps it: the same one is returned.
    std::shared_ptr<ISynxDocument> OpenDocument(QM::SDK::IDocument* pHost) override;
    std::shared_ptr<ISynxDocument> GetFileDocument(const std::wstring& sPath,
                                                   ICodeStructureTrees* pCodeStructure) override;
    // The open document of the file, when there is one, as above; else the file document of
    // the bytes.
    std::shared_ptr<ISynxDocument> GetFileDocumentFromBytes(const std::wstring& sPath, std::string bytes,
                                                            ICodeStructureTrees* pCodeStructure) override;
    std::shared_ptr<ISynxDocument> CreateFileDocument(const std::wstring& sPath) override;
    std::shared_ptr<ISynxDocument> CreateReaderDocument(std::shared_ptr<IReader> pReader,
                                                        const std::wstring& sName) override;
    // Empty when there is no such factory or when it refused the text.
    std::shared_ptr<ISynxDocument> CreateReaderDocumentWith(std::shared_ptr<IReader> pReader,
                                                            const std::wstring& sName,
                                                            const std::wstring& sFactoryName) override;
    std::shared_ptr<ISynxDocument> CreateLanguageDocument(std::shared_ptr<IReader> pReader,
                                                          const std::wstring& sLanguage) override;
    std::shared_ptr<ISynxDocument> CreateFormatDocument(std::shared_ptr<IReader> pReader,
                                                        const std::wstring& sLanguage) override;
    std::shared_ptr<ISynxDocument> CreateCheckDocument(const std::wstring& sPath) override;
    std::shared_ptr<ISynxDocument> CreateReaderCheckDocument(std::shared_ptr<IReader> pReader,
                                                             const std::wstring& sName,
                                                             const std::wstring& sFactoryName) override;
    void OpenDocumentWith(QM::SDK::IDocument* pHost, std::shared_ptr<ISynxDocumentFactory> pFactory) override;
    std::shared_ptr<ISynxDocumentFactory> FindFactory(const std::wstring& sName) override;
    const std::vector<std::shared_ptr<ISynxDocumentFactory>>& GetFactories() override { return m_aFactories; }
    void CloseDocument(QM::SDK::IDocument* pHost) override;
    void AddFactory(std::shared_ptr<ISynxDocumentFactory> pFactory) override;
    void AddCommonComponents(std::shared_ptr<ISynxDocument> pDocument) override;

    // ITimerHandler: the re-parse after a colour change.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1000; }
    std::wstring GetName() override { return L"SynxDocumentManager"; }
    // Puts the manager's timer on the main frame's timers; again restarts the countdown.
    void StartTimer();

    // The whole file as text with "\n" line breaks; empty when it cannot be read.
    std::wstring ReadFileText(const std::wstring& sPath);
    // What a parser's cache calls, on the user-interface thread, when its background pass of a
    // document finished; it does nothing once the manager is gone.
    std::function<void(ISynxDocument*)> GetCacheDoneHandler();
    // Fires the document's sigParsed when it is one of the open documents.
    void OnCacheDone(ISynxDocument* pDocument);

    const std::vector<std::shared_ptr<ISynxDocument>>& GetOpenDocuments() const { return m_aDocuments; }
    // How many hosts the documents are listed by (one an open host document).
    std::size_t ListedHosts() const { return m_byHost.size(); }

private:
    // The file's text as the encoding service decodes it, "\n" line breaks; a read error raises.
    std::wstring DecodeFile(const std::wstring& sPath);
    std::wstring DecodeBytes(const std::string& bytes);
    // Whether a factory may take the file of these bytes for a file document (MayTakeFile), told
    // the text up to its first line that is not blank alone where that decodes as the whole
    // text's start does (UTF-8, without the encoding service); true where it does not.
    bool MayTakeFile(const std::wstring& sPath, const std::string& bytes);
    std::shared_ptr<ISynxDocument> NewDocument(const std::wstring& sFileName = {});
    // The file document of the file's bytes (GetFileDocument once no open document was found).
    std::shared_ptr<ISynxDocument> MakeFileDocument(const std::wstring& sPath, std::string bytes,
                                                    ICodeStructureTrees* pCodeStructure);
    using TTextSetup = bool (ISynxDocumentFactory::*)(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>,
                                                      const std::wstring&);
    using TFactorySetup = std::function<bool(ISynxDocumentFactory&, const std::shared_ptr<ISynxDocument>&)>;
    // A document equipped by the factory of that name (null: no such factory, or it refused).
    std::shared_ptr<ISynxDocument> CreateThrough(const std::wstring& sFactoryName, const TFactorySetup& fnSetup);
    // A document of a language's text, equipped by the first factory whose set-up takes it.
    std::shared_ptr<ISynxDocument> CreateTextDocument(const std::shared_ptr<IReader>& pReader,
                                                      const std::wstring& sLanguage, TTextSetup fnSetup);
    // Registers the document of the host, attaches it and initialises its components.
    void Register(const std::shared_ptr<ISynxDocument>& pDocument, QM::SDK::IDocument* pHost);
    std::shared_ptr<ISynxDocument> FindOpen(QM::SDK::IDocument* pHost) const;
    // The open document of the file; null when there is none (the parse threads ask it for
    // every file they parse, most of which are not open).
    std::shared_ptr<ISynxDocument> FindByName(const std::wstring& sName) const;

    void OnDocumentReady(QM::SDK::IDocument* pHost, int);
    void OnDocumentClosing(ISynxDocument* pDocument);
    // Takes the document off the list and out of the hosts' entries.
    void Unlist(ISynxDocument* pDocument);
    void OnFrameCreated(QM::SDK::IMainFrame* pFrame);

    std::unique_ptr<CCommonSynxDocFactory> m_pCommonFactory;
    CParserComponent* m_pComponent;
    // Written on the user-interface thread under the lock; read there without it, and under it
    // by the parse threads' look-ups.
    std::vector<std::shared_ptr<ISynxDocument>> m_aDocuments;
    mutable std::mutex m_listLock;
    // The same documents by the host they were registered for, in registration order: every
    // document opened asks whether its host has one, which walked all of them. Entries of
    // documents gone or whose host closed are dropped when met.
    mutable std::unordered_map<QM::SDK::IDocument*, std::vector<std::weak_ptr<ISynxDocument>>> m_byHost;
    std::vector<std::shared_ptr<ISynxDocumentFactory>> m_aFactories;
    QM::SDK::IApplication* m_pApplication = nullptr;
    // Completions queued for the user-interface thread hold it weakly: a manager gone meanwhile
    // is not reached.
    std::shared_ptr<CSynxDocumentManager*> m_pSelf;
};

} // namespace QM::SyntaxParser
