#pragma once
// For tests that tools/tsan also runs: under the thread checker every memory access is checked, so
// a test's own work on one thread (a seeded run against a model, a large text parsed for its room)
// costs from twice to over ten times its plain run. Where each step of such work hands nothing new between
// threads, a test takes this share of its size there (steps / kThreadCheckerShare); the plain
// build keeps the whole size.

namespace QM::Testing
{

#if defined(__SANITIZE_THREAD__)
inline constexpr int kThreadCheckerShare = 5;
#else
inline constexpr int kThreadCheckerShare = 1;
#endif

} // namespace QM::Testing
