#pragma once
// The reader of the code-structure caches (the project cache and the library
// caches): an element handler that appends the cached PHP members to the
// trees of the keeper it fills, and collects the library files whose stored
// checksum still matches the file on disk.
//
// A cache comes from a folder that may come from anywhere. A cache that does
// not read whole (another version, a fault in the XML or in a member's text)
// counts as no cache at all: the members read before the fault are taken out
// again, so that the caller parses every file instead of keeping a cut model.

#include "Lib/xml/XmlSaxParser.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QM::SyntaxParser
{

class CPhpMember;
class ICodeStructureTrees;
class ISynRegion;
template <class T> class CCodeStructureTree;
template <class T> struct tree_node_;

// The only cache version read and written.
inline constexpr const wchar_t* kCodeStructureVersion = L"5.8";

class CProjectCSLoader : public QM::XML::IXmlElementHandler
{
public:
    // aRegions: the default regions in list order, to resolve the region
    // names of the members (the first region of a name wins).
    CProjectCSLoader(ICodeStructureTrees* pTarget, const std::vector<ISynRegion*>& aRegions);

    IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;

    // Reads one cache (text, or the file it names) into the target trees.
    // True when the cache was read whole; otherwise the members it appended
    // are removed again, the unchanged-files set is empty, and false means:
    // parse everything.
    bool Read(const std::wstring& sSource, bool bText);
    // The files whose stored checksum equals the file's checksum now.
    const std::unordered_set<std::wstring>& GetUnchangedFiles() const { return m_unchanged; }
    void ClearUnchangedFiles() { m_unchanged.clear(); }

private:
    using CTree = CCodeStructureTree<CPhpMember>;
    using CNode = tree_node_<CPhpMember>;

    const ISynRegion* Resolve(std::wstring_view sName);
    void Undo();

    ICodeStructureTrees* m_pTarget;
    // Looked up by views into the member texts (no string made per member).
    struct SNameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view sName) const { return std::hash<std::wstring_view>()(sName); }
    };
    std::unordered_map<std::wstring, const ISynRegion*, SNameHash, std::equal_to<>> m_regions;
    // The region the last member named (null before the first).
    const std::pair<const std::wstring, const ISynRegion*>* m_pLastRegion = nullptr;
    CTree* m_pTree = nullptr;
    std::vector<CNode*> m_aParents;
    std::wstring m_sLastFile;
    std::unordered_set<std::wstring> m_unchanged;
    bool m_bWrongVersion = false;
    bool m_bSawVersion = false;
    // What this read appended directly below "root" (to take it out again),
    // and how long the tree's appended list was before it.
    std::vector<CNode*> m_aTopAppended;
    std::size_t m_nAppendedBefore = 0;
};

} // namespace QM::SyntaxParser
