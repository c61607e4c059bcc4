/*
 * Runs the two checks behind typed code fences on plain strings, without an editor. One reads an
 * opening line into its language word, or gives nothing when the line opens no fence; the other
 * says whether a line closes one.
 */
#include <gtest/gtest.h>

#include "editor/rich/typed_code_fence.h"

namespace tessary::editor {
namespace {

// Up to three leading spaces pass. The language is the first word after the backquotes, and one
// more backquote further on, as in "```a`b", refuses the line.
TEST(TypedCodeFence, OpensOnExactlyThreeBackquotes) {
  struct Case {
    const char* line;
    std::optional<TypedCodeFence> expected;
  };
  const TypedCodeFence bare{};
  const Case cases[] = {
      {"```", bare},
      {"```rust", TypedCodeFence{"rust"}},
      {"```toml extra", TypedCodeFence{"toml"}},
      {"```  \t", bare},
      {"``` \u00A0python", TypedCodeFence{"python"}},  // no-break space is white space
      {"   ```c", TypedCodeFence{"c"}},
      {"```js\r\n", TypedCodeFence{"js"}},
      {"    ```", std::nullopt},  // a fourth space
      {"````", std::nullopt},
      {"```a`b", std::nullopt},
      {"~~~", std::nullopt},
      {"``", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {"x```", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed_code_fence_open(c.line), c.expected) << c.line;
  }
}

// A closing line may be indented like an opening one, but only white space and the line end may
// follow the backquotes.
TEST(TypedCodeFence, ClosesOnALineOfThreeBackquotes) {
  EXPECT_TRUE(is_typed_code_fence_close("```"));
  EXPECT_TRUE(is_typed_code_fence_close("   ```  "));
  EXPECT_TRUE(is_typed_code_fence_close("```\t\r\n"));
  EXPECT_FALSE(is_typed_code_fence_close("    ```"));
  EXPECT_FALSE(is_typed_code_fence_close("````"));
  EXPECT_FALSE(is_typed_code_fence_close("```rust"));
  EXPECT_FALSE(is_typed_code_fence_close("``"));
}

}  // namespace
}  // namespace tessary::editor
