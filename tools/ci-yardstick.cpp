// A fixed piece of work for the compiler, compiled by tools/test before and after the main build
// (never linked, never run): its processor time says how fast this machine compiles at that hour,
// so that tools/ci-budget can tell a build that grew from a build that ran beside other work (the
// same build has cost a half more processor time on a loaded machine than on a quiet one). It
// makes the compiler do what our batches make it do: parse the standard library and
// boost.signals2, instantiate containers, algorithms, regular expressions and signals over a few
// types, and optimise and generate the code. Change it only together with .ci/budget's
// yardstick_seconds, measured in the same run as the budget's figure.
#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace yardstick {

struct SPoint
{
    int line = 0;
    int column = 0;
    auto operator<=>(const SPoint&) const = default;
};

struct SRegion
{
    SPoint start;
    SPoint end;
    std::string kind;
    std::vector<std::string> names;
};

using Value = std::variant<long, double, std::string, std::vector<int>>;

template <typename Key, typename Item>
class CIndex
{
public:
    void Add(const Key& key, Item item) { m_items[key].push_back(std::move(item)); }
    std::vector<Item> Sorted(const Key& key) const
    {
        auto found = m_items.find(key);
        if (found == m_items.end())
            return {};
        std::vector<Item> items = found->second;
        std::stable_sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        return items;
    }
    std::size_t Count() const
    {
        std::size_t n = 0;
        for (const auto& [key, items] : m_items)
            n += items.size();
        return n;
    }

private:
    std::map<Key, std::vector<Item>> m_items;
};

template <typename T>
std::string Describe(const std::vector<T>& values)
{
    std::ostringstream out;
    for (const T& v : values)
        out << v << ',';
    return out.str();
}

std::string Describe(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, std::vector<int>>)
                return Describe(v);
            else
                return std::to_string(v);
        },
        value);
}

std::vector<std::string> Words(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> words;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

class CModel
{
public:
    boost::signals2::signal<void(const SRegion&)> RegionAdded;
    boost::signals2::signal<void(const std::string&, int)> NameChanged;
    boost::signals2::signal<bool(const Value&), boost::signals2::optional_last_value<bool>> Asked;

    void Add(SRegion region)
    {
        m_byKind.Add(region.kind, region.start.line);
        for (const std::string& name : region.names)
            m_byName.Add(name, region.start);
        RegionAdded(region);
        m_regions.push_back(std::make_shared<SRegion>(std::move(region)));
    }
    std::optional<SPoint> First(const std::string& name) const
    {
        auto points = m_byName.Sorted(name);
        if (points.empty())
            return std::nullopt;
        return points.front();
    }
    std::unordered_map<std::string, std::set<int>> Lines() const
    {
        std::unordered_map<std::string, std::set<int>> lines;
        for (const auto& region : m_regions)
            for (int line = region->start.line; line <= region->end.line; ++line)
                lines[region->kind].insert(line);
        return lines;
    }

private:
    CIndex<std::string, int> m_byKind;
    CIndex<std::string, SPoint> m_byName;
    std::vector<std::shared_ptr<SRegion>> m_regions;
};

} // namespace yardstick

// One function that reaches all of the above, so that none of it is left out of the code.
std::size_t YardstickWork(const std::string& text)
{
    using namespace yardstick;
    CModel model;
    std::size_t seen = 0;
    boost::signals2::scoped_connection added = model.RegionAdded.connect([&](const SRegion& r) { seen += r.names.size(); });
    boost::signals2::scoped_connection renamed = model.NameChanged.connect([&](const std::string& n, int i) { seen += n.size() + i; });
    model.Asked.connect([](const Value& v) { return !Describe(v).empty(); });
    int line = 0;
    for (const std::string& word : Words(text, "[A-Za-z_][A-Za-z0-9_]*"))
    {
        SRegion region{{line, 0}, {line + 1, int(word.size())}, word.substr(0, 1), Words(word, "[a-z]+")};
        model.Add(region);
        model.NameChanged(word, line++);
    }
    if (auto first = model.First("function"))
        seen += std::size_t(first->line);
    for (const auto& [kind, lines] : model.Lines())
        seen += kind.size() * lines.size();
    const std::vector<Value> values{Value(42L), Value(2.5), Value(std::string("x")), Value(std::vector<int>{1, 2})};
    for (const Value& v : values)
        seen += model.Asked(v).value_or(false) ? 1 : 0;
    std::function<std::size_t(std::size_t)> twice = [](std::size_t n) { return n * 2; };
    return twice(seen);
}
