#pragma once
// Binding contexts: a binding may apply only while an expression over the
// set of active context names holds ("Editor" always, "FindBar" while the
// find bar is open). The grammar is deliberately tiny: terms joined by "&&",
// each a name or "!" and a name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tessary::keymap {

// The active context names, compared exactly; looked up by view, so an
// evaluation allocates nothing.
using ActiveContexts = std::set<std::string, std::less<>>;

// A small tree that owns its children: an atom (true when its name is
// active), a negation or a conjunction. Copies are deep.
class ContextExpr {
 public:
  enum class Kind : std::uint8_t { Atom, Not, And };

  static ContextExpr atom(std::string name);
  static ContextExpr negation(ContextExpr operand);
  static ContextExpr conjunction(ContextExpr left, ContextExpr right);

  ContextExpr(const ContextExpr& other);
  ContextExpr& operator=(const ContextExpr& other);
  ContextExpr(ContextExpr&&) noexcept = default;
  ContextExpr& operator=(ContextExpr&&) noexcept = default;
  ~ContextExpr() = default;

  Kind kind() const { return kind_; }
  // The atom's name (empty for the other kinds).
  const std::string& name() const { return name_; }
  // The operand of a negation, the left side of a conjunction.
  const ContextExpr& left() const { return *left_; }
  // The right side of a conjunction.
  const ContextExpr& right() const { return *right_; }

  friend bool operator==(const ContextExpr& a, const ContextExpr& b);

 private:
  explicit ContextExpr(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string name_;
  std::unique_ptr<ContextExpr> left_;
  std::unique_ptr<ContextExpr> right_;
};

// Splits at every "&&" and trims Unicode white space around each term; a
// term "!name" is the negation of the name. An empty term, or a "!" with
// nothing after it, makes the whole string invalid. Other characters ("||",
// parentheses, a second "!") are part of a name.
std::optional<ContextExpr> parse_context_expr(std::string_view text);

// A conjunction evaluates its right side only when its left side holds.
bool eval_context_expr(const ContextExpr& expr, const ActiveContexts& active);

}  // namespace tessary::keymap
