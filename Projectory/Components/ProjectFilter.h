#pragma once
// The project filter list: a path enters the project tree only when every filter accepts it.
// The one filter the system makes keeps the project's own file out of its tree.

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::Projectory
{

class IProjectory;

class CFilter
{
public:
    explicit CFilter(std::wstring sPattern = {}) : m_sPattern(std::move(sPattern)) {}
    virtual ~CFilter() { m_nValid = 100; }
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // 1 when the pattern does not match the whole path ('*' any run, '?' one character, letter
    // case exact, an empty pattern matching every path), 0 when it does.
    virtual int Accepts(const std::wstring& sPath);
    // 1 when the path is the pattern itself.
    virtual int IsPattern(const std::wstring& sPath);

    int m_nValid = 10;

protected:
    std::wstring m_sPattern;
};

// Keeps a project file out of its project's tree; follows the project item when it changes.
class CProjectFilter : public CFilter
{
public:
    explicit CProjectFilter(IProjectory* pProjectory);
    ~CProjectFilter() override;

private:
    boost::signals2::scoped_connection m_itemChanged;
};

class CProjectFilterContainer
{
public:
    // A new filter for the model's current project file, appended.
    void AddProjectFilter(IProjectory* pProjectory);
    // 1 when every filter accepts the path (asked in order, stopping at the first refusal).
    int Accepts(const std::wstring& sPath) const;
    std::size_t GetCount() const { return m_aFilters.size(); }

private:
    std::vector<std::unique_ptr<CFilter>> m_aFilters;
};

} // namespace QM::Projectory
