/*
 * Parses a context string into a tree of names, negations and conjunctions, and evaluates the tree
 * against the active names. The parser cuts out one term at a time and folds it into the result;
 * evaluation and comparison then recurse through the tree. Both follow child pointers without a
 * null check, relying on the factories to fill those each kind needs, so a moved-from negation or
 * conjunction must not be used until it is assigned again.
 */
#include "keymap/context_expr.h"

#include "core/utf8.h"

namespace tessary::keymap {

ContextExpr ContextExpr::atom(std::string name) {
  ContextExpr expr(Kind::Atom);
  expr.name_ = std::move(name);
  return expr;
}

ContextExpr ContextExpr::negation(ContextExpr operand) {
  ContextExpr expr(Kind::Not);
  expr.left_ = std::make_unique<ContextExpr>(std::move(operand));
  return expr;
}

ContextExpr ContextExpr::conjunction(ContextExpr left, ContextExpr right) {
  ContextExpr expr(Kind::And);
  expr.left_ = std::make_unique<ContextExpr>(std::move(left));
  expr.right_ = std::make_unique<ContextExpr>(std::move(right));
  return expr;
}

ContextExpr::ContextExpr(const ContextExpr& other)
    : kind_(other.kind_),
      name_(other.name_),
      left_(other.left_ ? std::make_unique<ContextExpr>(*other.left_) : nullptr),
      right_(other.right_ ? std::make_unique<ContextExpr>(*other.right_) : nullptr) {}

ContextExpr& ContextExpr::operator=(const ContextExpr& other) {
  // The temporary selects the move assignment, so this does not call itself. The copy is complete
  // before the old children are freed, so `other` may be a subtree of this expression, and a
  // failed allocation leaves this one unchanged.
  if (this != &other) *this = ContextExpr(other);
  return *this;
}

// Compares structure, not meaning: "a && b" and "b && a" are unequal.
bool operator==(const ContextExpr& a, const ContextExpr& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case ContextExpr::Kind::Atom:
      return a.name_ == b.name_;
    case ContextExpr::Kind::Not:
      return *a.left_ == *b.left_;
    case ContextExpr::Kind::And:
      return *a.left_ == *b.left_ && *a.right_ == *b.right_;
  }
  return false;
}

namespace {

// The characters with Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Works on whole code points, since white space such as U+00A0 takes several bytes. An invalid
// sequence stops the trimming at that end and stays in the text.
std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    const utf8::Decoded first = utf8::next(text, 0);
    if (!first.valid || !is_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    const std::size_t start = utf8::previous(text, text.size());
    const utf8::Decoded last = utf8::next(text, start);
    if (!last.valid || !is_white_space(last.code_point)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::optional<ContextExpr> parse_term(std::string_view raw) {
  const std::string_view term = trim(raw);
  if (term.empty()) return std::nullopt;
  if (term.front() != '!') return ContextExpr::atom(std::string(term));
  // The second trim makes "! FindBar" equal to "!FindBar". What follows is taken as a plain name,
  // so "!!a" negates the name "!a".
  const std::string_view rest = trim(term.substr(1));
  if (rest.empty()) return std::nullopt;
  return ContextExpr::negation(ContextExpr::atom(std::string(rest)));
}

}  // namespace

std::optional<ContextExpr> parse_context_expr(std::string_view text) {
  constexpr std::string_view AND = "&&";
  std::optional<ContextExpr> result;
  while (true) {
    const std::size_t split = text.find(AND);
    std::optional<ContextExpr> term = parse_term(text.substr(0, split));
    if (!term) return std::nullopt;
    // Terms nest to the left: "a && !b && c" becomes ((a && !b) && c).
    result = result ? ContextExpr::conjunction(std::move(*result), std::move(*term)) : std::move(*term);
    if (split == std::string_view::npos) return result;
    // After a trailing "&&" the remainder is empty, and the next pass rejects it as an empty term.
    text.remove_prefix(split + AND.size());
  }
}

bool eval_context_expr(const ContextExpr& expr, const ActiveContexts& active) {
  switch (expr.kind()) {
    case ContextExpr::Kind::Atom:
      // An unknown name is simply inactive, so its negation holds.
      return active.contains(std::string_view(expr.name()));
    case ContextExpr::Kind::Not:
      return !eval_context_expr(expr.left(), active);
    case ContextExpr::Kind::And:
      return eval_context_expr(expr.left(), active) && eval_context_expr(expr.right(), active);
  }
  return false;
}

}  // namespace tessary::keymap
