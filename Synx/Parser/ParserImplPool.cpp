#include "Synx/Parser/ParserImplPool.h"

#include "Synx/Parser/ParserImpl.h"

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

} // namespace QM::SyntaxParser
