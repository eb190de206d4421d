#pragma once
// Language parsers kept for the next text. Building a language's lexer machines (hundreds of
// states with their rules) and tearing them down again cost a parse of a plain text about as
// much as lexing it: the documents made for one text each (files parsed for the code model, the
// formatter's previews) take their language parser from the pool of their language and give it
// back when they end, or as soon as their parse is done. A parser given back is rewound to what
// a new one is, so a text parsed by a parser from the pool gets the regions a fresh parser gives
// it.
//
// The pool may be used from any thread: a parser handed back on one thread is taken on another
// only through the pool's lock.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace QM::SyntaxParser
{

class CParserImpl;

class CParserImplPool
{
public:
    // Makes a language parser when the pool has none kept; it must not throw a parser away
    // half made (the language's own constructor).
    using FMake = std::function<CParserImpl*()>;

    // At most this many parsers wait at a time (a pool serves a few workers and the
    // user-interface thread); one more given back is deleted.
    static constexpr std::size_t kMostKept = 16;

    explicit CParserImplPool(FMake fnMake);
    ~CParserImplPool();
    CParserImplPool(const CParserImplPool&) = delete;
    CParserImplPool& operator=(const CParserImplPool&) = delete;

    // A kept parser, or a new one; what fnMake throws passes to the caller.
    std::unique_ptr<CParserImpl> Take();
    // Rewinds the parser and keeps it; a parser that cannot serve another text as a new one
    // would (one with a worker, a plug-in's system, a run still open) is deleted.
    void Give(std::unique_ptr<CParserImpl> pImpl) noexcept;
    // The parsers waiting now.
    std::size_t GetKeptCount() const;

private:
    FMake m_fnMake;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CParserImpl>> m_aKept;
};

// The lexers the parsers of a language's editor documents run on, one run at a time each. A
// language's lexer (its states system over a region maker) takes about a hundred kilobytes, and
// between runs it holds nothing of a document: each run sets it to the record it starts at. So
// the open documents of a language need not each keep one: a parser takes a lexer for a run
// and gives it back at the run's end. Runs on several threads at once take one each.
//
// A document's region store names the states of the lexer that made its records, and a
// re-parse by range resumes in them: a parser asks for the lexer it ran on last, which it gets
// unless another run has it now (its run is then a full parse, see CParserImpl). The lexers are
// therefore never deleted while the pool lives, so that no store names the states of one gone
// and no new one is mistaken for an old one.
class CSharedLexers
{
public:
    // Makes a lexer: a language parser that never parses itself, whose states system and
    // region maker are lent to the parser of each run.
    using FMake = std::function<CParserImpl*()>;

    explicit CSharedLexers(FMake fnMake);
    ~CSharedLexers();
    CSharedLexers(const CSharedLexers&) = delete;
    CSharedLexers& operator=(const CSharedLexers&) = delete;

    // A lexer no run has now: pPreferred when it is free, else another free one, else a new one
    // (what fnMake throws passes to the caller). Any thread.
    CParserImpl* Take(const CParserImpl* pPreferred);
    // The lexer taken is free again.
    void Give(CParserImpl* pLexer) noexcept;
    // A lexer for a parser to keep for good (one a plug-in's system joins), not one of the pool.
    std::unique_ptr<CParserImpl> MakeOwn() const;
    // The lexers made, and those taken now.
    std::size_t GetCount() const;
    std::size_t GetTakenCount() const;

private:
    struct SLexer
    {
        std::unique_ptr<CParserImpl> pLexer;
        bool bTaken = false;
    };

    FMake m_fnMake;
    mutable std::mutex m_mutex;
    std::vector<SLexer> m_aLexers;
};

} // namespace QM::SyntaxParser
