#pragma once
// qm-preparse: a PHP source tree parsed headless by the program's own lexer, semantic parser and
// code model, and its classes, interfaces, functions and constants written in the preparsed-library
// format the parser component reads (PreparsedDataLoader.h). No code of the tree is run: the
// files are only read. Members come sorted (by kind, then by name), so the same tree gives the
// same library byte for byte. Descriptions are made from the signatures ("name($a, $b)"), never
// copied from the tree's comments.
//
// A file whose brackets do not pair up (an unclosed "{" or "(" at its end) does not parse: the
// code model would nest what follows it in the wrong member. It is named and left out.

#include "Lib/PhpMember/CodeStructureTree.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
}

namespace QM::Preparse
{

struct SOptions
{
    std::wstring sFolder;
    std::wstring sOutput;
    // The library element's name; the folder's own name when none is given.
    std::wstring sName;
    // Parsing threads; 0: one per usable processor, up to four.
    unsigned nWorkers = 0;
};

// qm-preparse [--name NAME] [--workers N] FOLDER OUTPUT: the options, or nothing after a message
// to errs (an unknown option, a count that is no whole number from 1 to 256, a folder that is not
// there, a missing argument).
std::optional<SOptions> ReadArguments(const std::vector<std::string>& aArgs, std::ostream& errs);

struct SResult
{
    // The PHP files read, those skipped among them.
    std::size_t nFiles = 0;
    // Each file that does not parse and why.
    std::vector<std::pair<std::wstring, std::wstring>> aSkipped;
    // Classes, interfaces and functions outside classes written.
    std::size_t nTopMembers = 0;
    // The library, UTF-8.
    std::string sLibrary;
};

// The library of a code-model tree: its members below the root, with their methods, properties
// and constants; the variables and the locals of functions are left out. Written on up to
// nThreads threads, the bytes those of one.
std::string WriteLibrary(const QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>& tree,
                         const QM::SyntaxParser::CDefRegions& regions, const std::wstring& sName,
                         std::size_t* pTopMembers = nullptr, unsigned nThreads = 1);

// Parses the folder's PHP files (".php", below folders the project manager enters) and makes
// the library. Needs the application object of the layer. With pKeep, what the parse made (its
// code model, its parser component) is handed there instead of being freed here: a program about
// to exit leaves it to the system.
SResult Run(const SOptions& options, std::shared_ptr<void>* pKeep = nullptr);

} // namespace QM::Preparse
