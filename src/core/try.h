#pragma once
// Hands a failure up to the caller in one line, for functions that return
// std::expected:
//
//   std::expected<Config, ReadError> load(const std::filesystem::path& path) {
//     std::string text = TESSARY_TRY(read_text(path));
//     TESSARY_TRY(check_header(text));  // an std::expected<void, ReadError>
//     ...
//   }
//
// TESSARY_TRY(expression) evaluates `expression` (an std::expected) once.
// On success it yields the value, moved out (nothing for
// std::expected<void, E>); on failure the enclosing function returns at once
// with the error moved into std::unexpected, so the caller's error type must
// be constructible from the expression's.
//
// It is a GNU statement expression, which g++ and clang both accept (only
// -Wpedantic would object). The result is held by value, so an expected the
// caller owns is copied rather than emptied behind its back.

#include <expected>
#include <utility>

#define TESSARY_TRY(expression)                                                  \
  ({                                                                             \
    auto tessary_try_result_ = (expression);                                     \
    if (!tessary_try_result_) [[unlikely]]                                       \
      return std::unexpected(std::move(tessary_try_result_.error()));            \
    *std::move(tessary_try_result_);                                             \
  })
