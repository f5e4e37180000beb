/*
 * Finds the two nearest train rows for each query row by comparing every pair. MatchNearestTwo
 * checks the layout, copies both matrices into arrays of 64-bit words and picks a build of the
 * shared loop that the processor can run. Results keep the query's row order, and their indices
 * are train row numbers.
 */
#include "engine/ar/vision/HammingMatcher.h"

#include <cstdint>
#include <cstring>

namespace pagelift::vision {

namespace {

struct Descriptor {
    std::uint64_t w[4];
};

std::vector<Descriptor> Load(const cv::Mat& rows)
{
    std::vector<Descriptor> out(std::size_t(rows.rows));
    // Copied row by row, since a matrix may have gaps between its rows and its bytes need not be
    // aligned for 64-bit reads.
    for (int r = 0; r < rows.rows; ++r)
        std::memcpy(out[std::size_t(r)].w, rows.ptr(r), sizeof(Descriptor));
    return out;
}

// Inlined into each entry point below, so the population count compiles to
// whatever that entry point's target offers.
[[gnu::always_inline]] inline void Match(const std::vector<Descriptor>& query, const std::vector<Descriptor>& train,
                                         std::vector<NearestTwo>& out)
{
    for (std::size_t q = 0; q < query.size(); ++q) {
        const Descriptor& a = query[q];
        // Starts at distance 257, one above the 256 bits that can differ, so the first train row
        // is always taken.
        NearestTwo n;
        for (std::size_t t = 0; t < train.size(); ++t) {
            const Descriptor& b = train[t];
            const int d = __builtin_popcountll(a.w[0] ^ b.w[0]) + __builtin_popcountll(a.w[1] ^ b.w[1]) +
                          __builtin_popcountll(a.w[2] ^ b.w[2]) + __builtin_popcountll(a.w[3] ^ b.w[3]);
            // Strict comparisons let the earlier row win a tie. Distances 40, 30, 35 give best 40,
            // then best 30 with second 40, then second 35.
            if (d < n.secondDistance) {
                if (d < n.bestDistance) {
                    n.second = n.best;
                    n.secondDistance = n.bestDistance;
                    n.best = int(t);
                    n.bestDistance = d;
                } else {
                    n.second = int(t);
                    n.secondDistance = d;
                }
            }
        }
        out[q] = n;
    }
}

void MatchPortable(const std::vector<Descriptor>& query, const std::vector<Descriptor>& train, std::vector<NearestTwo>& out)
{
    Match(query, train, out);
}

#if defined(__x86_64__) || defined(__i386__)
// May run only after the processor check, as the instruction is illegal on processors without it.
[[gnu::target("popcnt")]] void MatchPopcnt(const std::vector<Descriptor>& query, const std::vector<Descriptor>& train,
                                           std::vector<NearestTwo>& out)
{
    Match(query, train, out);
}
#endif

} // namespace

std::vector<NearestTwo> MatchNearestTwo(const cv::Mat& query, const cv::Mat& train)
{
    // An empty matrix passes whatever its type: no query gives no results, no train rows leave
    // each result at its defaults.
    CV_Assert(query.empty() || (query.type() == CV_8U && query.cols == int(sizeof(Descriptor))));
    CV_Assert(train.empty() || (train.type() == CV_8U && train.cols == int(sizeof(Descriptor))));
    std::vector<NearestTwo> out(std::size_t(query.rows));
    const std::vector<Descriptor> q = Load(query);
    const std::vector<Descriptor> t = Load(train);
#if defined(__x86_64__) || defined(__i386__)
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt) {
        MatchPopcnt(q, t, out);
        return out;
    }
#endif
    MatchPortable(q, t, out);
    return out;
}

} // namespace pagelift::vision
