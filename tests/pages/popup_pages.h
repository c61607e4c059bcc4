#pragma once
// The popups' pages for the page tests: quick open over 25 documents,
// recover over passages that hold markup, the find bar, and the scripts the
// program sends them.

#include <filesystem>

int write_popup_pages(const std::filesystem::path& folder);
