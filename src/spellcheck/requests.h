#pragma once
// What the UI thread and the "spellcheck" thread say to each other.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/channel.h"
#include "spellcheck/ranges.h"

namespace tessary::spellcheck {

// A copy of a slice of the document and where it starts.
struct CheckPiece {
  std::string text;
  std::uint64_t offset = 0;
};

struct Check {
  std::vector<ByteRange> ranges;
  std::vector<CheckPiece> pieces;
  std::uint64_t generation = 0;
};
struct Suggest {
  std::string word;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
struct SetIgnored {
  std::unordered_set<std::string> words;
};
struct Shutdown {};

using SpellRequest = std::variant<Check, Suggest, SetIgnored, Shutdown>;

struct Suggestions {
  std::string word;
  std::vector<std::string> suggestions;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
struct Checked {
  std::vector<ByteRange> ranges;
  std::vector<ByteRange> misspelled;
  std::uint64_t generation = 0;
};

using SpellReply = std::variant<Suggestions, Checked>;

using RequestSender = Sender<SpellRequest>;
using RequestReceiver = Receiver<SpellRequest>;
using ReplySender = Sender<SpellReply>;
using ReplyReceiver = Receiver<SpellReply>;

}  // namespace tessary::spellcheck
