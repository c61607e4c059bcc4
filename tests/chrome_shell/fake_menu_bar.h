/*
 * Implements the platform's menu bar in memory, so that tests can build menus through the ordinary
 * interface and read them back as text. Every node, the bar included, sits in one map keyed by id,
 * and a menu holds only the ids of its children. Appending stores a node and returns its new id,
 * which later calls pass as parent or target. Colours, menu loop handlers and the number of
 * removals are just kept in public fields; a test that wants a handler to run calls it itself.
 */
#pragma once
// A menu bar that keeps its menus as a tree and shows them as lines:
// "[Title]" for a menu with its contents indented, "---" for a separator,
// "Label  Shortcut" for an item, "(off)" after a disabled one.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chrome/menu/accelerator.h"
#include "platform/shell/menu_bar.h"

namespace tessary::chrome::shell::fakes {

class FakeMenuBar final : public platform::MenuBar {
 public:
  enum class Kind { Menu, Item, Separator };
  struct Node {
    Kind kind = Kind::Item;
    std::string label;
    std::optional<platform::MenuAccelerator> accelerator;
    bool enabled = true;
    std::vector<std::string> children;
  };

  // The bar is an ordinary menu node under its own id, so appending to it and listing it need no
  // special case.
  FakeMenuBar() { nodes_[std::string(BAR)] = Node{Kind::Menu, "", std::nullopt, true, {}}; }

  std::string append_submenu(std::string_view parent, std::string_view title) override {
    return add(parent, Node{Kind::Menu, std::string(title), std::nullopt, true, {}});
  }
  std::string append_item(std::string_view parent, std::string_view label, bool enabled,
                          const std::optional<platform::MenuAccelerator>& accelerator) override {
    return add(parent, Node{Kind::Item, std::string(label), accelerator, enabled, {}});
  }
  std::string append_separator(std::string_view parent) override {
    return add(parent, Node{Kind::Separator, "", std::nullopt, true, {}});
  }
  void remove(std::string_view id) override {
    // Only the named node goes. Nodes below a removed submenu stay in the map, and in node_count,
    // until they are removed by their own ids.
    for (auto& [key, node] : nodes_) std::erase(node.children, std::string(id));
    nodes_.erase(std::string(id));
    ++removals;
  }
  void set_enabled(std::string_view id, bool enabled) override {
    // An unknown id is ignored here, whereas appending to an unknown parent throws from at().
    if (auto found = nodes_.find(std::string(id)); found != nodes_.end()) found->second.enabled = enabled;
  }
  void set_colors(const std::optional<platform::MenuBarColors>& value) override { colors = value; }
  void set_menu_loop_handlers(std::function<void()> on_open, std::function<void()> on_close) override {
    opened = std::move(on_open);
    closed = std::move(on_close);
  }

  // The contents of a menu (the bar by default) as lines.
  std::vector<std::string> lines(std::string_view menu = BAR, const std::string& indent = "") const {
    std::vector<std::string> out;
    for (const std::string& id : nodes_.at(std::string(menu)).children) {
      const Node& node = nodes_.at(id);
      switch (node.kind) {
        case Kind::Separator:
          out.push_back(indent + "---");
          break;
        case Kind::Menu: {
          out.push_back(indent + "[" + node.label + "]");
          for (std::string& line : lines(id, indent + "  ")) out.push_back(std::move(line));
          break;
        }
        case Kind::Item: {
          std::string line = indent + node.label;
          if (node.accelerator) line += "  " + platform::menu_accelerator_text(*node.accelerator);
          if (!node.enabled) line += " (off)";
          out.push_back(std::move(line));
          break;
        }
      }
    }
    return out;
  }
  // The id of the first node with this label, searched through all menus.
  std::string id_of(std::string_view label) const {
    // The map is ordered by id as text, so among equal labels "node-10" is found before "node-2".
    for (const auto& [id, node] : nodes_) {
      if (node.label == label) return id;
    }
    return {};
  }
  // Counts the bar too: a new menu bar gives 1.
  std::size_t node_count() const { return nodes_.size(); }

  std::optional<platform::MenuBarColors> colors;
  std::function<void()> opened;
  std::function<void()> closed;
  int removals = 0;

 private:
  std::string add(std::string_view parent, Node node) {
    // The number only grows, so an id is not handed out again after its node is removed.
    std::string id = "node-" + std::to_string(++next_);
    nodes_.at(std::string(parent)).children.push_back(id);
    nodes_[id] = std::move(node);
    return id;
  }

  std::map<std::string, Node> nodes_;
  int next_ = 0;
};

}  // namespace tessary::chrome::shell::fakes
