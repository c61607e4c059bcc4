#pragma once
// What the UI thread and the history worker "chronicle" say to each other,
// over two unbounded channels: commands one way, replies the other.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "chronicle/diff.h"
#include "chronicle/history.h"
#include "core/channel.h"

namespace tessary::chronicle {

namespace command {

// A snapshot of the manuscript in `folder`, with `text` as the open
// document's content (the editor's, saved or not).
struct Snapshot {
  std::filesystem::path folder;
  std::string text;
  std::filesystem::path path;
  std::uint64_t request = 0;
};

// The whole lost-passage list of a manuscript.
struct LostPassages {
  std::filesystem::path folder;
};

struct Shutdown {};

}  // namespace command

using ChronicleCommand = std::variant<command::Snapshot, command::LostPassages, command::Shutdown>;

namespace reply {

// A snapshot was committed (or found unchanged), with the passages it lost.
struct SnapshotTaken {
  std::vector<LostPassage> new_lost;
  // The request number of the newest snapshot request this one answers.
  std::uint64_t request = 0;
};

// A manuscript's whole lost-passage list, oldest entry first.
struct LostPassages {
  std::vector<LostPassage> passages;
};

// A request failed. `answers_lost_passages` says that the failed request
// asked for the lost passages: whoever waits for that list learns here that
// none will come.
struct Failed {
  HistoryError error;
  bool answers_lost_passages = false;
};

}  // namespace reply

using ChronicleReply = std::variant<reply::SnapshotTaken, reply::LostPassages, reply::Failed>;

using CommandSender = Sender<ChronicleCommand>;
using CommandReceiver = Receiver<ChronicleCommand>;
using ReplySender = Sender<ChronicleReply>;
using ReplyReceiver = Receiver<ChronicleReply>;

}  // namespace tessary::chronicle
