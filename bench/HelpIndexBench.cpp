// Loading the help indexes as the help library's loader does: each file named on the command line
// is read through CSimpleHelpLens::Init into its topic table, one provider each, in the order
// given. Prints the topics of each file, the time until the first file (the PHP index, given
// first) was searchable, and the wall-clock seconds for all of them; bench/helpindex.sh runs it
// against xmllint's stream reader over the same files.
//
//   bench_helpindex FILE...

#include "Lib/helpindex/SimpleHelpLens.h"

#include "Interface/Base/Exception.h"
#include "Win/CodePage.h"
#include "Win/Heap.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

class CFileLens : public QM::DynHelp::CSimpleHelpLens
{
public:
    explicit CFileLens(std::wstring sFile) : CSimpleHelpLens(nullptr), m_sFile(std::move(sFile)) {}
    std::wstring MakeTopicUrl(const std::wstring&, const QM::DynHelp::SHelpTopic&) override { return {}; }
    std::wstring GetIndexFile() override { return m_sFile; }
    QM::DynHelp::IHelpLensSettings* GetSettings() override { return nullptr; }
    std::wstring GetTitle() override { return L" : Bench"; }
    bool IsCurrentLanguage() override { return false; }

private:
    std::wstring m_sFile;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_helpindex FILE...\n");
        return 2;
    }
    // The heap as the program's start sets it up.
    Win::PrepareHeap();
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<CFileLens>> lenses;
    const auto start = Clock::now();
    double dFirst = 0;
    std::size_t nTopics = 0;
    for (int i = 1; i < argc; ++i)
    {
        lenses.push_back(std::make_unique<CFileLens>(Win::FromUtf8(argv[i])));
        try
        {
            lenses.back()->Init(nullptr);
        }
        catch (const QM::Base::CException& error)
        {
            std::fprintf(stderr, "%s: %s\n", argv[i], Win::ToUtf8(error.GetMessage()).c_str());
            return 1;
        }
        if (i == 1)
            dFirst = std::chrono::duration<double>(Clock::now() - start).count();
        nTopics += lenses.back()->GetIndex()->size();
    }
    const double dAll = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d files, %zu topics; first file searchable after %.4f s; all %.4f s\n", argc - 1, nTopics, dFirst,
                dAll);
    std::fflush(stdout);
    // The program keeps its indexes for as long as it runs: their freeing is no part of reading
    // them, and the system takes the memory back at once.
    for (auto& pLens : lenses)
        (void)pLens.release();
    return 0;
}
