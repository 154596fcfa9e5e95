// The hang guard's watcher thread, which ends a test program that hangs.
#include "tests/support/HangGuard.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace dorvane::test {

THangGuard::THangGuard(std::string what, std::chrono::seconds limit) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    Watch = std::thread([this, what = std::move(what), name = std::move(name), limit] {
        std::unique_lock<std::mutex> held(Lock);
        if (Ended.wait_for(held, limit, [this] { return Done; }))
            return;
        // The thread that is hung cannot be unwound: the program ends here, saying why.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "\n%s: FAILED: %s did not end within %lld s; the test program is ended\n",
                     name.c_str(), what.c_str(), static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    });
}

THangGuard::~THangGuard() {
    {
        const std::lock_guard<std::mutex> held(Lock);
        Done = true;
    }
    Ended.notify_one();
    Watch.join();
}

} // namespace dorvane::test
