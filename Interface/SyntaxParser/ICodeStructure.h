#pragma once
// The project's code model as the editor's views read it.

#include <cstdint>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

// A range of text, (x1, y1) up to (x2, y2), document columns and lines.
struct SErrorRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// One place where a member is declared: the file and the declaration's position words.
struct SMemberLocation
{
    std::wstring file;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

// One node of a code-model tree (classes, functions, variables... of one language): the member
// of one name under its owner, with every place that declares it. The root has no name; the
// qualified name of a node joins the names from below the root down to it with "::".
struct SCodeTreeNode
{
    std::wstring name;
    // The member's kind, a default region of the parser ("PHP:Class Name").
    ISynRegion* pKind = nullptr;
    std::vector<SMemberLocation> locations;
    const SCodeTreeNode* pParent = nullptr;
    const SCodeTreeNode* pFirstChild = nullptr;
    const SCodeTreeNode* pNextSibling = nullptr;
};

class ICodeStructure
{
public:
    // The roots of the project's PHP and JavaScript members; null while the model has none.
    // The trees belong to the code structure and stay valid until it changes them (on the
    // user-interface thread).
    virtual const SCodeTreeNode* GetPhpTree() { return nullptr; }
    virtual const SCodeTreeNode* GetJsTree() { return nullptr; }

    // Appends to aErrors the error ranges of the file sPath that fall in the
    // range (x1, y1) - (x2, y2).
    virtual void GetErrorRanges(const std::wstring& sPath, int x1, int y1, int x2, int y2,
                                std::vector<SErrorRange>& aErrors) = 0;

protected:
    virtual ~ICodeStructure() = default;
};

} // namespace QM::SyntaxParser
