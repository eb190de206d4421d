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

} // namespace QM::SyntaxParser
