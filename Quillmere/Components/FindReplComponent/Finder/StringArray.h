#pragma once
// The search histories behind the find window's combo boxes: at most 20 texts, newest first,
// written to and read from one list element of "find.xml".

#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::Find
{

class CSearchState;

class IStringArray
{
public:
    virtual ~IStringArray() = default;
    // Makes the text the newest entry.
    virtual void Add(const std::wstring& sText) = 0;
    // 0 is the newest; std::out_of_range outside the list.
    virtual std::wstring GetAt(int nIndex) const = 0;
    // The newest entry, or "" when the list is empty.
    virtual std::wstring GetFirst() const = 0;
    virtual int GetCount() const = 0;
};

class CFDStringArray : public IStringArray, public QM::Base::IBase
{
public:
    static constexpr int kLimit = 20;

    // Fired by Add when the list changed; the argument is the list.
    boost::signals2::signal<void(IStringArray*)> sigChanged;

    // pOwner: the search state that a new text resets.
    explicit CFDStringArray(CSearchState* pOwner);
    ~CFDStringArray() override;
    // A part of the search request, never released through the interface.
    void Release() override {}

    // An equal newest entry changes nothing; otherwise the text moves (or goes) in front,
    // the oldest entries beyond the limit go, the change is signalled and the pass ends.
    void Add(const std::wstring& sText) override;
    std::wstring GetAt(int nIndex) const override;
    std::wstring GetFirst() const override;
    int GetCount() const override;

    // One item line (tab, item element, CR LF) per non-empty entry, newest first.
    virtual std::wstring ToXml() const;
    // Appends, as the oldest entries, the items of the list element sNode whose name is
    // sElement; no limit, no duplicate test, no signal. Items that do not read are skipped.
    virtual void FromXml(const std::wstring& sNode, const std::wstring& sElement);

    // Appends the text at the end unless it is empty or already there (the default masks).
    void AppendMissing(const std::wstring& sText);

private:
    CSearchState* m_pOwner;
    std::vector<std::wstring> m_aEntries;
};

// The file-type history: a list like the others.
class CExtFDStringArray : public CFDStringArray
{
public:
    using CFDStringArray::CFDStringArray;
};

} // namespace QM::Find
