// The key lookup runs on the UI thread for every key press: a scan of the
// default list (some sixty bindings) plus a few user bindings, from the end.
// The cases: a default found at once (Enter, among the fixed keys at the
// end), one found late (Ctrl+N, the first binding), a character typed as
// text (no binding, the whole list scanned), and a Russian-layout Ctrl+ы
// that is found only through its fallback (two scans and a half).
#include <benchmark/benchmark.h>

#include <vector>

#include "chrome/menu/default_bindings.h"
#include "keymap/binding.h"
#include "keymap/user_bindings.h"

namespace {

using namespace tessary::keymap;

std::vector<KeyBinding> bindings() {
  std::vector<KeyBinding> list = tessary::chrome::menu::default_key_bindings();
  for (std::string_view keys : {"primary+k", "alt+shift+Delete", "primary+shift+F3"}) {
    const ParsedKeyString parsed = *parse_key_string(keys);
    const Modifiers m = parsed.modifiers;
    KeyBinding binding{tessary::actions::ActionKind::ToggleBold, std::nullopt, m.primary, m.shift, m.alt,
                       m.secondary, parsed.key};
    binding.context = parse_context_expr("Editor && !FindBar");
    list.push_back(std::move(binding));
  }
  return list;
}

struct Case {
  KeyPress press;
  Modifiers modifiers;
};

Case case_of(std::int64_t index) {
  const Modifiers ctrl{.primary = true};
  switch (index) {
    case 0: return {make_key_press(BindingKey::named(NamedKey::Enter), {}, std::nullopt, std::nullopt), {}};
    case 1: return {make_key_press(BindingKey::character(U'n'), ctrl, U'n', std::nullopt), ctrl};
    case 2: return {make_key_press(BindingKey::character(U'e'), {}, U'e', std::nullopt), {}};
    default: return {make_key_press(BindingKey::character(U'ы'), ctrl, U'ы', U's'), ctrl};
  }
}

void BM_lookup_binding(benchmark::State& state) {
  const std::vector<KeyBinding> list = bindings();
  const ActiveContexts active{"Editor"};
  const Case press = case_of(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup_binding(list, press.press, press.modifiers, active));
  }
}

}  // namespace

// 0: Enter; 1: Ctrl+N (first binding); 2: "e" (no binding); 3: Ctrl+ы (fallback s).
BENCHMARK(BM_lookup_binding)->DenseRange(0, 3);

BENCHMARK_MAIN();
