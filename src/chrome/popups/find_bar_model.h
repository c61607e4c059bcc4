#pragma once
// The find bar's texts: the counter and the scripts the program runs in the
// bar's page.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::chrome::popups {

// "No matches" without matches; `position` ("{} of {}") with the current
// match's number filled into its first "{}" and then the total into the
// first one remaining; else the total alone.
std::string find_counter_text(std::optional<std::size_t> current, std::size_t total, std::string_view position,
                              std::string_view no_matches);

std::string counter_script(std::string_view text);
std::string set_query_script(std::string_view query);
inline constexpr std::string_view CLEAR_SCRIPT =
    "var i=document.getElementById('query');if(i){i.value='';}var "
    "c=document.getElementById('counter');if(c){c.textContent='';}";
inline constexpr std::string_view FOCUS_SCRIPT =
    "document.getElementById('query').focus();document.getElementById('query').select();";
inline constexpr std::string_view READY_AGAIN_SCRIPT = "__tessarySignalReady()";
// The overlays' field takes the focus.
inline constexpr std::string_view OVERLAY_FOCUS_SCRIPT = "document.getElementById('query').focus();";

}  // namespace tessary::chrome::popups
