#pragma once
// The "IParser" component of a parser document: it lexes the document's text
// for one language and delivers the regions to the document's consumers; and
// the base parser constructor, through which lexer plug-ins build a reader and
// a parser around a states system of their own.

#include "Interface/SDK/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <atomic>
#include <memory>
#include <string>

namespace QM::SDK
{
class IStandartDocument;
}

namespace QM::SyntaxParser
{

class CParserImpl;
class CRegionMaker;
class CStatesSystemBase;
class IReader;
class IStateRegionHandler;
class ISynxDocument;

class IParser : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"IParser"; }
    ~IParser() override = default;

    // true: a full parse; false: no lexing, the cached regions are delivered again.
    virtual void Parse(bool bFull) = 0;
    virtual void BeginChange() = 0;
    // A range re-parse after an edit: the inserted (bInserted) or removed text and its range.
    virtual void ParseRange(const std::wstring& sText, const QM::Base::CTextPoint& from,
                            const QM::Base::CTextPoint& to, bool bInserted) = 0;
    virtual void EndChange() = 0;
    virtual void AddEndConsumer(IStateRegionHandler* pHandler) = 0;
    virtual void AddLiveConsumer(IStateRegionHandler* pHandler) = 0;
    virtual void AddBackgroundConsumer(IStateRegionHandler* pHandler) = 0;
    virtual void RemoveLiveConsumer(IStateRegionHandler* pHandler) = 0;
    virtual void RemoveEndConsumer(IStateRegionHandler* pHandler) = 0;
    virtual void AddStatesSystem(CStatesSystemBase* pSystem) = 0;
    virtual CRegionMaker* GetRegionMaker() = 0;
    // false: background consumers are served on the calling thread.
    virtual void SetBackgroundDelivery(bool bBackground) = 0;
    virtual std::shared_ptr<IReader> GetReader() = 0;
    virtual void RemoveBackgroundConsumer(IStateRegionHandler* pHandler) = 0;
    // Asks a running background pass to stop and waits for it; nothing when none runs. Its
    // owner calls it before the pass's consumers are released.
    virtual void StopBackground() {}
    // Whether the document is still to hear of a background pass (the parse-done signal): one
    // runs, waits to start or to run again, or has ended and its completion waits its turn.
    virtual bool IsBackgroundPending() { return false; }
    // The cached regions again to one background consumer alone, on this thread, as a full pass
    // tells them (no lexing): for a consumer that now reads the text another way while the
    // others' results stand. False, telling it nothing, when it is none of the background
    // consumers, inside an edit bracket, or while a background pass runs or is still to come
    // (which tells it); Parse(false) then.
    virtual bool DeliverCachedTo(IStateRegionHandler& /*consumer*/) { return false; }
    // For a parse on a thread that may be asked to stop (a check at the program's end): while
    // pStop is set (null: never), a parse looks at the flag between tokens and between the
    // regions it hands to its end and background consumers, and once it is true it ends with
    // CParseStopped. A consumer whose regions were cut short hears no end of them and is not
    // told the pass is done, so it stores nothing half built. The flag outlives the setting.
    virtual void SetStopFlag(const std::atomic<bool>* /*pStop*/) {}
};

// What CreateParser answers: the parser (owning everything) and its language
// implementation, which the parser holds.
struct SCreatedParser
{
    std::shared_ptr<IParser> m_pParser;
    CParserImpl* m_pImpl = nullptr;
};

class IBaseParserConstructor
{
public:
    // A reader over the host document's text buffer.
    virtual std::shared_ptr<IReader> CreateReader(QM::SDK::IStandartDocument* pDocument) = 0;
    // A parser that drives pSystem over pReader, without a background thread.
    virtual SCreatedParser CreateParser(std::shared_ptr<IReader> pReader, CStatesSystemBase* pSystem) = 0;
    // The parser of an open editor document's parser document, as the library's own documents
    // have theirs: its background consumers are served on a worker, a long first parse lets the
    // windows repaint, and each finished pass reaches the document manager (the document's
    // parse-done signal).
    virtual SCreatedParser CreateDocumentParser(std::shared_ptr<IReader> pReader, CStatesSystemBase* pSystem,
                                                std::shared_ptr<ISynxDocument> pDocument) = 0;
    // The library's colorizer ("CColorizer") over the parser: it joins the parser's live consumers
    // and paints each region into the host's text as the library's own documents are painted. A
    // plug-in with a language of its own adds it to the parser document it equips.
    virtual std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>
    CreateColorizer(std::shared_ptr<IParser> pParser, QM::SDK::IStandartDocument* pHost) = 0;

protected:
    virtual ~IBaseParserConstructor() = default;
};

} // namespace QM::SyntaxParser
