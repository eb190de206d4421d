#pragma once
// The one background consumer of a document's plug-in parsers: the document's parser hands every
// region over once, its kind is looked up once, and each parser is called only for the kinds it
// reads (ReadsRegion). A project's parse makes millions of regions; consumers of their own would
// each walk all of them again, and a parse made once (a file of a project's run) hands a
// consumer every region whatever kinds it reads.
//
// Joined to the document's parser by the first consumer that asks for it, so after the consumers
// already there (the PHP semantic parser): in each pass its consumers' ends come after theirs.
// Its consumers hear a pass in the order they joined, each its own begin, regions and end as if
// joined to the parser. Each plug-in keeps a dispatcher of its own, a component of the document
// under its own name.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

namespace QM::PluginKit
{

// A consumer of a dispatcher whose state machine rests in one state for most of a file's regions
// and reads only a few kinds there (a variable's name, say): while it stands at rest it is called
// only for those, and a region of any other kind it reads would have left it where it was. A
// project's run makes millions of regions that such a consumer only looks at and lets go.
class IRestingRegionConsumer
{
public:
    // Whether it stands in its resting state: asked after each of its calls in a pass.
    virtual bool IsAtRest() const = 0;
    // Whether it reads regions of the kind while at rest; asked once per kind it reads.
    virtual bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pKind) = 0;
    // Every kind it reads (those ReadsRegion answers true for, and no other), when it can name
    // them: a dispatcher whose consumers all name theirs fills its table from the lists once
    // instead of asking about each kind a file's parse meets (a project's run makes a
    // dispatcher for each of thousands of files). Empty: asked kind by kind.
    virtual std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const { return {}; }

protected:
    ~IRestingRegionConsumer() = default;
};

class CRegionDispatcher : public QM::SyntaxParser::IStateRegionHandler,
                          public QM::SyntaxParser::IRegionRunConsumer,
                          public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // The document's dispatcher T (its component sName), made at the first call over the
    // document's "IParser" and "IReader" and added to its components.
    template <class T> static std::shared_ptr<T> Of(QM::SyntaxParser::ISynxDocument& document, const std::wstring& sName)
    {
        for (const auto& pComponent : document.GetComponents(sName))
            if (auto pDispatcher = std::dynamic_pointer_cast<T>(pComponent))
                return pDispatcher;
        auto pDispatcher = std::make_shared<T>(
            std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser")),
            std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader")));
        document.AddComponent(pDispatcher);
        return pDispatcher;
    }

    // Joins the parser's background consumers; its consumers read the text through the reader.
    // sName is its component name, sWho names its consumers in the log.
    CRegionDispatcher(std::wstring sName, std::string sWho, const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    const std::shared_ptr<QM::SyntaxParser::IReader>& GetReader() const { return m_pReader; }
    // Leaves the parser (which may outlive it when others still share it).
    ~CRegionDispatcher() override;
    CRegionDispatcher(const CRegionDispatcher&) = delete;
    CRegionDispatcher& operator=(const CRegionDispatcher&) = delete;

    // The consumer hears the passes that begin from now on, after those already there; false
    // (not added) past kMaxConsumers (Emberline: two for each of 16 PHP semantic parsers).
    static constexpr std::size_t kMaxConsumers = 32;
    bool Add(QM::SyntaxParser::IStateRegionHandler* pConsumer);
    // Stops and waits for a pass that may be using the consumer, as the parser does for its own.
    void Remove(QM::SyntaxParser::IStateRegionHandler* pConsumer);
    std::vector<QM::SyntaxParser::IStateRegionHandler*> GetConsumers() const;

    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_sName; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // True when any consumer takes the pass; the others hear nothing of it.
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    // The parsers answer false to every region: so does the dispatcher.
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // A parse made once hands over every region of the file: a run of them costs one call.
    void OnRegionRun(const QM::SyntaxParser::SStateRegion* pFirst, std::size_t nCount) override;
    void OnParseEnd() override;
    void OnParseDone() override;
    // Those any consumer of the pass reads.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override { return ReadersOf(pRegion) != 0; }
    QM::Base::CTextPoint GetNeededStart() override;
    QM::Base::CTextPoint GetNeededEnd() override;

private:
    using TMask = std::uint32_t;
    // The consumers of the pass that read the kind, a bit each, asked once per kind (in line:
    // it runs for every region).
    [[gnu::always_inline]] TMask ReadersOf(const QM::SyntaxParser::ISynRegion* pKind) { return KindOf(pKind).readers; }
    // Those that hear a region of the kind now: the readers of it that are not at rest, and those
    // at rest that read it there.
    [[gnu::always_inline]] TMask HearersOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        const SSlot& slot = KindOf(pKind);
        return ((slot.readers & m_busy) | slot.restReaders) & m_taking;
    }
    // The consumers that hear the region now, each called.
    void Hear(const QM::SyntaxParser::SStateRegion& region);
    struct SSlot;
    [[gnu::always_inline]] const SSlot& KindOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        // (A free slot holds no kind: regions without one are kept aside.)
        if (!pKind) [[unlikely]]
            return NoKind();
        for (std::size_t n = SlotOf(pKind);; n = (n + 1) & (kSlots - 1))
        {
            const SSlot& slot = m_aKinds[n];
            if (slot.pKind == pKind)
                return slot;
            if (!slot.pKind)
                return m_bListed ? m_nobody : AskReaders(pKind, n);
        }
    }
    // Those reading regions without a kind (asked once a pass's consumers change).
    const SSlot& NoKind();
    [[gnu::always_inline]] static std::size_t SlotOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        // The kinds are objects of a few sizes, laid out alike: their addresses' high bits spread them.
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pKind) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - kSlotBits));
    }
    // Which consumers of the pass read the kind, and which of them at rest.
    SSlot Ask(const QM::SyntaxParser::ISynRegion* pKind);
    // A kind not asked yet, to be kept in the free slot n (past the room, in m_spare).
    const SSlot& AskReaders(const QM::SyntaxParser::ISynRegion* pKind, std::size_t n);
    // The table from the kinds the pass's consumers list, when each lists them (m_bListed).
    void ListKinds();
    // After a call of consumer nConsumer: whether it left its resting state.
    [[gnu::always_inline]] void NoteRest(std::size_t nConsumer)
    {
        const TMask bit = TMask(1) << nConsumer;
        if (!(m_mayRest & bit))
            return;
        m_busy = m_aResting[nConsumer]->IsAtRest() ? m_busy & ~bit : m_busy | bit;
    }
    void ForgetKinds();
    // Calls fn(consumer, bit) on every consumer taking the pass; one that throws is logged and
    // hears no more of it, as the parser treats a consumer of its own.
    template <class F> void ForEachTaking(F&& fn);
    template <class F> void Guard(std::size_t nConsumer, F&& fn);
    // Guard's handler, out of the way of the calls that raise nothing: logs the exception being
    // handled and takes the consumer off the pass (any other kind goes on up).
    [[gnu::noinline]] void Failed(std::size_t nConsumer);

    const std::wstring m_sName;
    // Plain ASCII.
    const std::string m_sWho;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // Changed on the user-interface thread (or the thread that makes and frees a file of a
    // project's run), read at the start of each pass.
    mutable std::mutex m_lock;
    std::vector<QM::SyntaxParser::IStateRegionHandler*> m_aConsumers;
    // The pass under way (on the thread that runs it): its consumers, as they stood at its
    // start, those taking it, and the kinds they read.
    std::vector<QM::SyntaxParser::IStateRegionHandler*> m_aPass;
    // Those of them that may rest (null for the others), and those not at rest now (the others
    // always count as such).
    std::vector<IRestingRegionConsumer*> m_aResting;
    TMask m_taking = 0;
    TMask m_busy = 0;
    // Those of them that may rest (a bit each): the others are never asked.
    TMask m_mayRest = 0;

    // A file's parse makes a few dozen kinds. Listed kinds fill a quarter of the room at most,
    // so that a look for a kind none of the consumers reads ends at the first or second slot.
    static constexpr unsigned kSlotBits = 7;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    struct SSlot
    {
        const QM::SyntaxParser::ISynRegion* pKind = nullptr;
        TMask readers = 0;
        // Those of the readers that read it at rest too (every reader that never rests).
        TMask restReaders = 0;
    };
    std::array<SSlot, kSlots> m_aKinds{};
    SSlot m_spare;
    std::size_t m_nKinds = 0;
    // The table holds every kind a consumer of the pass reads: one it lacks is read by none.
    bool m_bListed = false;
    const SSlot m_nobody{};
    SSlot m_noKind;
    bool m_bNoKindAsked = false;
    // Listed, with every kind any consumer reads at rest among these (the room left holds no
    // kind): a run passes the others over while all rest.
    static constexpr std::size_t kRestKinds = 4;
    std::array<const QM::SyntaxParser::ISynRegion*, kRestKinds> m_aRestKinds{};
    bool m_bRestKinds = false;
};

// A consumer's place among those of its document's dispatcher: joined after those already there,
// left when the consumer goes. The link keeps the dispatcher while the consumer lives; the
// dispatcher does not keep the document's parser alive.
class CRegionDispatcherLink
{
public:
    void Join(std::shared_ptr<CRegionDispatcher> pDispatcher, QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        Leave(pConsumer);
        if (pDispatcher && pDispatcher->Add(pConsumer))
            m_pDispatcher = std::move(pDispatcher);
    }
    void Leave(QM::SyntaxParser::IStateRegionHandler* pConsumer)
    {
        if (m_pDispatcher)
            m_pDispatcher->Remove(pConsumer);
        m_pDispatcher.reset();
    }

private:
    std::shared_ptr<CRegionDispatcher> m_pDispatcher;
};

} // namespace QM::PluginKit
