#pragma once
// The code model's records: one place where a member is declared, the member
// itself (one declaration known by region and name, with every place that
// declares it and its details), and the text forms in which the cache files
// keep them. A project's code model holds a hundred thousand members: a
// location holds its file as a pooled path (CSharedPath) and a member its
// details packed into one block (CPackedMemberInfo).
//
// In every text form a free-text field has each ";" written as ";s", so that
// ";;", which ends a field, never occurs inside one; readers undo it.

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/SharedPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

// One place where a member is declared (SMemberLocation: the file, empty for
// members of no file, and the declaration's start and end, column and line).
bool operator==(const SMemberLocation& a, const SMemberLocation& b);
// "path;f" then x1, y1, x2, y2 each followed by ";", then ";".
std::wstring LocationToText(const SMemberLocation& location);
// The path of a location as LocationToText writes it ("path" with its ";" escaped), and what
// follows it there (";f" and the numbers), in characters of either width (a cache in UTF-8
// writes the numbers, ASCII, straight into its bytes).
void AppendLocationPath(std::wstring& sOut, const CSharedPath& file);
void AppendLocationNumbers(std::wstring& sOut, const SMemberLocation& location);
void AppendLocationNumbers(std::string& sOut, const SMemberLocation& location);
SMemberLocation LocationFromText(std::wstring_view sText);
// The same for a reader of many locations, most of them in the file of the one before: a path
// that is the text of lastFile is that path, with no look-up in the pool; lastFile then holds
// the location's file.
SMemberLocation LocationFromText(std::wstring_view sText, CSharedPath& lastFile);

// The text form of a member's details: type ";;v", each parent ";;c", return
// type ";;r", description ";;d", "b1,b2;;b", "visibility,static;;m", each
// parameter ";;p".
std::wstring MemberInfoToText(const SPhpMemberInfo& info);
// Sets the fields from a text form and appends its parents and parameters.
// A text that does not carry exactly the five single fields throws
// CCriticalError "Symbol info Error!".
void MemberInfoFromText(std::wstring_view sText, SPhpMemberInfo& info);

// A member's details as the code model keeps them: the texts of SPhpMemberInfo
// and its numbers in one block of their own, each text a byte a character where
// it is all Latin-1 (nearly every text of a PHP project), four where it is not.
// Details left as they are by default take no block at all. The block is made
// whole and never changed: a change of details is a new value.
class CPackedMemberInfo
{
public:
    CPackedMemberInfo() = default;
    CPackedMemberInfo(const SPhpMemberInfo& info);
    CPackedMemberInfo(const CPackedMemberInfo& info);
    CPackedMemberInfo(CPackedMemberInfo&&) noexcept = default;
    CPackedMemberInfo& operator=(const CPackedMemberInfo& info);
    CPackedMemberInfo& operator=(CPackedMemberInfo&&) noexcept = default;
    CPackedMemberInfo& operator=(const SPhpMemberInfo& info) { return *this = CPackedMemberInfo(info); }
    ~CPackedMemberInfo() = default;

    // The details from their text form (MemberInfoFromText's rules and error).
    static CPackedMemberInfo FromText(std::wstring_view sText);

    SPhpMemberInfo Unpacked() const;
    std::wstring Type() const;
    std::wstring ReturnType() const;
    std::wstring Value() const;
    std::vector<std::wstring> Bases() const;
    std::vector<std::wstring> Params() const;
    QM::Base::CTextPoint Body() const;
    int Visibility() const;
    int Static() const;

    // Appends MemberInfoToText of the details.
    void AppendText(std::wstring& sOut) const;

    bool operator==(const CPackedMemberInfo& info) const;
    // Packing is canonical: packed, equal details make an equal block (none at all for default
    // details), which costs less than unpacking every text to compare.
    bool operator==(const SPhpMemberInfo& info) const { return *this == CPackedMemberInfo(info); }

    // The bytes the block takes (0 without one).
    std::size_t BlockSize() const;

private:
    struct SBlock;
    friend struct SBlock;
    std::unique_ptr<std::byte[]> m_pBlock;
};

// A member or probe name as the code model keeps it: without white space at
// either end.
std::wstring TrimMemberName(std::wstring_view sName);
// The same name as a part of the text given.
std::wstring_view TrimMemberNameView(std::wstring_view sName);
// A node to look a member up with (FindMember, FindPath).
SSemanticTreeNode MakeMemberProbe(std::wstring_view sName, const ISynRegion* pRegion);

// The classes a PHP type text names, in its order, each once: the parts of a union ("A|B",
// "A|null", "?A") and of an intersection ("A&B", "(A&B)|null": a value of it has the members of
// each), each without its namespace ("\NS\A" and "\A" are an A); the scalars,
// "array", "null", "false" and the other names no class can have are left out, and so are a
// list "A[]" (an array) and a part in brackets. Empty when no class is named.
std::vector<std::wstring> ClassTypesOf(std::wstring_view sType);
// A member's type as seen through the class it was reached on: "static", "self" and "$this"
// (what fluent and factory methods return, "BackedEnum::from(): static") name sClass there;
// the rest of the text stays as it is.
std::wstring TypeThroughClass(std::wstring_view sType, std::wstring_view sClass);
// The type of what foreach takes out of a value of a list type, as doc comments write them:
// "Foo[]" gives "Foo", "array<int, Foo>", "list<Foo>", "iterable<Foo>", "Generator<int, Foo>"
// and their kin the value's type; a union gives each part's in turn, each once ("WP_Post[]|int[]"
// gives "WP_Post|int"). Empty when no part is a list of known elements ("array", "Foo").
std::wstring ElementTypeOf(std::wstring_view sType);

// The full name under which a region is written ("PHP:Class Name"); empty for none.
std::wstring RegionText(const ISynRegion* pRegion);

class CPhpMember;

// One signature's line of the function help, as markup: the member's return type, a blank, the
// called name, " (" and its parameters joined by ", ", the one at nArgument in bold, ")<br>" and
// its description (its line feeds as breaks); every text of the member and the name escaped.
std::wstring FunctionHelpLine(const CPhpMember& member, const std::wstring& sCall, int nArgument);

class CPhpMember
{
public:
    CPhpMember() = default;
    CPhpMember(std::wstring_view sName, const ISynRegion* pRegion);
    // The node's name and region and one location in sFile at the node's
    // place; the details stay default (the inserting code copies them).
    CPhpMember(const SSemanticTreeNode& node, const CSharedPath& file);
    CPhpMember(const CPhpMember&) = default;
    CPhpMember& operator=(const CPhpMember&) = default;
    CPhpMember(CPhpMember&&) = default;
    CPhpMember& operator=(CPhpMember&&) = default;
    ~CPhpMember() { m_nValid = 100; }

    // name ";" region ";" (only ";" without region), the locations,
    // ";;vpos", the details; the children are not part of it.
    std::wstring ToText() const;
    // ToText appended to sOut (a writer of many members keeps one buffer for them all).
    void AppendText(std::wstring& sOut) const;
    // The stretches of ToText before its locations (name and region) and after them (the
    // details): a cache writer writes the locations' paths, each shared by many members, in its
    // own form once per path.
    void AppendTextHead(std::wstring& sOut) const;
    void AppendTextTail(std::wstring& sOut) const;
    // Fills name, locations and details from a text form and answers the
    // region's full name as it stands there (possibly empty) for the caller to
    // resolve. A text without ";;vpos" throws CCriticalError
    // "Symbol pos info Error!".
    std::wstring FromText(std::wstring_view sText);
    // The same, answering the region's name as the part of sText that holds
    // it, for readers that resolve many members without a string each.
    std::wstring_view ReadText(std::wstring_view sText);
    // The same for a reader of many members in a row, which keeps the last file read in lastFile
    // (see LocationFromText).
    std::wstring_view ReadText(std::wstring_view sText, CSharedPath& lastFile);

    bool HasLocationIn(const std::wstring& sFile) const;
    // The same for a pooled path (one comparison of the pool's entries a location).
    bool HasLocationIn(const CSharedPath& file) const;

    int m_nValid = 10;
    std::vector<SMemberLocation> m_aLocations;
    const ISynRegion* m_pRegion = nullptr;
    std::wstring m_sName;
    CPackedMemberInfo m_Info;
};

} // namespace QM::SyntaxParser
