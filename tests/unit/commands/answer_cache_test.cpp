// The kept answers' own bounds: how many are kept and how long one may be.

#include <gtest/gtest.h>

#include "commands/answer_cache.h"

namespace terrace {
namespace {

TEST(AnswerCacheTest, AnswersOverTheSizeLimitAreNotKept)
{
    struct Case {
        const char* name;
        std::size_t size;
        bool kept;
    };
    const Case cases[] = {
        {"at the limit", AnswerCache::kMaxTextBytes, true},
        {"one byte over", AnswerCache::kMaxTextBytes + 1, false},
        {"a hundred times over", 100 * AnswerCache::kMaxTextBytes, false},
    };
    const DataVersion version{1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerCache cache;
        // A short answer kept earlier under the same key is not given in place of the long one.
        cache.store("get_schedule", version, "[]");
        cache.store("get_schedule", version, std::string(c.size, 'x'));
        const auto found = cache.find("get_schedule", version);
        EXPECT_EQ(found.has_value(), c.kept);
        if (found) {
            EXPECT_EQ(found->size(), c.size);
        }
    }
}

TEST(AnswerCacheTest, AFullCacheIsEmptiedBeforeAnotherAnswerIsKept)
{
    AnswerCache cache;
    const DataVersion version{1, 1};
    for (std::size_t i = 0; i < AnswerCache::kCapacity; ++i)
        cache.store("read " + std::to_string(i), version, "answer");
    EXPECT_TRUE(cache.find("read 0", version));
    cache.store("one more", version, "answer");
    EXPECT_FALSE(cache.find("read 0", version));
    EXPECT_TRUE(cache.find("one more", version));
}

} // namespace
} // namespace terrace
