#pragma once
// The project's code model: one tree of members per language (PHP, JavaScript, CSS, SCSS,
// LESS), the signals through which others follow the project's parse, and the code model's
// own services. The trees change on the user-interface thread under each tree's lock; a
// reader off that thread takes the lock too.

#include "Lib/PhpMember/SharedPath.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class IHtmlACItemsKeeper;
class CPhpMember;
class ICSACItemsGetter;
class ISynRegion;
template <class T> class CCodeStructureTree;

// A range of text, (x1, y1) up to (x2, y2), document columns and lines.
struct SErrorRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// One place where a member is declared: the file (one pooled copy of its path shared by every
// location in it) and the declaration's position words.
struct SMemberLocation
{
    CSharedPath file;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

// The five member trees, in this order: PHP, JavaScript, CSS, SCSS, LESS. The code model and
// the parse threads' private keepers both answer them, so that a file parse fills either.
class ICodeStructureTrees
{
public:
    virtual CCodeStructureTree<CPhpMember>* GetPhpTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetJsTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetCssTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetScssTree() = 0;
    virtual CCodeStructureTree<CPhpMember>* GetLessTree() = 0;

protected:
    virtual ~ICodeStructureTrees() = default;
};

// The largest answer; 0 when nobody answers.
struct SLargestAnswer
{
    using result_type = int;
    template <class It> int operator()(It first, It last) const
    {
        int nMax = 0;
        for (; first != last; ++first)
            nMax = std::max(nMax, *first);
        return nMax;
    }
};

// The first answer that is not empty, in connection order; empty when there is none.
struct SFirstAnswer
{
    using result_type = std::wstring;
    template <class It> std::wstring operator()(It first, It last) const
    {
        for (; first != last; ++first)
        {
            std::wstring sAnswer = *first;
            if (!sAnswer.empty())
                return sAnswer;
        }
        return {};
    }
};

class ICodeStructure : public ICodeStructureTrees
{
public:
    // A project run starts (on its worker thread: slots must be thread-safe).
    boost::signals2::signal<void()> sigProjectParseStarted;
    // The project's members are about to be cleared.
    boost::signals2::signal<void()> sigProjectMembersDropped;
    // The project closed while its run was still active.
    boost::signals2::signal<void()> sigProjectParseAbandoned;
    // The project run is done: the code model is complete.
    boost::signals2::signal<void()> sigProjectParsed;
    // One library folder's members were merged.
    boost::signals2::signal<void()> sigLibraryMembersMerged;
    // Fired by NotifyChanged with its arguments.
    boost::signals2::signal<void(int, int, int)> sigChangeNotified;
    // Asked before a file the caches call unchanged is skipped (on worker threads: slots must be
    // thread-safe); a non-zero answer has it parsed.
    boost::signals2::signal<int(const std::wstring& sPath), SLargestAnswer> MustReparse;
    // The type behind a class name, asked by the object completion.
    boost::signals2::signal<std::wstring(const std::wstring& sName), SFirstAnswer> sigResolveClassName;
    // Asked by GetErrorRanges: every source of errors appends its ranges of the file that fall
    // in the range.
    boost::signals2::signal<void(const std::wstring& sPath, const SErrorRange& range, std::vector<SErrorRange>& aOut)>
        sigCollectErrorRanges;

    // The members getter of the completion and of the framework plug-ins; null until it exists.
    virtual ICSACItemsGetter* GetMembersGetter() = 0;
    // Fires sigChangeNotified with the three values.
    virtual void NotifyChanged(int n1, int n2, int n3) = 0;
    // The HTML element tables of the markup completion; null until the code model is initialised.
    virtual IHtmlACItemsKeeper* GetHtmlACItemsKeeper() = 0;
    // Puts a copy of the members below the tree's "root" below "__PREPARSED__" under a member of
    // the library's name, in place of what that library had there.
    virtual void LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName) = 0;
    // Takes the library's member from "__PREPARSED__" with its subtree.
    virtual void UnloadPreparsed(const std::wstring& sName) = 0;
    // Whether "__PREPARSED__" holds a library of exactly that name.
    virtual bool HasPreparsed(const std::wstring& sName) = 0;

    // Appends to aErrors the error ranges of the file sPath that fall in the range
    // (x1, y1) - (x2, y2), as the sources of errors answer sigCollectErrorRanges.
    virtual void GetErrorRanges(const std::wstring& sPath, int x1, int y1, int x2, int y2,
                                std::vector<SErrorRange>& aErrors)
    {
        sigCollectErrorRanges(sPath, SErrorRange{x1, y1, x2, y2}, aErrors);
    }

protected:
    ~ICodeStructure() override = default;
};

} // namespace QM::SyntaxParser
