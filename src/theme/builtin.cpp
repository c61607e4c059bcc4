// The seven built-in themes. They are kept as data rather than as TOML text:
// they need no parsing at start-up and cannot fail to load.
#include "theme/theme.h"

#include <cstdlib>

namespace tessary::theme {
namespace {

// The parameters follow the field order of the ThemeColors record, with code_bg left out. Many
// neighbours share a type, so two swapped arguments still compile and show up only as wrong
// colours: count positions against this list when editing a theme below. Components are passed on
// as given, without clamping, so a flow_afterglow red of 1.15 stays 1.15.
ThemeColors make_colors(Rgba background, Rgba text, Rgba cursor, std::vector<Rgba> selection,
                        Rgba decoration, Rgba highlight_bg, Rgba highlight_text,
                        Rgba spell_underline, Rgb flow_background, Rgb cursor_glow,
                        Rgb flow_cursor_glow, Rgb afterglow, Rgb flow_afterglow,
                        Rgba flow_vignette, float bloom_threshold, float bloom_intensity,
                        float flow_bloom_intensity) {
  // code_bg is not assigned here, so theme_from_file fills it in from the text colour with alpha
  // 0.12; for Verdant that gives 0.200, 0.260, 0.240, 0.12.
  ThemeColors colors;
  colors.background = background;
  colors.text = text;
  colors.cursor = cursor;
  // This stores the list form of the selection variant, even for a single colour, so
  // theme_from_file takes its list branch for every built-in.
  colors.selection = std::move(selection);
  colors.decoration = decoration;
  colors.highlight_bg = highlight_bg;
  colors.highlight_text = highlight_text;
  colors.spell_underline = spell_underline;
  colors.flow_background = flow_background;
  colors.cursor_glow = cursor_glow;
  colors.flow_cursor_glow = flow_cursor_glow;
  colors.afterglow = afterglow;
  colors.flow_afterglow = flow_afterglow;
  colors.flow_vignette = flow_vignette;
  colors.bloom_threshold = bloom_threshold;
  colors.bloom_intensity = bloom_intensity;
  colors.flow_bloom_intensity = flow_bloom_intensity;
  return colors;
}

// The order of the entries is the order builtin_themes returns. Names have to stay unique, because
// builtin_theme_named stops at the first match and a second entry of the same name could not be
// reached through it.
std::vector<ThemeFile> make_builtin_files() {
  std::vector<ThemeFile> files;
  // current_slot looks this entry up by name and dereferences the result, so the name must stay as
  // it is and the selection must keep between 1 and MAX_SELECTION_STOPS colours.
  files.push_back({"Verdant",
                   make_colors({0.935f, 0.945f, 0.915f, 1.0f}, {0.200f, 0.260f, 0.240f, 1.0f},
                               {0.16f, 0.66f, 0.6f, 1.0f},
                               {{0.8f, 0.4f, 0.54f, 0.6f}, {0.77f, 0.64f, 0.34f, 0.6f}, {0.50f, 0.42f, 0.62f, 0.60f}},
                               {0.720f, 0.750f, 0.710f, 0.70f}, {0.780f, 0.680f, 0.350f, 1.0f},
                               {0.200f, 0.260f, 0.240f, 1.0f}, {2.5f, 0.15f, 0.10f, 0.85f},
                               {0.895f, 0.915f, 0.875f}, {0.204f, 0.635f, 0.49f},
                               {0.369f, 0.651f, 0.294f}, {0.169f, 0.416f, 0.349f},
                               {0.314f, 0.478f, 0.267f}, {0.792f, 0.855f, 0.757f, 1.0f}, 1.05f, 0.45f, 0.12f)});
  // Background, text and selection are Verdant's with the channels moved one place to the left:
  // 0.935, 0.945, 0.915 becomes 0.945, 0.915, 0.935. The cursor does not follow that pattern.
  files.push_back({"Ember",
                   make_colors({0.945f, 0.915f, 0.935f, 1.0f}, {0.26f, 0.24f, 0.2f, 1.0f},
                               {0.537f, 0.486f, 0.09f, 1.0f},
                               {{0.4f, 0.54f, 0.8f, 0.6f}, {0.64f, 0.34f, 0.77f, 0.6f}, {0.42f, 0.62f, 0.5f, 0.6f}},
                               {0.75f, 0.71f, 0.72f, 0.7f}, {0.68f, 0.35f, 0.78f, 1.0f},
                               {0.26f, 0.24f, 0.2f, 1.0f}, {2.5f, 0.1f, 0.85f, 0.15f},
                               {0.915f, 0.875f, 0.895f}, {0.506f, 0.38f, 0.137f},
                               {0.529f, 0.22f, 0.286f}, {0.416f, 0.349f, 0.169f},
                               {0.478f, 0.267f, 0.314f}, {0.855f, 0.757f, 0.792f, 1.0f}, 1.05f, 0.45f, 0.12f)});
  // Background, text, cursor and selection are Ember's moved one place further: the cursor 0.537,
  // 0.486, 0.09 becomes 0.486, 0.09, 0.537. Nothing links the entries in code, so a change to one
  // has to be carried over by hand.
  files.push_back({"Lagoon",
                   make_colors({0.915f, 0.935f, 0.945f, 1.0f}, {0.24f, 0.2f, 0.26f, 1.0f},
                               {0.486f, 0.09f, 0.537f, 1.0f},
                               {{0.54f, 0.8f, 0.4f, 0.6f}, {0.34f, 0.77f, 0.64f, 0.6f}, {0.62f, 0.5f, 0.42f, 0.6f}},
                               {0.71f, 0.72f, 0.75f, 0.7f}, {0.35f, 0.78f, 0.68f, 1.0f},
                               {0.24f, 0.2f, 0.26f, 1.0f}, {2.5f, 0.85f, 0.15f, 0.1f},
                               {0.875f, 0.895f, 0.915f}, {0.38f, 0.137f, 0.506f},
                               {0.22f, 0.286f, 0.529f}, {0.349f, 0.169f, 0.416f},
                               {0.267f, 0.314f, 0.478f}, {0.757f, 0.792f, 0.855f, 1.0f}, 1.05f, 0.45f, 0.12f)});
  // A light theme with two selection stops instead of three. As in the themes above,
  // highlight_text repeats the text colour, which is dark enough to read on the highlight.
  files.push_back({"Catppuccin Latte",
                   make_colors({0.937f, 0.945f, 0.961f, 1.0f}, {0.298f, 0.310f, 0.412f, 1.0f},
                               {0.533f, 0.224f, 0.937f, 1.0f},
                               {{0.918f, 0.463f, 0.796f, 0.75f}, {0.118f, 0.400f, 0.961f, 0.75f}},
                               {0.737f, 0.753f, 0.800f, 0.75f}, {0.875f, 0.557f, 0.114f, 1.0f},
                               {0.298f, 0.310f, 0.412f, 1.0f}, {2.5f, 0.10f, 0.20f, 0.85f},
                               {0.902f, 0.914f, 0.937f}, {0.40f, 0.20f, 0.65f}, {0.45f, 0.30f, 0.60f},
                               {0.85f, 0.35f, 0.75f}, {1.0f, 0.45f, 0.65f}, {0.90f, 0.91f, 0.93f, 1.0f},
                               1.05f, 0.5f, 0.15f)});
  // In the dark themes highlight_text repeats the background instead of the text, since light text
  // would be lost on the bright highlight. Names are compared byte by byte, so a lookup must spell
  // the accented letter with the same bytes as here.
  files.push_back({"Catppuccin Frappé",
                   make_colors({0.188f, 0.204f, 0.275f, 1.0f}, {0.776f, 0.816f, 0.961f, 1.0f},
                               {0.792f, 0.620f, 0.902f, 1.0f},
                               {{0.957f, 0.722f, 0.894f, 0.75f}, {0.549f, 0.667f, 0.933f, 0.75f}},
                               {0.318f, 0.341f, 0.427f, 0.75f}, {0.898f, 0.784f, 0.565f, 1.0f},
                               {0.188f, 0.204f, 0.275f, 1.0f}, {2.5f, 0.40f, 0.40f, 0.85f},
                               {0.161f, 0.173f, 0.235f}, {0.65f, 0.50f, 0.80f}, {0.60f, 0.60f, 0.82f},
                               {0.90f, 0.60f, 0.85f}, {1.15f, 0.55f, 0.75f}, {0.05f, 0.04f, 0.06f, 1.0f},
                               0.85f, 0.5f, 0.3f)});
  // The first selection stop also colours the hot menu item: at alpha 0.75 over this background it
  // weighs about 0.64, above the 0.5 limit, so theme_menu_bar_colors pairs white bar text with
  // black hot text.
  files.push_back({"Catppuccin Macchiato",
                   make_colors({0.141f, 0.153f, 0.227f, 1.0f}, {0.792f, 0.827f, 0.961f, 1.0f},
                               {0.776f, 0.627f, 0.965f, 1.0f},
                               {{0.961f, 0.741f, 0.902f, 0.75f}, {0.541f, 0.678f, 0.957f, 0.75f}},
                               {0.286f, 0.302f, 0.392f, 0.75f}, {0.933f, 0.831f, 0.624f, 1.0f},
                               {0.141f, 0.153f, 0.227f, 1.0f}, {2.5f, 0.40f, 0.45f, 0.85f},
                               {0.118f, 0.125f, 0.188f}, {0.65f, 0.52f, 0.82f}, {0.60f, 0.62f, 0.85f},
                               {0.92f, 0.62f, 0.87f}, {1.18f, 0.55f, 0.78f}, {0.04f, 0.04f, 0.06f, 1.0f},
                               0.85f, 0.5f, 0.3f)});
  // With the selection alpha at 0.55, the blend for the hot menu item weighs about 0.40, so its
  // text stays white like that of the bar.
  files.push_back({"Catppuccin Mocha",
                   make_colors({0.118f, 0.118f, 0.180f, 1.0f}, {0.804f, 0.839f, 0.957f, 1.0f},
                               {0.796f, 0.651f, 0.969f, 1.0f},
                               {{0.965f, 0.494f, 0.839f, 0.55f}, {0.333f, 0.58f, 0.976f, 0.55f}},
                               {0.271f, 0.278f, 0.353f, 0.75f}, {0.976f, 0.886f, 0.686f, 1.0f},
                               {0.118f, 0.118f, 0.180f, 1.0f}, {2.5f, 0.40f, 0.50f, 0.85f},
                               {0.094f, 0.094f, 0.145f}, {0.65f, 0.55f, 0.85f}, {0.60f, 0.62f, 0.87f},
                               {0.95f, 0.65f, 0.90f}, {1.20f, 0.55f, 0.80f}, {0.04f, 0.03f, 0.05f, 1.0f},
                               0.85f, 0.5f, 0.3f)});
  return files;
}

}  // namespace

// The returned reference stays valid until static destruction at exit, so callers may iterate over
// it without copying.
const std::vector<ThemeFile>& builtin_theme_files() {
  // Built on the first call; the language makes this initialization run once even if several
  // threads arrive together.
  static const std::vector<ThemeFile> files = make_builtin_files();
  return files;
}

// Converts the whole list anew on each call and hands the caller its own copies, in list order and
// unsorted.
std::vector<Theme> builtin_themes() {
  std::vector<Theme> themes;
  for (const ThemeFile& file : builtin_theme_files()) {
    // theme_from_file takes its argument by value and moves out of it, so it works on a copy and
    // the shared list keeps its names and selections.
    std::optional<Theme> theme = theme_from_file(file);
    // The shipped data is checked by the tests; an invalid entry is a defect.
    if (!theme) std::abort();
    themes.push_back(std::move(*theme));
  }
  return themes;
}

// Exact, case-sensitive lookup: "verdant" does not find "Verdant". Only the matching entry is
// converted.
std::optional<Theme> builtin_theme_named(std::string_view name) {
  for (const ThemeFile& file : builtin_theme_files()) {
    // Unlike builtin_themes, this does not abort on an entry that theme_from_file rejects; the
    // caller gets an empty result.
    if (file.name == name) return theme_from_file(file);
  }
  return std::nullopt;
}

}  // namespace tessary::theme
