#include "Synx/Parser/ParserImplPool.h"

#include "Synx/Parser/ParserImpl.h"

#include "Interface/Base/Exception.h"

#include <algorithm>

#include <utility>

namespace QM::SyntaxParser
{

CParserImplPool::CParserImplPool(FMake fnMake) : m_fnMake(std::move(fnMake))
{
}

CParserImplPool::~CParserImplPool() = default;

std::unique_ptr<CParserImpl> CParserImplPool::Take()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_aKept.empty())
        {
            std::unique_ptr<CParserImpl> pImpl = std::move(m_aKept.back());
            m_aKept.pop_back();
            return pImpl;
        }
    }
    return std::unique_ptr<CParserImpl>(m_fnMake());
}

void CParserImplPool::Give(std::unique_ptr<CParserImpl> pImpl) noexcept
{
    try
    {
        if (!pImpl || !pImpl->ResetForReuse())
            return;
        std::lock_guard lock(m_mutex);
        if (m_aKept.size() < kMostKept)
            m_aKept.push_back(std::move(pImpl));
    }
    catch (...)
    {
        // No room to keep it: it is deleted as the pool had none.
    }
    // A parser not kept is deleted on return, once the lock is let go.
}

std::size_t CParserImplPool::GetKeptCount() const
{
    std::lock_guard lock(m_mutex);
    return m_aKept.size();
}

CSharedLexers::CSharedLexers(FMake fnMake) : m_fnMake(std::move(fnMake))
{
}

CSharedLexers::~CSharedLexers() = default;

CParserImpl* CSharedLexers::Take(const CParserImpl* pPreferred)
{
    {
        std::lock_guard lock(m_mutex);
        SLexer* pFree = nullptr;
        for (SLexer& lexer : m_aLexers)
            if (!lexer.bTaken && (!pFree || lexer.pLexer.get() == pPreferred))
            {
                pFree = &lexer;
                if (lexer.pLexer.get() == pPreferred)
                    break;
            }
        if (pFree)
        {
            pFree->bTaken = true;
            return pFree->pLexer.get();
        }
    }
    // Made outside the lock: building a lexer takes a while, and other runs may take theirs.
    std::unique_ptr<CParserImpl> pNew(m_fnMake());
    if (!pNew)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    std::lock_guard lock(m_mutex);
    m_aLexers.push_back({std::move(pNew), true});
    return m_aLexers.back().pLexer.get();
}

void CSharedLexers::Give(CParserImpl* pLexer) noexcept
{
    std::lock_guard lock(m_mutex);
    for (SLexer& lexer : m_aLexers)
        if (lexer.pLexer.get() == pLexer)
            lexer.bTaken = false;
}

std::unique_ptr<CParserImpl> CSharedLexers::MakeOwn() const
{
    std::unique_ptr<CParserImpl> pNew(m_fnMake());
    if (!pNew)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return pNew;
}

std::size_t CSharedLexers::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_aLexers.size();
}

std::size_t CSharedLexers::GetTakenCount() const
{
    std::lock_guard lock(m_mutex);
    return std::size_t(std::count_if(m_aLexers.begin(), m_aLexers.end(), [](const SLexer& l) { return l.bTaken; }));
}

} // namespace QM::SyntaxParser
