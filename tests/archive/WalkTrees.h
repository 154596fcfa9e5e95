// Archive trees that several suites of the archive walk's tests run on.
#pragma once

#include "tests/fixtures/ArchiveBuilder.h"

namespace dorvane::test {

// Two files in the root, one in a group and one in a group below that: four files, 18 bytes.
inline fixtures::TEntry SampleTree() {
    return fixtures::Group(
        "", {
                fixtures::Stored("a.txt", "alpha"),
                fixtures::Group("sub",
                                {
                                    fixtures::Stored("b.txt", "beta"),
                                    fixtures::Group("deeper", {fixtures::Stored("c.txt", "gamma")}),
                                }),
                fixtures::Stored("z.txt", "zulu"),
            });
}

} // namespace dorvane::test
