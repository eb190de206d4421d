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
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/pluginkit/CrossCast.h"
#include "Lib/pluginkit/RecycledShare.h"

#include <boost/container/small_vector.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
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
    // dispatcher for each of thousands of files). Empty: asked kind by kind. A consumer that
    // lists its kinds answers every question about kinds (ReadsRegion, ReadsAtRest,
    // ReadsInRestState) as any other of its type listing the same kinds and resting alike does:
    // the table made for the first set of such consumers serves every later one.
    virtual std::span<const QM::SyntaxParser::ISynRegion* const> ListedKinds() const { return {}; }
    // Where it keeps the last region passed over while it rested (one of a kind it reads, but
    // not in the resting state it stood in), for a consumer to which such regions only tell how
    // far the text has come or which was the last of them: the dispatcher copies the last such
    // region there instead of calling it for each, before the consumer's next call and at the end
    // of each run of regions, and the consumer takes it up at its next call or at the pass's
    // end. Null (as by default): regions passed over at rest leave nothing.
    virtual QM::SyntaxParser::SStateRegion* PassedOver() { return nullptr; }
    // Whether what it passes over in resting state nState matters to it (asked once for each
    // state of one that keeps the last region passed over): in a state where it has no use for
    // it, its calls spare the dispatcher the look back. By default in every one.
    virtual bool KeepsPassedInRestState(int nState) const { return true; }
    // A consumer with more than one resting state, each reading kinds of its own (between
    // statements, say, and inside a call's arguments): how many (at most the dispatcher's
    // kRestStates), the one it stands in now (-1: none), and whether it reads regions of the kind
    // in state nState (asked once per kind and state). By default the one state IsAtRest tells.
    virtual int RestStates() const { return 1; }
    virtual int RestState() const { return IsAtRest() ? 0 : -1; }
    virtual bool ReadsInRestState(const QM::SyntaxParser::ISynRegion* pKind, int nState)
    {
        return ReadsAtRest(pKind);
    }
    // For a consumer whose state is one number: where it keeps it, and the resting state each
    // value means (-1, or a value past the table: none). The dispatcher reads it after each call
    // instead of asking. Null (as by default): asked.
    virtual const int* RestWord() const { return nullptr; }
    virtual std::span<const std::int8_t> RestStatesOfWord() const { return {}; }
    // Every region of the set whose kinds it tells apart (the parser's region set, as it lists
    // them), when every consumer of its type over that set answers each question about a kind
    // (ReadsRegion, ReadsAtRest, ReadsInRestState) as it does and rests alike. A dispatcher whose
    // consumers do not all list their kinds, but all answer over one set, keeps what they were
    // told for the next one with consumers of the same types over the same set: each file of a
    // project's run would ask again about the few dozen kinds its parse meets. Empty (as by
    // default): asked anew by each dispatcher.
    virtual std::span<QM::SyntaxParser::ISynRegion* const> AnswersOver() const { return {}; }
    // A kind it reads at rest only for the regions whose last character is one (the text of the
    // pass in its lines, as the reader keeps it whole): the dispatcher calls it at rest only for
    // those, and its others count as neither heard nor passed over. At rest a call for any other
    // region of the kind changes nothing but what it takes of the region passed over before it
    // (where the lines cannot tell, it is called). Asked after each pass's begin; no kind: none.
    // (A template's parser waits for "echo" among the keywords between its constructs: a
    // project's run makes a hundred thousand others.)
    struct SEndingWith
    {
        const QM::SyntaxParser::ISynRegion* pKind = nullptr;
        wchar_t ch = 0;
        const std::vector<std::wstring_view>* pLines = nullptr;
    };
    virtual SEndingWith ReadAtRestEndingWith() const { return {}; }

protected:
    ~IRestingRegionConsumer() = default;
};

// The RestStatesOfWord of a consumer whose rest word rests at 0 alone.
inline constexpr std::int8_t kRestAtZeroStates[] = {0};
inline constexpr std::span<const std::int8_t> kRestAtZero{kRestAtZeroStates};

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
        // (The names made once, the casts across the components' bases told once for each type,
        // and the block the thread kept for the last: a project's run makes a dispatcher for each
        // of thousands of files.)
        static const std::wstring sParser = L"IParser", sReader = L"IReader";
        auto pDispatcher = MakeRecycled<T>(CrossCast<QM::SyntaxParser::IParser>(document.GetComponent(sParser)),
                                           CrossCast<QM::SyntaxParser::IReader>(document.GetComponent(sReader)));
        document.AddComponent(pDispatcher);
        return pDispatcher;
    }

    // Joins the parser's background consumers; its consumers read the text through the reader.
    // szName is its component name, szWho (plain ASCII) names its consumers in the log: texts
    // that live as long as the program (a project's run makes a dispatcher for each file).
    CRegionDispatcher(const wchar_t* szName, const char* szWho,
                      const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    const std::shared_ptr<QM::SyntaxParser::IReader>& GetReader() const { return m_pReader; }
    // Leaves the parser (which may outlive it when others still share it).
    ~CRegionDispatcher() override;
    CRegionDispatcher(const CRegionDispatcher&) = delete;
    CRegionDispatcher& operator=(const CRegionDispatcher&) = delete;

    // The consumer hears the passes that begin from now on, after those already there; false
    // (not added) past kMaxConsumers (Emberline: two for each of 16 PHP semantic parsers).
    static constexpr std::size_t kMaxConsumers = 32;
    // The resting states a consumer may name (IRestingRegionConsumer::RestStates).
    static constexpr int kRestStates = 3;
    bool Add(QM::SyntaxParser::IStateRegionHandler* pConsumer);
    // Stops and waits for a pass that may be using the consumer, as the parser does for its own.
    void Remove(QM::SyntaxParser::IStateRegionHandler* pConsumer);
    std::vector<QM::SyntaxParser::IStateRegionHandler*> GetConsumers() const;

    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_szName; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // True when any consumer takes the pass; the others hear nothing of it.
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    // The parsers answer false to every region: so does the dispatcher. (Out of line: the
    // compiler otherwise guesses each consumer's call to be this one and tests for it first, at
    // every call of a consumer, millions in a project's run.)
    [[gnu::noinline]] bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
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
    // One bit for each state of each consumer of the pass: the state in which it hears every kind
    // it reads ("busy"), and each resting state it has a bit for.
    // (Past 32 bits a consumer's resting states hear as its busy one does.)
    using TBits = std::uint32_t;
    // What a kind is to the pass's consumers: the states that hear it (a reader's busy state, and
    // each resting state that reads it), and the resting states of readers that keep where a
    // region they pass over ends and do not read it there.
    struct SHeard
    {
        TBits hear = 0;
        TBits pass = 0;
    };
    struct SConsumer;
    struct STable;
    // Whether any consumer of the pass reads the kind, asked once per kind (in line: it runs for
    // every region).
    [[gnu::always_inline]] TBits ReadersOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        return KindOf(pKind).hear & m_busyBits;
    }
    // The consumers that hear the region in states cur, each called, with the table of the pass;
    // the states after.
    TBits Hear(const STable& table, const QM::SyntaxParser::SStateRegion& region, TBits cur);
    // Whether consumer c, standing in states cur, lets the region go as one of its kind read at
    // rest by its last character (IRestingRegionConsumer::ReadAtRestEndingWith). (In line: asked
    // of every region heard; nearly always told by the kind.)
    [[gnu::always_inline]] static bool LetsGo(const SConsumer& c, const QM::SyntaxParser::SStateRegion& region,
                                              TBits cur)
    {
        if (region.m_pRegion != c.pEndKind || (cur & c.endBits) == 0) [[likely]]
            return false;
        return EndsOtherwise(c, region);
    }
    // The region's last character in the pass's lines is not c.chEnd (false where they cannot
    // tell).
    static bool EndsOtherwise(const SConsumer& c, const QM::SyntaxParser::SStateRegion& region);
    // A run in which some consumers keep the last region they pass over (most regions of a
    // template pass one over): a region costs only the look for its hearers, and each such
    // consumer looks back for the last region it passed over only at its next call and at the
    // run's end.
    void HearPassing(const QM::SyntaxParser::SStateRegion* pFirst, const QM::SyntaxParser::SStateRegion* pEnd);
    // The last region before pAt since consumer c's last call (in the run) that it passed over in
    // its resting state now (its bit: state), copied where it keeps it; none, nothing.
    void TakePassed(SConsumer& c, const QM::SyntaxParser::SStateRegion* pAt, TBits state);
    // A run with every kind read at rest among the first N of the table's rest kinds (3 or 4).
    template <std::size_t N>
    void HearResting(const QM::SyntaxParser::SStateRegion* pFirst,
                     const QM::SyntaxParser::SStateRegion* pEnd);
    [[gnu::always_inline]] SHeard KindOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        return KindIn(*m_pTable, pKind);
    }
    // The same in the pass's table (a loop keeps it at hand).
    [[gnu::always_inline]] SHeard KindIn(const STable& table, const QM::SyntaxParser::ISynRegion* pKind)
    {
        // (A free slot holds no kind: regions without one are kept aside.)
        if (!pKind) [[unlikely]]
            return NoKind();
        // Its first slot holds it for nearly every region: found there by one look (the kinds and
        // what they are heard by in two lists of 8-byte places, each read at the slot's number
        // scaled, with no sum of its own); the others are looked for out of the way.
        const std::size_t n = SlotOf(pKind);
        if (table.aKinds[n] == pKind) [[likely]]
            return table.aHeard[n];
        return KindPastFirst(pKind);
    }
    // A kind its first slot does not hold: in a later one, or in none.
    [[gnu::noinline]] SHeard KindPastFirst(const QM::SyntaxParser::ISynRegion* pKind);
    // Those reading regions without a kind (asked once a pass's consumers change).
    SHeard NoKind();
    [[gnu::always_inline]] static std::size_t SlotOf(const QM::SyntaxParser::ISynRegion* pKind)
    {
        // The kinds of a region set are numbered one after another: the few dozen a file's
        // consumers read take places of their own.
        return pKind->KindNumber() & (kSlots - 1);
    }
    // Which states of which consumers of the pass hear the kind, and which pass it over.
    SHeard Ask(const QM::SyntaxParser::ISynRegion* pKind);
    // Consumer i of the pass reads the kind: its bits.
    void AddReader(SHeard& heard, std::size_t i, const QM::SyntaxParser::ISynRegion* pKind);
    // A kind not asked yet, to be kept in the free slot n (past the room, nowhere: asked again).
    SHeard AskReaders(const QM::SyntaxParser::ISynRegion* pKind, std::size_t n);
    // The table from the kinds the pass's consumers list, when each lists them (bListed): the
    // one kept for consumers of the same types listing the same kinds, or one of its own made
    // and kept for them; otherwise its own, asked kind by kind.
    void TakeKinds();
    void ListKinds(STable& table);
    // Consumers of these types listing these kinds answer alike (IRestingRegionConsumer).
    struct SConsumerKey;
    bool IsKeyOfPass(const std::vector<SConsumerKey>& aKey) const;
    std::vector<SConsumerKey> KeyOfPass() const;
    // Its own table, emptied.
    STable& OwnTable();
    // The table of the pass as one it may write: its own, made a copy of a kept table it read
    // until then (a kept table is only read, by any parse thread).
    STable& Writable();
    // The region set all the pass's consumers answer over (AnswersOver), or none.
    std::span<QM::SyntaxParser::ISynRegion* const> AnswersOfPass() const;
    // The pass reads the answers kept for consumers of these types over this set (its own table,
    // empty, when none are kept); the answers it was given in a whole pass beyond them are kept
    // for the next dispatchers, in a table published in place of the one they read.
    void TakeKeptAnswers();
    void KeepAnswers();
    // The consumers of a new pass list: their states' bits.
    void TakeConsumers();
    // After a call of consumer nConsumer: the state it stands in now.
    [[gnu::always_inline]] void NoteRest(std::size_t nConsumer) { NoteRest(m_aInfo[nConsumer]); }
    [[gnu::always_inline]] void NoteRest(const SConsumer& c) { m_cur = StateAfter(c, m_cur); }
    // The states' bits cur after a call of consumer c (a loop over a run keeps them at hand:
    // each of its calls would otherwise read them back after the call and write them again).
    [[gnu::always_inline]] TBits StateAfter(const SConsumer& c, TBits cur) const
    {
        if (c.pLiveWord)
        {
            // (Nearly every consumer: a word with a few values, each value's bit read from its
            // table; a value past it rests in none. One that left the pass has no word here.)
            const auto nWord = static_cast<unsigned>(*c.pLiveWord);
            return (cur & c.others) | (nWord < c.nWordBits ? c.aWordBits[nWord] : c.aBits[0]);
        }
        if (c.nStates == 0)
            return cur;
        unsigned nBit;
        {
            int nState;
            if (c.pRestWord)
            {
                const auto nWord = static_cast<unsigned>(*c.pRestWord);
                nState = nWord < c.aWordStates.size() ? c.aWordStates[nWord] : -1;
            }
            else if (c.bOneState)
                nState = c.pResting->IsAtRest() ? 0 : -1;
            else
                nState = c.pResting->RestState();
            // A state without a bit hears as a busy one does.
            nBit = nState >= 0 && nState < c.nStates ? static_cast<unsigned>(nState) + 1 : 0;
        }
        // (A consumer off the pass stays off it.)
        return (cur & ~c.all) | (c.aBits[nBit] & m_live);
    }
    std::size_t IndexOf(const SConsumer& c) const { return static_cast<std::size_t>(&c - m_aInfo.data()); }
    // Consumer i stops taking the pass.
    void Drop(std::size_t nConsumer)
    {
        m_taking &= ~(TMask(1) << nConsumer);
        m_cur &= ~m_aInfo[nConsumer].all;
        m_live &= ~m_aInfo[nConsumer].all;
        m_aInfo[nConsumer].pLiveWord = nullptr;
    }
    // Calls fn(consumer, bit) on every consumer taking the pass; one that throws is logged and
    // hears no more of it, as the parser treats a consumer of its own.
    template <class F> void ForEachTaking(F&& fn);
    template <class F> void Guard(std::size_t nConsumer, F&& fn);
    // Guard's handler, out of the way of the calls that raise nothing: logs the exception being
    // handled and takes the consumer off the pass (any other kind goes on up).
    [[gnu::noinline]] void Failed(std::size_t nConsumer);

    const wchar_t* const m_szName;
    const char* const m_szWho;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // Changed on the user-interface thread (or the thread that makes and frees a file of a
    // project's run), read at the start of each pass.
    mutable std::mutex m_lock;
    // (A document's few consumers and what is kept of them live in the dispatcher itself: a
    // project's run makes a dispatcher for each of thousands of files.)
    using TConsumers = boost::container::small_vector<QM::SyntaxParser::IStateRegionHandler*, 4>;
    TConsumers m_aConsumers;
    // The pass under way (on the thread that runs it): its consumers, as they stood at its
    // start, those taking it, and the kinds they read.
    TConsumers m_aPass;
    // What the dispatcher keeps of each of them.
    struct SConsumer
    {
        // The consumer (its calls go through its record, which stays where it is for the pass:
        // the record's address is held across the call instead of found again after it).
        QM::SyntaxParser::IStateRegionHandler* pConsumer = nullptr;
        // What NoteRest reads of one whose rest word has a bit for each value (aWordBits): the
        // word while it takes the pass (null for the others), and the bits of the other consumers.
        const int* pLiveWord = nullptr;
        TBits others = 0;
        // Null for one that never rests.
        IRestingRegionConsumer* pResting = nullptr;
        // Where it keeps the last region passed over at rest (null: nowhere), and where in the
        // run under way its regions were last looked at for it (after its last call).
        QM::SyntaxParser::SStateRegion* pPassed = nullptr;
        const QM::SyntaxParser::SStateRegion* pSince = nullptr;
        // The bits of the resting states in which it keeps what it passes over (0: none).
        TBits passing = 0;
        // Its rest word and what its values mean (null: asked), and when they are few, the bit
        // of the state each value means (nWordBits of them; 0: none kept).
        const int* pRestWord = nullptr;
        std::span<const std::int8_t> aWordStates;
        static constexpr std::size_t kWordBits = 16;
        std::array<TBits, kWordBits> aWordBits{};
        std::size_t nWordBits = 0;
        // The resting states it has bits for, and whether it names only one (IsAtRest).
        int nStates = 0;
        bool bOneState = true;
        // Its busy state's bit, then each resting state's; all of them.
        std::array<TBits, kRestStates + 1> aBits{};
        TBits all = 0;
        // The kind it reads at rest only in regions ending with chEnd, in the pass's lines, and
        // its resting states' bits while it names one (0: none).
        const QM::SyntaxParser::ISynRegion* pEndKind = nullptr;
        wchar_t chEnd = 0;
        const std::vector<std::wstring_view>* pEndLines = nullptr;
        TBits endBits = 0;
    };
    // (A Vellum document has three consumers: all of them in the dispatcher's own block.)
    boost::container::small_vector<SConsumer, 3> m_aInfo;
    // The record of the consumer of each bit (in m_aInfo, made with the pass's list).
    std::array<SConsumer*, 32> m_aOwner{};
    // The bit of the state each consumer taking the pass stands in; every busy state's bit.
    TBits m_cur = 0;
    TBits m_busyBits = 0;
    // The bits of the consumers taking the pass.
    TBits m_live = 0;
    TMask m_taking = 0;
    // Some consumer keeps the last region it passes over (HearPassing).
    bool m_bPasses = false;

    // A file's parse makes a few dozen kinds, of a region set of a hundred and more numbered one
    // after another (the default set spans more than 128 numbers: in a table of 128 slots some
    // kinds a template's parse makes often shared a first slot, and each of their regions was
    // looked for out of line). Listed kinds fill a quarter of the room at most, so that a look
    // for a kind none of the consumers reads ends at the first or second slot.
    static constexpr unsigned kSlotBits = 8;
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
    // The kind no region has, standing in the rest kinds' free places.
    static const SHeard s_nobody;
    // Listed, with every kind any consumer reads at rest among these (the room left holds no
    // kind): a run passes the others over while all rest.
    static constexpr std::size_t kRestKinds = 4;
    // The kinds the pass's consumers read, and in which states. Made once for every dispatcher
    // whose consumers are of the same types and list the same kinds (a project's run makes a
    // dispatcher for each of thousands of files, each with the same consumers): such a table is
    // listed, whole and only read (by any parse thread).
    struct STable
    {
        // The kind of each slot (null: free), and what it is to the consumers.
        std::array<const QM::SyntaxParser::ISynRegion*, kSlots> aKinds{};
        std::array<SHeard, kSlots> aHeard{};
        std::size_t nKinds = 0;
        // The table holds every kind a consumer of the pass reads: one it lacks is read by none.
        bool bListed = false;
        SHeard noKind;
        bool bNoKindAsked = false;
        std::array<const QM::SyntaxParser::ISynRegion*, kRestKinds> aRestKinds{};
        // How many of them are kinds (the others hold none).
        std::size_t nRestKinds = kRestKinds;
        bool bRestKinds = false;
    };
    // The table of the pass (its own, or one kept for its consumers, only read), and its own,
    // made when first needed.
    const STable* m_pTable = nullptr;
    std::unique_ptr<STable> m_pOwn;
    // The set the pass's consumers answer over, when its answers may be kept, and how many kinds
    // the kept answers it read held, or its own when it last kept them.
    std::span<QM::SyntaxParser::ISynRegion* const> m_aAnswersOver;
    std::size_t m_nKeptKinds = 0;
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
