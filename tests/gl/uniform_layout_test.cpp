// Every program compiles and links on real GL, and each uniform block has
// the size and member offsets of the record the renderer writes into it.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "gl/gl_fixture.h"
#include "rendering/uniforms.h"

namespace tessary::testing {
namespace {

using namespace rendering;
using Members = std::map<std::string, std::int32_t>;

// What one block must look like: its size in bytes and the byte offset of each active member,
// keyed by the name GL reports. The test compares the whole map, so a missing or extra member
// fails just as a shifted one does.
struct Block {
  std::int32_t size;
  Members members;
};

// offsetof gives an unsigned size_t; the cast turns it into the signed 32-bit type that Members
// holds.
#define OFFSET(record, member) static_cast<std::int32_t>(offsetof(record, member))

// The table is built on the first call and the same object is returned by reference after that.
// The test relies on this: it compares an iterator from one call with end() from another, which is
// valid only for one map. GL names an array of basic type by its first element, hence "colors[0]"
// with the offset of the whole array. The padding of BloomParams and TonemapParams is given as
// plain byte offsets, so a change to those records means changing the numbers by hand.
const std::map<std::string, Block>& expected_blocks() {
  static const std::map<std::string, Block> blocks = {
      {"Uniforms", {sizeof(Uniforms), {{"projection", OFFSET(Uniforms, projection)}}}},
      {"LightParams",
       {sizeof(LightParams),
        {{"cursor_pos", OFFSET(LightParams, cursor_pos)}, {"light_radius", OFFSET(LightParams, light_radius)},
         {"intensity", OFFSET(LightParams, intensity)}, {"atlas_size", OFFSET(LightParams, atlas_size)},
         {"specular_power", OFFSET(LightParams, specular_power)}, {"tint_r", OFFSET(LightParams, tint_r)},
         {"tint_g", OFFSET(LightParams, tint_g)}, {"tint_b", OFFSET(LightParams, tint_b)},
         {"scroll_offset", OFFSET(LightParams, scroll_offset)}, {"scale_factor", OFFSET(LightParams, scale_factor)},
         {"ink_strike_depth", OFFSET(LightParams, ink_strike_depth)},
         {"ink_roughness", OFFSET(LightParams, ink_roughness)}, {"jump_fade", OFFSET(LightParams, jump_fade)},
         {"_pad1", OFFSET(LightParams, _pad1)}, {"_pad2", OFFSET(LightParams, _pad2)}}}},
      {"PaperParams",
       {sizeof(PaperParams),
        {{"background", OFFSET(PaperParams, background)}, {"viewport_size", OFFSET(PaperParams, viewport_size)},
         {"scroll_offset", OFFSET(PaperParams, scroll_offset)}, {"intensity", OFFSET(PaperParams, intensity)},
         {"scale_factor", OFFSET(PaperParams, scale_factor)},
         {"vignette_strength", OFFSET(PaperParams, vignette_strength)}, {"_pad", OFFSET(PaperParams, _pad)},
         {"vignette_color", OFFSET(PaperParams, vignette_color)}}}},
      {"SelectionParams",
       {sizeof(SelectionParams),
        {{"colors[0]", OFFSET(SelectionParams, colors)}, {"num_stops", OFFSET(SelectionParams, num_stops)},
         {"content_left", OFFSET(SelectionParams, content_left)},
         {"content_width", OFFSET(SelectionParams, content_width)}, {"phase", OFFSET(SelectionParams, phase)}}}},
      {"BloomParams",
       {sizeof(BloomParams),
        {{"threshold", OFFSET(BloomParams, threshold)}, {"_pad0", 4}, {"_pad1", 8}, {"_pad2", 12}}}},
      {"TonemapParams",
       {sizeof(TonemapParams),
        {{"shoulder", OFFSET(TonemapParams, shoulder)}, {"bloom_intensity", OFFSET(TonemapParams, bloom_intensity)},
         {"_pad0", 8}, {"_pad1", 12}}}},
  };
  return blocks;
}

using UniformLayoutTest = GlTest;

// The check runs both ways. Each block the linked program reports must be in the table with the
// same size and members, and each block its row lists must be among those reported. An active
// block that the row does not list is still accepted if it matches the table.
TEST_F(UniformLayoutTest, EveryProgramLinksWithTheRecordsLayouts) {
  struct Row {
    gpu::Program program;
    std::vector<std::string> blocks;  // those that must be active
  };
  using enum gpu::Program;
  const std::vector<Row> rows = {
      {Glow, {"Uniforms"}},       {Text, {"Uniforms", "LightParams"}},   {Paper, {"PaperParams"}},
      {Solid, {"Uniforms"}},      {Scrollbar, {"Uniforms"}},             {Selection, {"Uniforms", "SelectionParams"}},
      {Blit, {}},                 {Bullet, {"Uniforms"}},                {Tonemap, {"TonemapParams"}},
      {Particle, {"Uniforms"}},   {BloomThreshold, {"BloomParams"}},    {BloomBlur, {}},
      {BloomUpsample, {}},
  };
  // A program added to the enum without a row here stops the test. Only the count is compared, so
  // each row has to name a different program.
  ASSERT_EQ(rows.size(), gpu::PROGRAM_COUNT);
  for (const Row& row : rows) {
    auto made = pipeline(row.program);
    std::vector<gpu::UniformBlockLayout> blocks = gpu::uniform_blocks(*made);
    std::set<std::string> seen;
    for (const gpu::UniformBlockLayout& block : blocks) {
      SCOPED_TRACE("program " + std::to_string(int(row.program)) + ", block " + block.name);
      seen.insert(block.name);
      auto expected = expected_blocks().find(block.name);
      // The iterator is dereferenced next, so an unknown block has to end the test here instead of
      // just recording a failure.
      ASSERT_NE(expected, expected_blocks().end());
      EXPECT_EQ(block.size, expected->second.size);
      Members members;
      // Collecting into a map makes the comparison independent of the order in which members are
      // reported.
      for (const auto& member : block.members) members[member.name] = member.offset;
      EXPECT_EQ(members, expected->second.members);
    }
    for (const std::string& name : row.blocks)
      EXPECT_TRUE(seen.contains(name)) << "program " << int(row.program) << " has no active " << name;
  }
}

}  // namespace
}  // namespace tessary::testing
